/*
 * Drives the character controller through a small JSON scene and checks its answers to taps,
 * pinches, the camera coming close, the camera entering the body, and volume changes. Taps travel
 * the whole way from scripted input through frames and raycasts, while pinches and camera hits are
 * pushed straight into the managers' streams and take effect without a frame. Reactions and
 * approaches are counted from log text; scale, blur and volume are read from the scene objects.
 * Each test calls Begin first, since it loads the scene, creates the managers and runs the
 * controller's setup frame.
 */
#include "character/elvarn_controller.h"

#include <gtest/gtest.h>

#include <memory>

#include "ar/ar_common_util.h"
#include "ar/camera_info_manager.h"
#include "ar/pinch_manager.h"
#include "audio/volume_manager.h"
#include "character/sorvia_time_line_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/render/blur_effect.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "sim/input/scripted_input.h"
#include "support/app_fixture.h"
#include "world/bg_manager.h"

namespace {

using Ravo::elvarn::ElvarnController;
using Ravo::manager::SORVIA_STATE;
using Ravo::manager::SorviaStateManager;

// The character stands at the origin of a world root, under a parent that the pinch scales; the
// camera looks along -z at whatever it is aimed at, from 2 units away.
constexpr const char* kCharacterScene = R"({"objects": [
  {"name": "Managers", "components": [{"type": "SaveDataManager"}, {"type": "SorviaStateManager"}]},
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 1.45, 2], "rotation": [0, 180, 0],
   "components": [{"type": "Camera"}, {"type": "BlurEffect", "enabled": false}],
   "children": [{"name": "CameraTrigger", "tag": "MainCamera", "layer": "Ignore Raycast",
     "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.05}, {"type": "Rigidbody"}]}]},
  {"name": "AR_World", "children": [{"name": "ElvarnRoot", "scale": [0.6, 0.6, 0.6], "children": [
    {"name": "Elvarn", "components": [{"type": "ElvarnController", "useAreaOUtJudge": true,
       "elvarnAudioSource": "AR_World/ElvarnRoot/Elvarn/Voice", "elvarnFootAudioSouce": "AR_World/ElvarnRoot/Elvarn/Foot",
       "elvarnBrosAudioSource": "AR_World/ElvarnRoot/Elvarn/Bros"}],
     "children": [
       {"name": "Head", "tag": "ElvarnHead", "layer": "ARVelkin", "position": [0, 2.4, 0],
        "components": [{"type": "SphereCollider", "radius": 0.25}]},
       {"name": "Hand", "tag": "ElvarnHand", "layer": "ARVelkin", "position": [0.6, 1.5, 0],
        "components": [{"type": "SphereCollider", "radius": 0.15}]},
       {"name": "Body", "layer": "ARVelkin", "position": [0, 1, 0],
        "components": [{"type": "BoxCollider", "size": [0.8, 2, 0.5]}]},
       {"name": "Voice", "components": [{"type": "AudioSource"}]},
       {"name": "Foot", "components": [{"type": "AudioSource"}]},
       {"name": "Bros", "components": [{"type": "AudioSource"}]}]}]}]}]})";

// Half of a 1080 by 1920 screen. The camera's forward ray passes through here, so a part it is
// aimed at lies under this point, while the corner below misses the character.
constexpr glm::vec2 kScreenCentre{540, 960};
constexpr glm::vec2 kScreenCorner{20, 20};

