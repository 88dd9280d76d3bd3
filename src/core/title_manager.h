#pragma once
// The title screen: plays the title music, enters the plane scene on a tap on the title picture
// and the marker scene from its button (shown only after the first full play), and opens the
// contact form. Nothing on the screen reacts during its first second. One tap starts one scene
// change: once either entry was taken, the other is ignored.
#include "core/scene_list.h"
#include "core/singleton_behaviour.h"
#include "platform/content/fields.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace Ravo::manager {

class TitleManager : public SingletonBehaviour<TitleManager> {
 public:
  static void DescribeFields(engine::Fields<TitleManager>& f);

  engine::Ref<engine::Button> markerModeButton;
  engine::ObjectHandle canvasTransform;
  engine::TemplateRef contactsPopupPrefab;
  engine::Ref<engine::Button> contactsButton;
  engine::Ref<engine::Image> titleImage;

 protected:
  void OnFirstFrame() override;

 private:
  void Arm();
  void Enter(SCENE_LIST scene);
  void OpenContacts();

  bool leaving_ = false;
};

}  // namespace Ravo::manager
