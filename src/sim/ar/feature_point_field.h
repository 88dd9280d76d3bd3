#pragma once
// The room's feature points: scattered once, from the seed, over every floor, table and wall, so
// that the same spot always carries the same points. A frame's point cloud is the points in view.
#include "sim/ar/ar_sim_config.h"
#include "sim/ar/room.h"
#include "sim/ar/sim_camera.h"

#include <cstdint>
#include <vector>

namespace sim {

class FeaturePointField {
 public:
  FeaturePointField(const Room& room, const ArSimConfig& config);

  // Replaces out with the points inside the view, in a fixed order, at most the configured count.
  void Collect(const SimCamera& camera, std::vector<glm::vec3>& out) const;
  size_t TotalPoints() const { return points_.size(); }

 private:
  // Points are stored cell by cell so that whole cells can be taken or skipped at once.
  struct Cell {
    glm::vec3 centre;
    float radius;
    std::uint32_t begin, end;
  };
  void Scatter(std::uint64_t seed, glm::vec3 origin, glm::vec3 u, glm::vec3 v,
               const std::vector<glm::vec2>& outline, float density, float cellSize);

  std::vector<glm::vec3> points_;
  std::vector<Cell> cells_;
  float viewDistance_;
  size_t maxPoints_;
};

}  // namespace sim
