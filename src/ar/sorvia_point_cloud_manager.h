#pragma once
// Draws the feature points the AR service tracks as frozen particles while the plane search runs
// (between ResumePointCLoud and PausePointCloud): the first maxPointCount points of the latest cloud,
// kept in place until the next cloud. Android redraws only on frames with a new cloud; iOS keeps the
// cloud of the latest frame that had one and redraws every frame.
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "core/singleton_behaviour.h"
#include "platform/ar/ar_connection.h"
#include "platform/content/fields.h"

namespace engine {
class ParticleSystem;
namespace ar {
struct ArKitFrame;
}
}  // namespace engine

namespace Ravo::manager {

class SorviaPointCloudManager : public SingletonBehaviour<SorviaPointCloudManager> {
 public:
  void PausePointCloud();
  void ResumePointCLoud();
  void ARFrameUpdated(const engine::ar::ArKitFrame& camera);

  static void DescribeFields(engine::Fields<SorviaPointCloudManager>& f) {
    f.Add("particlePrefab", &SorviaPointCloudManager::particlePrefab)
        .Add("maxPointCount", &SorviaPointCloudManager::maxPointCount);
  }

  engine::TemplateRef particlePrefab;
  std::optional<std::vector<glm::vec3>> arkitPointCloudData;
  int maxPointCount = 2000;
  engine::Ref<engine::ParticleSystem> particleSystem;
  bool drawPointCloud = false;

 protected:
  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  // Places the first min(count, maxPointCount) particles on the points and freezes them.
  void Draw(std::span<const glm::vec3> points);

  engine::ar::ArConnection frameConnection_;
};

}  // namespace Ravo::manager
