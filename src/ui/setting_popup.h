#pragma once
// The settings popup of the AR scenes: two volume sliders bound live to the volume holder, a button
// that opens the how-to-play popup over it and a button that shows the marker overlay. The volumes
// reach storage only through the HUD's close action.
#include "platform/object/handle.h"
#include "ui/popup_base.h"

namespace engine {
class Slider;
}

namespace Ravo::popup {

class SettingPopup : public PopupBase {
 public:
  static void DescribeFields(engine::Fields<SettingPopup>& f);

  engine::Ref<engine::Slider> bgmSlider;    // sound effects and music
  engine::Ref<engine::Slider> voiceSlider;  // the character's voice
  engine::Ref<engine::Button> howToPlayButton;
  engine::Ref<engine::Button> markerButton;
  engine::ObjectHandle marker;  // the overlay; hidden until the marker button is pressed

 protected:
  void OnFirstFrame() override;

 private:
  void OpenHowToPlay();
};

}  // namespace Ravo::popup