class ElvarnControllerTest : public testing_support::AppTest {
 protected:
  // Loads the plane ("AR") or marker ("MarkerAR") scene with the managers the controller looks for,
  // then runs the frame in which it sets itself up.
  void Begin(const std::string& scene, const std::string& characterScene = kCharacterScene) {
    UseOwnContent();
    content.Write("rooms/living_room.json", R"({"name": "r", "planes": []})");
    // The scene file has to exist before LoadScene asks for it by name, and the managers have to
    // exist before the frame at the end, in which the controller looks for them.
    content.Write("scenes/" + scene + ".json", characterScene);
    Start();
    ASSERT_TRUE(engine().LoadScene(scene));
    director = &Add<Ravo::manager::SorviaTimeLineManager>("Director");
    touchUtil = &Add<Ravo::manager::ARCommonUtil>("ARCommonUtil");
    cameraInfo = &Add<Ravo::manager::CameraInfoManager>("CameraInfoManager");
    pinch = &Add<Ravo::manager::PinchManager>("PinchManager");
    volumes = &Add<VolumeManager>("VolumeManager");
    bg = &Add<BgManager>("BgManager");
    // Touches are allowed up front, so a tap that gets no reaction in a test was refused for the
    // reason under test.
    touchUtil->isTouchOK = true;
    Frames(1);
  }
  template <class T>
  T& Add(const char* name) {
    return engine().CreateObject(name)->AddComponent<T>();
  }
  SorviaStateManager& States() { return *SorviaStateManager::Slot(); }
  engine::Transform& Find(const char* path) { return engine().FindByPath(path)->GetTransform(); }
  engine::Transform& Camera() { return Find("Main Camera"); }
  engine::Transform& CharacterParent() { return Find("AR_World/ElvarnRoot"); }
  engine::BlurEffect& Blur() {
    return *engine().FindByPath("Main Camera")->GetComponent<engine::BlurEffect>();
  }
  // The name is one of the scene's three audio children: Voice, Foot or Bros. A wrong name is not
  // handled here.
  engine::AudioSource& Source(const char* name) {
    return *engine()
                .FindByPath(std::string("AR_World/ElvarnRoot/Elvarn/") + name)
                ->GetComponent<engine::AudioSource>();
  }
  // Aims the camera straight at an object of the character from 2 units in front of it.
  void AimAt(const char* part) {
    // Uses the world position, which includes the parent's scale: the head at local height 2.4
    // stands at 2.4 * 0.6 = 1.44. The scene turns the camera to face -z, so an offset of +2 in z
    // puts the part straight ahead.
    const glm::vec3 p = Find((std::string("AR_World/ElvarnRoot/Elvarn/") + part).c_str()).Position();
    Camera().SetPosition(p + glm::vec3(0, 0, 2));
  }
  // Down in one frame, up in the next; returns the frame in which the finger lifted.
  long long Tap(glm::vec2 at) {
    // The frame between the two events lets the press and the release be seen separately; the tap
    // is judged on the release.
    host->Input().Down(0, at);
    Frames(1);
    host->Input().Up(0);
    Frames(1);
    return engine().GetTime().FrameCount();
  }
  // The scene's tags for head and hand appear in the log when a touch is accepted, so this total
  // covers both parts since the start of the test.
  int Reactions() const { return log.Count("ElvarnHead") + log.Count("ElvarnHand"); }
  int Approaches() const { return log.Count("Whisper遷移"); }
  // Bypasses the camera's own raycast, so a test chooses distance and layer freely and the
  // camera's real position does not matter.
  void PushCameraHit(float distance, int layer = engine::kLayerARVelkin) {
    cameraInfo->hitRaycastObject.OnNext({"Body", distance, layer});
  }

  // Borrowed pointers to components on objects in the engine, null until Begin has filled them.
  Ravo::manager::SorviaTimeLineManager* director = nullptr;
  Ravo::manager::ARCommonUtil* touchUtil = nullptr;
  Ravo::manager::CameraInfoManager* cameraInfo = nullptr;
  Ravo::manager::PinchManager* pinch = nullptr;
  VolumeManager* volumes = nullptr;
  BgManager* bg = nullptr;
};

// --- taps

TEST_F(ElvarnControllerTest, TapOnTheHeadOrHandNamesWhatWasHit) {
  Begin("AR");
  States().ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  AimAt("Head");
  Tap(kScreenCentre);
  EXPECT_EQ(log.Count("ElvarnHead"), 1);
  EXPECT_EQ(log.Count("Head"), 1);
  // Waits out the throttle started by the first tap; otherwise the tap on the hand would be
  // swallowed.
  Frames(ElvarnController::kTouchThrottleFrames);
  AimAt("Hand");
  Tap(kScreenCentre);
  EXPECT_EQ(log.Count("ElvarnHand"), 1);
  EXPECT_EQ(log.Count("Hand"), 1);
  // Touch reactions hand their motion to the director; they never change the state themselves
  // before the dissolve has run.
  EXPECT_EQ(States().SorviaState, SORVIA_STATE::VELKIN_MOTION_SELECT);
}

