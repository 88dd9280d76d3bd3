/*
 * Starts the app with an AR scene and drives it frame by frame through the simulated camera and
 * touch input. StartAr works in a fixed order: options, host, saved flags, persistent managers,
 * scene, then whatever the scene lacks. RunUntil is the stepping loop under ReachState and
 * ReachPlane, and PlaceWorld chains these with a tap. UsePlatform and RefuseCamera only edit the
 * options, so they have to come before StartAr.
 */
#include "ar_scene_fixture.h"

#include "ar/ar_core_manager.h"
#include "ar/ar_kit_manager.h"
#include "ar/object_anchor_manager.h"
#include "core/save_data_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/content/content_library.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "sim/ar/ar_room_simulation.h"
#include "sim/input/scripted_input.h"
#include "ui/game_ui_manager.h"
#include "ui/sub_popup.h"

namespace ar_test {

using Ravo::manager::SORVIA_STATE;

namespace {

template <class T>
void AddWhenMissing(engine::Engine& e, const char* name) {
  // Checks both the singleton slot and the objects themselves, so an instance found either way
  // prevents a second one.
  if (T::Slot() || e.FindFirstObjectOfType<T>()) return;
  e.CreateObject(name)->AddComponent<T>();
}

}  // namespace

void ArSceneTest::UsePlatform(engine::RuntimePlatform platform) {
  // The permission answers given so far stay.
  const sim::Consent camera = options.device.camera;
  // DeviceProfile::For replaces the whole profile, so both answers are saved first and put back
  // after. This lets a RefuseCamera call survive a later change of platform in StartAr.
  const sim::Consent photos = options.device.photos;
  options.device = sim::DeviceProfile::For(platform, data.Path() / "data");
  options.device.camera = camera;
  options.device.photos = photos;
}

void ArSceneTest::RefuseCamera() {
  options.device.camera = sim::Consent::Denied;
  options.ar.cameraPermission = false;
}

void ArSceneTest::StartAr(const std::string& scene, engine::RuntimePlatform platform, bool tutorialRead) {
  // Rebuilt only for a different platform; otherwise other changes a test made to options.device
  // would be lost.
  if (options.device.platform != platform) UsePlatform(platform);
  // The marker scene gets the marker room only if the test has not chosen a room itself.
  if (options.room.empty() && scene == "MarkerAR")
    options.room = std::filesystem::path(VELKIN_TEST_CONTENT) / "rooms" / "marker_room.json";
  Start();
  // Start can leave host unset, and everything below needs it.
  if (!host) return;
  // Stored before the scene is loaded, so its components can already read the flags when they
  // start.
  if (tutorialRead) host->Store().SetInt("tutorial_comp", 1);
  if (firstPlayComplete) host->Store().SetInt("firstplay_comp", 1);
  engine::Engine& e = engine();
  // The persistent managers come from the title scene; the scene here is loaded directly.
  if (host->Content().TemplateExists("PersistentManagers")) e.Instantiate("PersistentManagers");
  std::string error;
  ASSERT_TRUE(e.LoadScene(scene, &error)) << error;
  // After LoadScene on purpose: only then is it known which managers the scene brought itself.
  AddWhenMissing<Ravo::manager::SaveDataManager>(e, "SaveDataManager");
  AddWhenMissing<Ravo::manager::GameUIManager>(e, "HUD");
  AddWhenMissing<SubPopup>(e, "SubPopup");
  // The platform checker makes the controller when it is in the tree; otherwise the test does.
  const bool ios = platform == engine::RuntimePlatform::Ios;
  const bool hasController = ios ? e.FindFirstObjectOfType<Ravo::manager::ARKitManager>() != nullptr
                                 : e.FindFirstObjectOfType<Ravo::manager::ARCoreManager>() != nullptr;
  if (!hasController) {
    ASSERT_TRUE(e.Instantiate(ios ? "ARKitManager" : "ARCoreManager"));
  }
}

Ravo::manager::SorviaStateManager& ArSceneTest::StateManager() {
  auto* state = Ravo::manager::SorviaStateManager::Slot();
  if (!state) throw std::logic_error("the scene has no state manager");
  return *state;
}

SORVIA_STATE ArSceneTest::State() {
  return StateManager().SorviaState;
}
void ArSceneTest::SetState(SORVIA_STATE state) {
  StateManager().ChangeState(state);
}

void ArSceneTest::LookAt(glm::vec3 from, glm::vec3 target) {
  host->Ar().Camera().LookAt(from, target);
}

bool ArSceneTest::RunUntil(const std::function<bool()>& pred, int maxFrames) {
  // The condition is tested before each frame and once more after the last. One that already holds
  // costs no frame, and with maxFrames 5 a condition that becomes true during the fifth frame
  // still counts.
  for (int i = 0; i < maxFrames; ++i) {
    if (pred()) return true;
    Frames(1);
  }
  return pred();
}

bool ArSceneTest::ReachState(SORVIA_STATE state, int maxFrames) {
  return RunUntil([&] { return State() == state; }, maxFrames);
}

bool ArSceneTest::ReachPlane(int maxFrames) {
  return RunUntil([&] { return AnchorMarkShown(); }, maxFrames);
}

glm::vec2 ArSceneTest::Centre() const {
  const engine::ScreenInfo& s = host->Engine().Screen();
  // Whole-number halves: 1080 x 1920 gives (540, 960).
  return {static_cast<float>(s.width / 2), static_cast<float>(s.height / 2)};
}

void ArSceneTest::Tap(glm::vec2 at, int finger) {
  host->Input().Down(finger, at);
  // The frame between Down and Up lets the app see the finger down before it is lifted.
  Frames(1);
  host->Input().Up(finger);
  Frames(1);
}

engine::ObjectHandle ArSceneTest::World() {
  if (auto* core = Ravo::manager::ARCoreManager::Slot()) return core->arWorld;
  if (auto* kit = Ravo::manager::ARKitManager::Slot()) return kit->arWorld;
  return {};
}

bool ArSceneTest::PlaceWorld() {
  LookAtFloor();
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot be
  // used in a function returning bool. The later steps therefore run even after a failure, and the
  // return value is worked out afresh at the end.
  EXPECT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH)) << "no plane search";
  EXPECT_TRUE(ReachPlane()) << "no plane under the centre";
  TapCentre();
  // Five frames at most, so the summon must follow from the tap promptly.
  EXPECT_TRUE(ReachState(SORVIA_STATE::VELKIN_SUMMON, 5)) << "the tap placed nothing";
  return World() && State() == SORVIA_STATE::VELKIN_SUMMON;
}

