/*
 * Runs the title screen in two steps: OnFirstFrame hides the marker button until a first play is
 * complete and starts the music, and Arm connects the inputs one second later. Both scene entries
 * end in Enter, where leaving_ lets a single one through, while the contacts button can be used
 * again and again. The audio, save and transition managers are looked up at each use and may be
 * absent.
 */
#include "core/title_manager.h"

#include "audio/audio_manager.h"
#include "core/save_data_manager.h"
#include "core/transition_manager.h"
#include "platform/loop/streams.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_events.h"
#include "ui/button_utility.h"
#include "ui/popup_base.h"

namespace Ravo::manager {
namespace {

// A missing save manager counts as a first play not yet completed, which keeps the marker entry
// closed.
bool FirstPlayComplete() {
  SaveDataManager* save = SaveDataManager::Slot();
  return save && save->GetSaveData(DATA_KEY::FIRSTPLAY_COMPLETE);
}

void PlayOk() {
  if (AudioManager* audio = AudioManager::Slot()) audio->PlaySE(SE::SE_OK);
}

}  // namespace

void TitleManager::DescribeFields(engine::Fields<TitleManager>& f) {
  f.Add("markerModeButton", &TitleManager::markerModeButton)
      .Add("canvasTransform", &TitleManager::canvasTransform)
      .Add("contactsPopupPrefab", &TitleManager::contactsPopupPrefab)
      .Add("contactsButton", &TitleManager::contactsButton)
      .Add("titleImage", &TitleManager::titleImage);
}

void TitleManager::OnFirstFrame() {
  if (!FirstPlayComplete()) {
    if (engine::Button* marker = markerModeButton.Get()) {
      marker->GetObject().SetActive(false);
      marker->SetEnabled(false);
    }
  }
  Own(engine::Timer(1.0).Subscribe([this](engine::Unit) { Arm(); }));
  if (AudioManager* audio = AudioManager::Slot()) audio->PlaySound(SOUND::SOUND_TITLE, true);
}

void TitleManager::Arm() {
  if (FirstPlayComplete()) {
    if (engine::Button* marker = markerModeButton.Get()) {
      Own(marker->OnClick().First().Subscribe([this](engine::Unit) { Enter(SCENE_LIST::MARKER); }));
    }
    utility::ButtonUtility::SetButtonAnimation(markerModeButton.Get(), 0.1f, 0.1f);
  }
  if (engine::Image* picture = titleImage.Get()) {
    // The picture gets this pointer component only here, so nothing listens for its taps during
    // the first second.
    auto& taps = picture->GetObject().AddComponent<engine::PointerEvents>();
    Own(taps.OnPointerClick().First().Subscribe(
        [this](const engine::PointerEventData&) { Enter(SCENE_LIST::GAME); }));
  }
  // Unlike the entries, this button stays live. ThrottleFirst drops clicks for one second after
  // one it lets through: clicks at 0, 0.4 and 1.5 s open two popups.
  if (engine::Button* contacts = contactsButton.Get()) {
    Own(contacts->OnClick().ThrottleFirst(1.0).Subscribe([this](engine::Unit) { OpenContacts(); }));
  }
  utility::ButtonUtility::SetButtonAnimation(contactsButton.Get(), 0.1f, 0.1f);
}

void TitleManager::Enter(SCENE_LIST scene) {
  // Both entries are armed; whichever is taken first is the only scene change of this visit.
  if (leaving_) return;
  // ChangeScene returns while the title is still on screen, so the flag must be up before the fade
  // begins.
  leaving_ = true;
  PlayOk();
  if (TransitionManager* transition = TransitionManager::Slot()) transition->ChangeScene(scene, nullptr);
  if (AudioManager* audio = AudioManager::Slot()) audio->StopAllSound(1);
}

void TitleManager::OpenContacts() {
  PlayOk();
  engine::ObjectHandle created = GetEngine().Instantiate(contactsPopupPrefab.name, canvasTransform);
  engine::Object* root = created.Get();
  if (!root) return;
  if (auto* popup = root->GetComponent<popup::PopupBase>()) popup->Show(true);
}

}  // namespace Ravo::manager
