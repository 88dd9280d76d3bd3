/*
 * Turns the AR service's tracked points into particles by one of two routes, chosen on the first
 * frame. On Android and in the editor, a per-frame subscription hands the service's points
 * straight to Draw. Elsewhere a frame callback stores a copy of the cloud and a separate per-frame
 * subscription draws that copy. Both routes are gated by drawPointCloud, which pausing and
 * resuming flip together with the particle object's active state.
 */
#include "ar/sorvia_point_cloud_manager.h"

#include <algorithm>

#include "ar/running_platform.h"
#include "platform/ar/arcore_service.h"
#include "platform/ar/arkit_service.h"
#include "platform/loop/streams.h"
#include "platform/render/particle_system.h"

namespace Ravo::manager {

void SorviaPointCloudManager::OnFirstFrame() {
  engine::Engine& e = GetEngine();
  if (engine::Object* made = e.Instantiate(particlePrefab.name).Get())
    particleSystem =
        engine::Ref<engine::ParticleSystem>(made->GetComponentInChildren<engine::ParticleSystem>(true));
  if (!particleSystem)
    engine::Log::Warning("SorviaPointCloudManager: \"{}\" has no particle system", particlePrefab.name);
  // A resume that came before this step stands (the particles exist only from here on).
  if (particleSystem && drawPointCloud) particleSystem->GetObject().SetActive(true);

  const PLATFORM platform = utility::RunningPlatform();
  if (platform == PLATFORM::ANDROID || platform == PLATFORM::EDITOR) {
    Own(engine::EveryUpdate()
            .Where([this](long long) { return drawPointCloud; })
            .Subscribe([this](long long) {
              auto* ar = GetEngine().Services().Get<engine::ar::ArCoreService>();
              if (ar && ar->PointCloudUpdatedThisFrame()) Draw(ar->PointCloudPoints());
            }));
    return;
  }
  if (auto* ar = e.Services().Get<engine::ar::ArKitService>())
    frameConnection_ = ar->OnFrame([this](const engine::ar::ArKitFrame& frame) { ARFrameUpdated(frame); });
  // Draws from the stored copy, so nothing is drawn until the first frame with a cloud has filled
  // it.
  Own(engine::EveryUpdate()
          .Where([this](long long) { return arkitPointCloudData && drawPointCloud; })
          .Subscribe([this](long long) { Draw(*arkitPointCloudData); }));
}

void SorviaPointCloudManager::OnDestroy() {
  // The frame callback captures this and is held in a member rather than through Own, so it is cut
  // here.
  frameConnection_.Disconnect();
}

void SorviaPointCloudManager::ARFrameUpdated(const engine::ar::ArKitFrame& camera) {
  // A frame without a cloud leaves the former copy in place, and drawing goes on from it.
  if (!camera.hasPointCloud) return;
  arkitPointCloudData.emplace(camera.pointCloud.begin(), camera.pointCloud.end());
}

void SorviaPointCloudManager::PausePointCloud() {
  drawPointCloud = false;
  if (particleSystem) particleSystem->GetObject().SetActive(false);
}

void SorviaPointCloudManager::ResumePointCLoud() {
  drawPointCloud = true;
  if (particleSystem) particleSystem->GetObject().SetActive(true);
}

void SorviaPointCloudManager::Draw(std::span<const glm::vec3> points) {
  engine::ParticleSystem* ps = particleSystem.Get();
  if (!ps) return;
  // A negative maxPointCount counts as 0. With a limit of 2000, a cloud of 2500 points gives n =
  // 2000 and one of 300 gives n = 300.
  const int n = std::min(static_cast<int>(points.size()), std::max(0, maxPointCount));
  // Only the shortfall is emitted: the earlier pass's particles are reused, all but their positions
  // being the system's start values either way.
  if (ps->ParticleCount() < n) ps->Emit(n - ps->ParticleCount());
  ps->Pause();
  // Moved in place: a cloud frame copies no particle and allocates nothing.
  std::vector<engine::Particle>& particles = ps->MutableParticles();
  // Drops what a larger earlier cloud left over. It also keeps the loop below in range, as there
  // are then at most n particles and n never exceeds the number of points.
  if (particles.size() > static_cast<size_t>(n)) particles.resize(static_cast<size_t>(n));
  for (size_t i = 0; i < particles.size(); ++i) particles[i].position = points[i];
}

}  // namespace Ravo::manager