void ArSceneTest::AddUiButton() {
  engine::ObjectHandle canvas = engine().CreateObject("Canvas");
  canvas->AddComponent<engine::Canvas>();
  engine::ObjectHandle button = engine().CreateObject("Button", canvas);
  auto& rect = button->AddComponent<engine::UiRect>();
  // Measured from the screen centre: 540 - 300 = 240, which puts kOnButton in the middle of the
  // image.
  rect.SetAnchoredPosition({-300, 0});  // x 90..390, y 810..1110 on the 1080 x 1920 screen
  rect.SetSize({300, 300});
  button->AddComponent<engine::Image>();
  // Confirms that the UI really catches the point, so a test tapping there does not pass merely
  // because the button was missed.
  ASSERT_TRUE(engine::EventSystem::Current()->Raycast(kOnButton));
}

engine::Object* ArSceneTest::AnchorMarkRoot() {
  auto* mark = Ravo::manager::ObjectAnchorManager::Slot();
  return mark ? &mark->GetObject() : nullptr;
}

bool ArSceneTest::AnchorMarkShown() {
  auto* mark = Ravo::manager::ObjectAnchorManager::Slot();
  // Goes by particleObj, not by the manager's own object that AnchorMarkRoot returns. A missing
  // manager or particle object counts as not shown.
  engine::Object* visible = mark ? mark->particleObj.Get() : nullptr;
  return visible && visible->ActiveSelf();
}

}  // namespace ar_test
