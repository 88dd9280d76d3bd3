#pragma once
// The testers' button panel: toggle the panel, hide the whole debug UI, force an unhandled error
// (to try crash reporting), show or hide the placed world's background model, and a label naming
// the graphics interface. Every button is optional.
#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace Ravo::debug {

class DebugUIManager : public SingletonBehaviour<DebugUIManager> {
 public:
  static void DescribeFields(engine::Fields<DebugUIManager>& f);

  engine::Ref<engine::Button> debugButton;
  engine::ObjectHandle debugPanel;
  engine::Ref<engine::Button> uiAllHideButton;
  engine::Ref<engine::Button> BGActiveButton;
  engine::Ref<engine::Text> graphicAPIText;
  engine::Ref<engine::Button> crashButton;

 protected:
  void OnFirstFrame() override;

 private:
  void ToggleBackground();
};

}  // namespace Ravo::debug
