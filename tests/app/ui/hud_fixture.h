#pragma once
// The app with the real UI templates and pictures, in small AR scenes of the test's own: the save
// store, the state machine, the HUD (plane scene "AR" or marker scene "MarkerAR") and optionally a
// story window. Taps go through the simulated touch screen and the UI event system.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/volume_manager.h"
#include "character/message_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/content/content_library.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_rect.h"
#include "sim/host/app_host.h"
#include "sim/input/scripted_input.h"
#include "support/app_fixture.h"
#include "ui/game_ui_manager.h"
#include "ui/loading_message.h"
#include "ui/setting_popup.h"
#include "ui/sub_popup.h"

namespace Ravo::manager {

// The character reports the end of a dissolve to the HUD; these tests have no character, so they
// finish the dissolves themselves.
struct GameUIManagerProbe {
  static void FinishSleep(GameUIManager& h) { h.FinishMotionSwap(GameUIManager::Motion::Sleep); }
  static void FinishWait(GameUIManager& h) { h.FinishMotionSwap(GameUIManager::Motion::Wait); }
  static void FinishMagic(GameUIManager& h) { h.FinishMotionSwap(GameUIManager::Motion::Magic); }
  static void FinishWhisper(GameUIManager& h) { h.FinishMotionSwap(GameUIManager::Motion::Whisper); }
  static void FinishLeaveStory(GameUIManager& h) { h.OnLeaveStoryRead(); }
  static void FinishLeaveDissolve(GameUIManager& h, bool afterStory) { h.StartLeaveMotion(afterStory); }
};

}  // namespace Ravo::manager

namespace testing_support {

using Ravo::manager::SORVIA_STATE;

struct HudScene {
  bool marker = false;
  bool allActionPlayed = false;    // ALLACTION_PLAY stored before the scene starts
  bool firstPlayComplete = false;  // FIRSTPLAY_COMPLETE stored before the scene starts
  bool story = false;              // a story window with the "leave" scenario
};

class HudTest : public AppTest {
 protected:
  // The real templates and pictures, the room, and the test's scenes.
  void WriteContent() {
    UseOwnContent();
    const std::filesystem::path real = VELKIN_TEST_CONTENT;
    for (const char* folder : {"templates", "IMAGE", "rooms"})
      std::filesystem::copy(
          real / folder, content.Path() / folder,
          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    content.Write("STORY/leave.json", R"({"sheets": [{"list": [
      {"Speaker": "エルヴァーン", "Text": "そろそろ帰らなくちゃ。", "SpeakerImageFile": ""}]}]})");
    content.Write("scenes/Title.json", R"({"objects": [{"name": "Empty", "components": []}]})");
  }

  void StartScene(const HudScene& scene) {
    WriteContent();
    const char* name = scene.marker ? "MarkerAR" : "AR";
    std::string objects = R"({"name": "Save", "components": [{"type": "SaveDataManager"}]},
      {"name": "State", "components": [{"type": "SorviaStateManager", "fairyTime": 100000}]})";
    if (scene.story) objects += R"(, {"name": "Story", "components": [{"type": "MessageManager"}]})";
    objects += fmt::format(R"(, {{"template": "{}"}})", scene.marker ? "MarkerHUD" : "HUD");
    content.Write(std::string("scenes/") + name + ".json", "{\"objects\": [" + objects + "]}");
    Start();
    // The prologue is done: the plane scene goes on to the fairy state, which this scene holds.
    host->Store().SetInt("tutorial_comp", 1);
    if (scene.allActionPlayed) host->Store().SetInt("allaction_play", 1);
    if (scene.firstPlayComplete) host->Store().SetInt("firstplay_comp", 1);
    host->Store().SetObserver([this](const engine::StoreEvent& e) { storeEvents.push_back(e); });
    std::string error;
    ASSERT_TRUE(engine().LoadScene(name, &error)) << error;
    auto problems = host->Content().TakeProblems();
    for (auto& p : problems) ADD_FAILURE() << p.ToString();
    Frames(2);  // creation, then first frames and the first published state
  }

  Ravo::manager::GameUIManager& Hud() { return *Ravo::manager::GameUIManager::Slot(); }
  Ravo::manager::SorviaStateManager& States() { return *Ravo::manager::SorviaStateManager::Slot(); }
  SubPopup& Hint() { return *SubPopup::Slot(); }

  // The state is published at the next per-frame sample.
  void SetState(SORVIA_STATE s) {
    States().ChangeState(s);
    Frames(1);
  }
  void OpenActionList() { Hud().actionList->GetObject().SetActive(true); }

  // Down in one frame, up in the next: the click arrives in the second frame's input phase.
  void Tap(const engine::Object& target) {
    auto rect = engine::UiRect::Of(target)->GetScreenRect();
    ASSERT_TRUE(rect) << target.Path() << " is on no canvas";
    host->Input().Down(0, rect->Center());
    host->Input().Up(0);
    Frames(2);
  }
  void Tap(const engine::Ref<engine::Button>& button) {
    ASSERT_TRUE(button);
    Tap(button->GetObject());
  }

  // Shows a hint, taps, and says whether the tap started a motion swap (which hides the hint).
  bool TapStartsSwap(const engine::Ref<engine::Button>& button) {
    Hint().ShowSubPopup(SUBPOPUP_TEXT::MAGIC);
    Tap(button);
    return !Hint().GetObject().ActiveSelf();
  }

  // A volume holder at these levels, and the settings popup opened from the HUD's button.
  Ravo::popup::SettingPopup* OpenSettings(float se, float voice) {
    volumes = &engine().CreateObject("Volumes")->AddComponent<VolumeManager>();
    Frames(1);  // the holder takes its stored levels on its first frame; these replace them
    volumes->SeVolume = se;
    volumes->VoiceVolume = voice;
    SetState(SORVIA_STATE::VELKIN_MOTION_SELECT);
    Tap(Hud().settingButton);
    return Hud().GetObject().GetComponentInChildren<Ravo::popup::SettingPopup>();
  }

  int CountEvents(engine::StoreEventKind kind, const std::string& key = "") const {
    int n = 0;
    for (auto& e : storeEvents) n += e.kind == kind && (key.empty() || e.key == key);
    return n;
  }

  std::vector<engine::StoreEvent> storeEvents;
  VolumeManager* volumes = nullptr;
};

}  // namespace testing_support
