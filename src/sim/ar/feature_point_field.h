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

  // Writes the points inside the view, in a fixed order and at most the configured count, to the
  // front of out and returns how many. out only grows, so a reused buffer costs nothing per call.
  size_t Collect(const SimCamera& camera, std::vector<glm::vec3>& out) const;
  size_t TotalPoints() const { return points_.size(); }

 private:
  // Points are stored block by block and, inside a block, cell by cell, so that whatever lies
  // wholly in view is taken as one run and only cells across the edge of the view are tested
  // point by point.
  struct Cell {
    glm::vec3 centre;
    float radius;
    std::uint32_t begin, end;  // points
  };
  struct Block {
    glm::vec3 centre;
    float radius;
    std::uint32_t firstCell, endCell;
    std::uint32_t begin, end;  // points
  };
  void Scatter(std::uint64_t seed, glm::vec3 origin, glm::vec3 u, glm::vec3 v,
               const std::vector<glm::vec2>& outline, float density);

  std::vector<glm::vec3> points_;
  std::vector<float> xs_, ys_, zs_;  // the same points by coordinate, for the vectorised test
  mutable std::vector<std::uint8_t> mask_;  // scratch of Collect, one entry per point of a cell
  std::vector<Cell> cells_;
  std::vector<Block> blocks_;
  float viewDistance_;
  size_t maxPoints_;
  size_t largestCell_ = 0;
};

}  // namespace sim
