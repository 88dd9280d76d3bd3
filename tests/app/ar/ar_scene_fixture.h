#pragma once
// An AR scene on the simulated phone, for the AR controller's tests. Managers of other areas that
// the scene needs but that are not in this tree yet (the HUD and hint bar, the persistent save
// store, the platform checker's AR controller) are added as bare components when the scene lacks
// them; a scene that has them keeps its own.
//
//   StartAr("AR", engine::RuntimePlatform::Android);
//   LookAtFloor();
//   ReachState(SORVIA_STATE::PLANE_SEARCH);
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "core/sorvia_state.h"
#include "platform/device/runtime_platform.h"
#include "support/app_fixture.h"

namespace Ravo::manager {
class SorviaStateManager;
}

namespace ar_test {

class ArSceneTest : public testing_support::AppTest {
 protected:
  // Builds the app for `platform` (before Start the test may change options), loads `scene` and
  // adds what it lacks. The tutorial counts as read unless told otherwise, so plane mode goes
  // through the fairy to the plane search; the first play counts as complete while
  // firstPlayComplete is set, so no first-play instructions cover the screen.
  void StartAr(const std::string& scene, engine::RuntimePlatform platform = engine::RuntimePlatform::Android,
               bool tutorialRead = true);
  // Before StartAr: the phone (its camera permission for both the device and the AR session).
  void UsePlatform(engine::RuntimePlatform platform);
  void RefuseCamera();

  Ravo::manager::SorviaStateManager& StateManager();
  Ravo::manager::SORVIA_STATE State();
  void SetState(Ravo::manager::SORVIA_STATE state);

  // The phone's camera, held at eye height.
  void LookAt(glm::vec3 from, glm::vec3 target);
  void LookAtFloor() { LookAt({0.0f, 1.4f, -1.6f}, {0.0f, 0.0f, 0.0f}); }
  // Up at the ceiling: no plane anywhere in view.
  void LookAway() { LookAt({0.0f, 1.4f, 0.0f}, {0.0f, 3.0f, -0.6f}); }

  // Steps until pred holds (true) or maxFrames have passed (false).
  bool RunUntil(const std::function<bool()>& pred, int maxFrames = 600);
  bool ReachState(Ravo::manager::SORVIA_STATE state, int maxFrames = 600);
  // Steps until the anchor mark stands on a plane (the search's first hit).
  bool ReachPlane(int maxFrames = 600);

  glm::vec2 Centre() const;
  // A finger down on one frame and lifted on the next (one frame of Began, one of Ended).
  void Tap(glm::vec2 at, int finger = 0);
  void TapCentre() { Tap(Centre()); }

  // The placed world of the running controller (none before placement).
  engine::ObjectHandle World();
  // The plane search to its first hit on the floor, then a tap: the world stands and the state is
  // VELKIN_SUMMON. False (with the test failed) when it did not get there.
  bool PlaceWorld();

  // A raycast-target image on a new canvas around screen point kOnButton.
  void AddUiButton();
  static constexpr glm::vec2 kOnButton{240, 960};

  engine::Object* AnchorMarkRoot();
  bool firstPlayComplete = true;
  bool AnchorMarkShown();
};

}  // namespace ar_test
