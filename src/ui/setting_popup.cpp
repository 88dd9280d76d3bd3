/*
 * Connects the settings dialog's controls on its first frame, after the base set-up. Slider
 * positions start from VolumeManager and each change goes straight back to it, while the two
 * buttons open the how-to-play popup or show the marker overlay. The sound, volume and HUD
 * managers are looked up through their slots at the time of use, and a missing one is skipped.
 */
#include "ui/setting_popup.h"

#include "audio/audio_manager.h"
#include "audio/volume_manager.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/slider.h"
#include "ui/button_utility.h"
#include "ui/game_ui_manager.h"
#include "ui/how_to_play_popup.h"

namespace Ravo::popup {
namespace {

void PlaySE(manager::SE se) {
  if (manager::AudioManager* audio = manager::AudioManager::Slot()) audio->PlaySE(se);
}

void Feedback(engine::Button* button) {
  if (utility::ButtonUtility* u = utility::ButtonUtility::Slot()) u->SetButtonAnimation(button, 0.1f, 0.1f);
}

// Clicks within this many frames of an accepted one are dropped: after a click at frame 100, one
// at frame 130 does nothing and one at 170 counts.
constexpr int kButtonThrottleFrames = 60;

}  // namespace

void SettingPopup::DescribeFields(engine::Fields<SettingPopup>& f) {
  DescribePopupBaseFields(f);
  f.Add("bgmSlider", &SettingPopup::bgmSlider)
      .Add("voiceSlider", &SettingPopup::voiceSlider)
      .Add("howToPlayButton", &SettingPopup::howToPlayButton)
      .Add("markerButton", &SettingPopup::markerButton)
      .Add("marker", &SettingPopup::marker);
}

void SettingPopup::OnFirstFrame() {
  PopupBase::OnFirstFrame();
  engine::Slider& voice = Require(voiceSlider, "voiceSlider");
  engine::Slider& bgm = Require(bgmSlider, "bgmSlider");
  // Set before subscribing, so the start position is not written back as a change.
  if (VolumeManager* volumes = VolumeManager::Slot()) {
    voice.SetValue(volumes->VoiceVolume);
    // The bgm slider is paired with SeVolume, here and in the subscription below; both must use
    // the same value, or the slider would open at a position it doesn't control.
    bgm.SetValue(volumes->SeVolume);
  }
  Own(voice.OnValueChanged().Subscribe([](float value) {
    if (VolumeManager* volumes = VolumeManager::Slot()) volumes->SetVoiceVolume(value);
  }));
  Own(bgm.OnValueChanged().Subscribe([](float value) {
    if (VolumeManager* volumes = VolumeManager::Slot()) volumes->SetSeVolume(value);
  }));

  if (engine::Button* button = howToPlayButton.Get()) {
    Own(button->OnClick().ThrottleFirstFrame(kButtonThrottleFrames).Subscribe([this](engine::Unit) {
      OpenHowToPlay();
    }));
    Feedback(button);
  }
  if (engine::Button* button = markerButton.Get()) {
    Own(button->OnClick().ThrottleFirstFrame(kButtonThrottleFrames).Subscribe([this](engine::Unit) {
      if (engine::Object* overlay = marker.Get()) overlay->SetActive(true);
      PlaySE(manager::SE::SE_OK);
    }));
    Feedback(button);
  }
  if (engine::Object* overlay = marker.Get()) {
    auto& events = overlay->AddComponent<engine::PointerEvents>();
    // The click handler keeps a handle and looks it up each time, since the overlay is an object
    // of its own and may be gone by then.
    engine::ObjectHandle overlayHandle = marker;
    Own(events.OnPointerClick().Subscribe([overlayHandle](const engine::PointerEventData&) {
      if (engine::Object* o = overlayHandle.Get()) o->SetActive(false);
      PlaySE(manager::SE::SE_CANCEL);
    }));
  }
}

void SettingPopup::OpenHowToPlay() {
  manager::GameUIManager* hud = manager::GameUIManager::Slot();
  // A child of this popup: closing the settings takes it along.
  HowToPlayPopup* howToPlay = hud ? hud->CreateHowToPlayPopup(GetObjectHandle()) : nullptr;
  // The sound confirms the press even when there is no HUD to create the popup.
  PlaySE(manager::SE::SE_OK);
  // Over this popup's own dimmer: no second one.
  if (howToPlay) howToPlay->Show(false);
}

}  // namespace Ravo::popup
