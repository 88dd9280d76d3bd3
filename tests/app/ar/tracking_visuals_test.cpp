// The point cloud of the plane search and the iOS environment probes.
#include <gtest/gtest.h>

#include "ar/environment_texture_manager.h"
#include "ar/sorvia_point_cloud_manager.h"
#include "ar_scene_fixture.h"
#include "core/sorvia_state_manager.h"
#include "platform/ar/arcore_service.h"
#include "platform/ar/arkit_service.h"
#include "platform/render/particle_system.h"
#include "platform/render/reflection_probe.h"

namespace {

using engine::RuntimePlatform;
using Ravo::manager::SORVIA_STATE;
using Ravo::manager::SorviaPointCloudManager;

// Checks what tracking data turns into on screen: points of the service's cloud become particles,
// and iOS environment probes become reflection probes. The Android tests step to frames with or
// without a new cloud and compare the particles with the service's points. The iOS test compares
// them with the cloud the manager has kept. The probe tests follow one probe from its anchor to
// its removal by a session reset. The cloud tests set the manager's point cap themselves, so the
// expected number is known.
class TrackingVisuals : public ar_test::ArSceneTest {
 protected:
  SorviaPointCloudManager& Cloud() { return *SorviaPointCloudManager::Slot(); }
  engine::ParticleSystem& Particles() { return *Cloud().particleSystem; }
  // Returns copies of the positions, so a result can still be compared after the particles have
  // been rewritten.
  std::vector<glm::vec3> Shown() {
    std::vector<glm::vec3> out;
    for (const engine::Particle& p : Particles().Particles()) out.push_back(p.position);
    return out;
  }
  engine::ar::ArCoreService& Core() { return *engine().Services().Get<engine::ar::ArCoreService>(); }
  // Steps to the next frame whose Android cloud is new (or not), as the drawing pass sees it.
  void StepToCloudFrame(bool updated) {
    // Steps before it looks, so a call moves on by at least one frame even if the current one
    // already fits. After 10 frames without a match it fails, but FAIL leaves only this helper and
    // the calling test goes on.
    for (int i = 0; i < 10; ++i) {
      Frames(1);
      if (Core().PointCloudUpdatedThisFrame() == updated) return;
    }
    FAIL() << "no such frame";
  }
  std::vector<engine::ReflectionProbe*> Probes() {
    std::vector<engine::ReflectionProbe*> out;
    for (engine::ObjectHandle h : engine().RootObjects())
      if (h->Name() == "Probe")
        if (auto* p = h->GetComponent<engine::ReflectionProbe>()) out.push_back(p);
    return out;
  }
};

TEST_F(TrackingVisuals, AndroidShowsTheFirstPointsOfEachNewCloudUpToTheCapAndKeepsThemBetween) {
  StartAr("AR");
  LookAtFloor();
  ASSERT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH));
  Frames(1);  // the state watch resumes the cloud at its sample
  Cloud().maxPointCount = 50;
  StepToCloudFrame(true);
  const std::span<const glm::vec3> cloud = Core().PointCloudPoints();
  ASSERT_GT(cloud.size(), 50u);
  // The span does not own its points, so the first 50 are copied before later frames can bring
  // another cloud.
  const std::vector<glm::vec3> first(cloud.begin(), cloud.begin() + 50);
  EXPECT_EQ(Shown(), first);
  EXPECT_TRUE(Particles().IsPaused()) << "frozen: the points neither move nor age";

  // Between updates the points stay; they move only with the next cloud.
  LookAt({0.3f, 1.4f, -1.4f}, {0.4f, 0.0f, 0.4f});
  // The phone has already moved, yet this frame brings no new cloud, so the old 50 points must
  // still be shown.
  StepToCloudFrame(false);
  EXPECT_EQ(Shown(), first);
  StepToCloudFrame(true);
  const std::span<const glm::vec3> next = Core().PointCloudPoints();
  EXPECT_EQ(Shown(), std::vector<glm::vec3>(next.begin(), next.begin() + 50));

  // Far above the size of a cloud, so the cap no longer cuts anything off.
  Cloud().maxPointCount = 100000;
  StepToCloudFrame(true);
  EXPECT_EQ(Shown().size(), Core().PointCloudPoints().size()) << "a cloud under the cap is shown whole";
}

