#pragma once
// The room's feature points: scattered once, from the seed, over every floor, table and wall, so
// that the same spot always carries the same points. A frame's point cloud is the points in view.
#include "sim/ar/ar_sim_config.h"
#include "sim/ar/room.h"
#include "sim/ar/room_occluders.h"
#include "sim/ar/sim_camera.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

class FeaturePointField {
 public:
  // occluders: the room's surfaces, for the side of each surface every patch of points lies on
  // (what Collect's occlusion test starts from); Collect must be given the same.
  FeaturePointField(const Room& room, const ArSimConfig& config, const RoomOccluders* occluders = nullptr);

  // Writes the points inside the view and not hidden behind another surface, in a fixed order and
  // at most the configured count, to the front of out and returns how many. out only grows, so a
  // reused buffer costs nothing per call. Without occluders nothing is hidden.
  size_t Collect(const SimCamera& camera, std::vector<glm::vec3>& out, const RoomOccluders* occluders = nullptr) const;
  size_t TotalPoints() const { return points_.size(); }
  // Every point of the room, in the order Collect gives those it keeps.
  std::span<const glm::vec3> Points() const { return points_; }

 private:
  // Points are stored block by block and, inside a block, cell by cell, so that whatever lies
  // wholly in view is taken as one run and only cells across the edge of the view are tested
  // point by point.
  // patch: where the points lie, for the occlusion test (patch.own: RoomOccluders' index of the
  // surface they lie on).
  struct Cell {
    RoomOccluders::Patch patch;
    std::uint32_t begin, end;  // points
  };
  struct Block {
    RoomOccluders::Patch patch;
    std::uint32_t firstCell, endCell;
    std::uint32_t begin, end;  // points
  };
  void Scatter(std::uint64_t seed, std::int32_t surface, glm::vec3 origin, glm::vec3 u, glm::vec3 v,
               const std::vector<glm::vec2>& outline, float density);

  std::vector<glm::vec3> points_;
  std::vector<float> xs_, ys_, zs_;  // the same points by coordinate, for the vectorised test
  mutable std::vector<std::uint32_t> mask_;  // scratch of Collect, one entry per point of a cell (0 or 1)
  mutable std::vector<std::uint16_t> mixed_;  // scratch of Collect: surfaces that may hide part of a cell
  mutable std::vector<std::uint16_t> blockMixed_;  // ... and of the block being gathered
  std::vector<Cell> cells_;
  std::vector<Block> blocks_;
  float viewDistance_;
  size_t maxPoints_;
  size_t largestCell_ = 0;
};

}  // namespace sim