TEST_F(ElvarnControllerTest, TapsCountOnlyWhileTheMotionMenuIsOpen) {
  Begin("AR");
  AimAt("Head");
  for (SORVIA_STATE s : {SORVIA_STATE::VELKIN_SUMMON, SORVIA_STATE::VELKIN_PLAYING_MOTION,
                         SORVIA_STATE::VELKIN_WHISPER, SORVIA_STATE::VELKIN_RETURN}) {
    States().ChangeState(s);
    Tap(kScreenCentre);
    // Without this wait, a tap wrongly accepted in one state could hide the same mistake in the
    // next, because the throttle would refuse it.
    Frames(ElvarnController::kTouchThrottleFrames);
  }
  EXPECT_EQ(Reactions(), 0);
}

TEST_F(ElvarnControllerTest, TapCountsOnReleaseWhereTheFingerLifts) {
  Begin("AR");
  States().ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  AimAt("Head");

  host->Input().Down(0, kScreenCentre);
  Frames(5);
  EXPECT_EQ(Reactions(), 0) << "a finger that is down is not a tap yet";
  host->Input().MoveTo(0, kScreenCorner);
  Frames(1);
  host->Input().Up(0);
  Frames(1);
  EXPECT_EQ(Reactions(), 0) << "the finger left the character before it lifted";

  // The release in the corner did not count and so started no throttle: this one lifts only three
  // frames later and still reacts.
  host->Input().Down(0, kScreenCorner);
  Frames(1);
  host->Input().MoveTo(0, kScreenCentre);
  Frames(1);
  host->Input().Up(0);
  Frames(1);
  EXPECT_EQ(Reactions(), 1) << "the finger lifted on the head";
}

TEST_F(ElvarnControllerTest, TwoTapsWithinThirtyFramesReactOnce) {
  Begin("AR");
  States().ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  AimAt("Head");
  const long long first = Tap(kScreenCentre);
  ASSERT_EQ(Reactions(), 1);
  // The second tap lifts in the last frame of the throttle window: ignored.
  Frames(
      static_cast<int>(first + ElvarnController::kTouchThrottleFrames - 2 - engine().GetTime().FrameCount()));
  // The tap itself takes two frames, which is why the wait before it is two short of the window.
  // With a window of 30 and a first lift at frame 10, the wait ends at 38 and this lift falls on
  // 40, still ignored.
  EXPECT_EQ(Tap(kScreenCentre), first + ElvarnController::kTouchThrottleFrames);
  EXPECT_EQ(Reactions(), 1);
  // The next frame is past it.
  host->Input().Down(0, kScreenCentre);
  Frames(1);
  host->Input().Up(0);
  Frames(1);
  // Two frames later the tap counts, so the ignored one did not restart the window.
  EXPECT_EQ(engine().GetTime().FrameCount(), first + ElvarnController::kTouchThrottleFrames + 2);
  EXPECT_EQ(Reactions(), 2);
}

TEST_F(ElvarnControllerTest, ATapOnTheUserInterfaceNeverReachesTheCharacter) {
  Begin("AR");
  std::unique_ptr<engine::EventSystem> events;
  // Created only if none is current. The pointer is declared outside the condition so that the
  // event system lives until the test ends.
  if (!engine::EventSystem::Current()) events = std::make_unique<engine::EventSystem>(engine());
  engine::ObjectHandle canvas = engine().CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::ObjectHandle button = engine().CreateObject("Button", canvas);
  button->AddComponent<engine::Image>();
  engine::UiRect::Of(*button.Get())->SetSize({400, 400});  // centred on the screen
  States().ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  AimAt("Head");
  Tap(kScreenCentre);
  EXPECT_EQ(Reactions(), 0);
  engine::RaycastHit hit;
  host->Input().Down(0, kScreenCentre);
  Frames(1);
  // Asking the controller directly also shows that a touch refused because of the button leaves
  // the hit without a collider.
  EXPECT_FALSE(engine()
                   .FindByPath("AR_World/ElvarnRoot/Elvarn")
                   ->GetComponent<ElvarnController>()
                   ->CheckCharactorTouch(hit));
  EXPECT_EQ(hit.collider, nullptr);
}

TEST_F(ElvarnControllerTest, MarkerModeIgnoresTapsAndPinchButNotTheApproach) {
  Begin("MarkerAR");
  States().ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  AimAt("Head");
  Tap(kScreenCentre);
  // In the plane scene this pinch would raise the scale from 0.6 to 0.8.
  pinch->onPinch.OnNext(200);
  Frames(1);
  EXPECT_EQ(Reactions(), 0);
  EXPECT_FLOAT_EQ(CharacterParent().LocalScale().x, 0.6f);

  States().ChangeState(SORVIA_STATE::VELKIN_WHISPER);
  // Entering the whisper state does not raise this flag, so the test sets it by hand; the approach
  // needs both.
  director->elvarnWhisperCheckFlg = true;
  PushCameraHit(0.3f);
  EXPECT_EQ(Approaches(), 1);
}