TEST_F(TrackingVisuals, PausedPointsVanishAtOnceAndReturnWithTheNextCloud) {
  StartAr("AR");
  LookAtFloor();
  ASSERT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH));
  Frames(1);
  StepToCloudFrame(true);
  ASSERT_GT(Particles().ParticleCount(), 0);
  // No frame is stepped before the two checks that follow, which is what "at once" means here: the
  // call itself has to hide and empty the particles.
  Cloud().PausePointCloud();
  EXPECT_FALSE(Particles().GetObject().ActiveSelf());
  EXPECT_EQ(Particles().ParticleCount(), 0);
  StepToCloudFrame(true);
  EXPECT_EQ(Particles().ParticleCount(), 0) << "not drawn while paused";
  Cloud().ResumePointCLoud();
  // Passing a frame without an update first makes sure that the points come back from a cloud that
  // arrived after the resume.
  StepToCloudFrame(false);
  StepToCloudFrame(true);
  EXPECT_GT(Particles().ParticleCount(), 0);
}

TEST_F(TrackingVisuals, IosKeepsTheLatestCloudAndDrawsItEveryFrame) {
  StartAr("AR", RuntimePlatform::Ios);
  LookAtFloor();
  ASSERT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH));
  Cloud().maxPointCount = 30;
  // Waits for both conditions, as the first cloud may come some frames after the search starts.
  // Exactly 30 particles show that the cap was applied.
  ASSERT_TRUE(RunUntil([&] { return Cloud().arkitPointCloudData && Particles().ParticleCount() == 30; }, 30));
  const std::vector<glm::vec3> kept = *Cloud().arkitPointCloudData;
  ASSERT_GE(kept.size(), 30u);
  EXPECT_EQ(Shown(), std::vector<glm::vec3>(kept.begin(), kept.begin() + 30));
}

TEST_F(TrackingVisuals, IosProbesBecomeCustomReflectionProbesThatFollowTheirAnchors) {
  StartAr("AR", RuntimePlatform::Ios);
  LookAtFloor();
  ASSERT_TRUE(ReachState(SORVIA_STATE::PLANE_SEARCH));
  Frames(2);
  ASSERT_TRUE(RunUntil([&] { return !Probes().empty(); }, 120));
  std::vector<engine::ReflectionProbe*> probes = Probes();
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0]->mode, engine::ReflectionProbeMode::Custom);
  EXPECT_EQ(probes[0]->size, glm::vec3(4.0f, 2.5f, 5.0f));
  EXPECT_NE(probes[0]->customTexture, nullptr);
  // The box is 2.5 high, so a centre at 1.25 puts its lower side at 1.25 - 2.5 / 2 = 0, on the
  // floor.
  EXPECT_EQ(probes[0]->GetTransform().Position(), glm::vec3(0.0f, 1.25f, 0.0f));
  // Kept to ask after the reset whether this very object has gone, even if a new probe has taken
  // its place.
  const engine::ObjectHandle first = probes[0]->GetObjectHandle();

  // An update or removal for a probe never added is ignored.
  auto* manager = engine().FindFirstObjectOfType<Ravo::manager::EnvironmentTextureManager>();
  engine::ar::EnvironmentProbe stranger;
  stranger.identifier = "stranger#9";
  manager->EnvironmentUpdate(stranger);
  manager->EnvironmentRemoved(stranger);
  Frames(1);
  EXPECT_EQ(Probes().size(), 1u);

  // A reset of the session removes the anchors, and with them the probes' objects (the service
  // adds them again under new identifiers).
  const std::string id = manager->probeAnchorMap->begin()->first;
  SetState(SORVIA_STATE::STORY);
  Frames(3);
  EXPECT_FALSE(first);
  EXPECT_FALSE(manager->probeAnchorMap->contains(id));
}

TEST_F(TrackingVisuals, EnvironmentProbesStayOffOnAndroid) {
  StartAr("AR");
  LookAtFloor();
  // Two seconds' worth at 30 frames a second, so a probe that merely came late would be seen.
  Frames(60);
  EXPECT_TRUE(Probes().empty());
  auto* manager = engine().FindFirstObjectOfType<Ravo::manager::EnvironmentTextureManager>();
  ASSERT_NE(manager, nullptr);
  // The map is not even created on Android, which is stricter than finding it empty.
  EXPECT_FALSE(manager->probeAnchorMap);
}

}  // namespace
