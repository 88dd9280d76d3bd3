#pragma once
// Debug aids that only carry scene data (their steps are empty), and DebugObject, which removes
// whatever object carries it so that debug-only objects are gone at run time.
#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {
class Button;
class Dropdown;
class Toggle;
}  // namespace engine

namespace Ravo::debug {

class SaveDataDebugger : public engine::Component {
 public:
  static void DescribeFields(engine::Fields<SaveDataDebugger>& f);
  engine::Ref<engine::Toggle> saveToggle;
  engine::Ref<engine::Dropdown> saveItemDropDown;
  engine::Ref<engine::Button> saveButton;
};

class TitleDebugUI : public engine::Component {
 public:
  static void DescribeFields(engine::Fields<TitleDebugUI>& f) {
    f.Add("saveDataDebug", &TitleDebugUI::saveDataDebug);
  }
  engine::ObjectHandle saveDataDebug;
};

class ARDebugUI : public engine::Component {
 public:
  static void DescribeFields(engine::Fields<ARDebugUI>& f) { f.Add("ARDebug", &ARDebugUI::ARDebug); }
  engine::ObjectHandle ARDebug;
};

class DebugObject : public engine::Component {
 protected:
  void OnCreate() override;
};

}  // namespace Ravo::debug