// --- walking up to the whispering character

struct ApproachRow {
  const char* name;
  float rootScale;
  float distance;
  int layer;
  bool expected;
};

class Approach : public ElvarnControllerTest, public testing::WithParamInterface<ApproachRow> {};

TEST_P(Approach, FiresWithinReachOfTheScaledWorld) {
  const ApproachRow& row = GetParam();
  Begin("AR");
  // Set after the controller's setup frame, so the reach has to follow the scale in force when the
  // hit arrives.
  Find("AR_World").SetLocalScale(glm::vec3(row.rootScale));
  States().ChangeState(SORVIA_STATE::VELKIN_WHISPER);
  director->elvarnWhisperCheckFlg = true;
  PushCameraHit(row.distance, row.layer);
  EXPECT_EQ(Approaches(), row.expected ? 1 : 0);
  // Firing uses up the flag; a refused hit leaves it set, so a later, closer hit can still fire.
  EXPECT_EQ(director->elvarnWhisperCheckFlg, !row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    ElvarnController, Approach,
    testing::Values(ApproachRow{"WorldScale1AtTheReach", 1, 0.6f, engine::kLayerARVelkin, true},
                    ApproachRow{"WorldScale1JustBeyond", 1, 0.61f, engine::kLayerARVelkin, false},
                    ApproachRow{"WorldScaleHalfWithin", 0.5f, 0.29f, engine::kLayerARVelkin, true},
                    ApproachRow{"WorldScaleHalfBeyond", 0.5f, 0.31f, engine::kLayerARVelkin, false},
                    ApproachRow{"WorldScale2Within", 2, 1.19f, engine::kLayerARVelkin, true},
                    ApproachRow{"SceneryDoesNotCount", 1, 0.2f, engine::kLayerARWorld, false}),
    [](const testing::TestParamInfo<ApproachRow>& info) { return std::string(info.param.name); });

TEST_F(ElvarnControllerTest, ApproachFiresOncePerWhisperAndOnlyWhileWhispering) {
  Begin("AR");
  States().ChangeState(SORVIA_STATE::VELKIN_WHISPER);
  PushCameraHit(0.1f);
  EXPECT_EQ(Approaches(), 0) << "the whisper flag is not set yet";
  director->elvarnWhisperCheckFlg = true;
  PushCameraHit(0.1f);
  PushCameraHit(0.1f);
  EXPECT_EQ(Approaches(), 1);
  // Raising the flag again removes it as a cause, so the refusal below comes from the state.
  director->elvarnWhisperCheckFlg = true;
  States().ChangeState(SORVIA_STATE::VELKIN_MOTION_SELECT);
  PushCameraHit(0.1f);
  EXPECT_EQ(Approaches(), 1);
}

// --- pinch

struct PinchRow {
  const char* name;
  std::vector<float> deltas;
  float expectedScale;
};

class Pinch : public ElvarnControllerTest, public testing::WithParamInterface<PinchRow> {};

TEST_P(Pinch, ScalesTheParentWithinItsBounds) {
  Begin("AR");
  for (float d : GetParam().deltas) pinch->onPinch.OnNext(d);
  const glm::vec3 s = CharacterParent().LocalScale();
  EXPECT_FLOAT_EQ(s.x, GetParam().expectedScale);
  EXPECT_FLOAT_EQ(s.y, GetParam().expectedScale);
  EXPECT_FLOAT_EQ(s.z, GetParam().expectedScale);
}

// Each unit of pinch changes the scale by 0.001, kept between 0.3 and 1.0 after every delta: 300
// twice gives 0.9, then 1.2 cut to 1.0. Excess is not remembered: 1000 stops at 1.0, so -100 leads
// to 0.9 at once, where a stored 1.6 would still be held at 1.0.
INSTANTIATE_TEST_SUITE_P(ElvarnController, Pinch,
                         testing::Values(PinchRow{"SpreadGrows", {100}, 0.7f},
                                         PinchRow{"CloseShrinks", {-250}, 0.35f},
                                         PinchRow{"StopsAtTheUpperBound", {300, 300}, 1.0f},
                                         PinchRow{"StopsAtTheLowerBound", {-1000}, 0.3f},
                                         PinchRow{"ComesBackFromTheBound", {1000, -100}, 0.9f}),
                         [](const testing::TestParamInfo<PinchRow>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ElvarnControllerTest, PinchIsIgnoredInsideTheOtherWorld) {
  Begin("AR");
  bg->SetPlayerInsideFlg(true);
  pinch->onPinch.OnNext(200);
  EXPECT_FLOAT_EQ(CharacterParent().LocalScale().x, 0.6f);
  bg->SetPlayerInsideFlg(false);
  pinch->onPinch.OnNext(200);
  // A result of 0.8 shows that the earlier pinch was dropped, not saved up; both together would
  // give 1.0.
  EXPECT_FLOAT_EQ(CharacterParent().LocalScale().x, 0.8f);
}

// --- blur and volume

TEST_F(ElvarnControllerTest, BlurWhileTheCameraIsInsideTheRenderedCharacter) {
  Begin("AR");
  // The camera carries a small trigger sphere as a child, so moving the camera to the centre of
  // the body puts that sphere inside the body's box. The scene starts with the blur disabled, so
  // finding it enabled is the controller's doing.
  Camera().SetPosition(Find("AR_World/ElvarnRoot/Elvarn/Body").Position());
  Frames(1);
  EXPECT_TRUE(Blur().Enabled());
  engine::Camera* camera = engine::Camera::Main();
  // The camera stays where it is while the layer is hidden and shown again, so these two steps
  // isolate visibility from position.
  camera->HideLayers(engine::MaskOf(engine::kLayerARVelkin));
  Frames(1);
  EXPECT_FALSE(Blur().Enabled()) << "a hidden character does not blur the view";
  camera->ShowLayers(engine::MaskOf(engine::kLayerARVelkin));
  Frames(1);
  EXPECT_TRUE(Blur().Enabled());
  Camera().SetPosition({0, 1, 3});
  Frames(1);
  EXPECT_FALSE(Blur().Enabled());
}

TEST_F(ElvarnControllerTest, NoBlurUnlessAskedFor) {
  std::string scene = kCharacterScene;
  // 23 is the length of the searched text, quotes included; it has to change along with that text
  // or the JSON breaks.
  scene.replace(scene.find(R"("useAreaOUtJudge": true)"), 23, R"("useAreaOUtJudge": false)");
  Begin("AR", scene);
  Camera().SetPosition(Find("AR_World/ElvarnRoot/Elvarn/Body").Position());
  Frames(2);
  EXPECT_FALSE(Blur().Enabled());
}

TEST_F(ElvarnControllerTest, AudioSourcesFollowTheVoiceVolumeEveryFrame) {
  Begin("AR");
  volumes->VoiceVolume = 0.3f;
  Frames(1);
  for (const char* s : {"Voice", "Foot", "Bros"}) EXPECT_FLOAT_EQ(Source(s).Volume(), 0.3f) << s;
  // A second value shows that the volume is read again on later frames, not just copied once at
  // setup.
  volumes->VoiceVolume = 0.8f;
  Frames(1);
  for (const char* s : {"Voice", "Foot", "Bros"}) EXPECT_FLOAT_EQ(Source(s).Volume(), 0.8f) << s;
}

TEST_F(ElvarnControllerTest, AnUnsetThirdSourceIsLeftAlone) {
  std::string scene = kCharacterScene;
  // The 33 characters include both quotes, so the field becomes a bare JSON null. The Bros object
  // itself stays in the scene, and its volume can still be read.
  scene.replace(scene.find(R"("AR_World/ElvarnRoot/Elvarn/Bros")"), 33, "null");
  Begin("AR", scene);
  // Differs from the voice volume of 0.3, so a stray write to this source would show.
  Source("Bros").SetVolume(0.9f);
  volumes->VoiceVolume = 0.3f;
  Frames(1);
  EXPECT_FLOAT_EQ(Source("Voice").Volume(), 0.3f);
  EXPECT_FLOAT_EQ(Source("Foot").Volume(), 0.3f);
  EXPECT_FLOAT_EQ(Source("Bros").Volume(), 0.9f);
}

}  // namespace
