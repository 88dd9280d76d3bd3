#include "sim/ar/feature_point_field.h"

#include "platform/log/log.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim {
namespace {

// More than this would only cost memory: a phone tracks a few thousand points at most.
constexpr double kMaxPoolPoints = 1'000'000.0;

// SplitMix64: small, fast and the same on every platform (the standard distributions are not).
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
};

double Area(const std::vector<glm::vec2>& outline) { return std::fabs(SignedArea(outline)); }

}  // namespace

FeaturePointField::FeaturePointField(const Room& room, const ArSimConfig& config)
    : viewDistance_(config.featureViewDistance),
      maxPoints_(static_cast<size_t>(std::max(0, config.maxFeaturePoints))) {
  struct Surface {
    glm::vec3 origin, u, v;
    std::vector<glm::vec2> outline;
    float density;
  };
  std::vector<Surface> surfaces;
  for (const RoomPlane& p : room.planes) {
    surfaces.push_back({{0.0f, p.height, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, p.polygon,
                        p.featureDensity.value_or(room.featureDensity)});
  }
  for (const RoomWall& w : room.walls) {
    const glm::vec2 along = w.to - w.from;
    const float length = glm::length(along);
    const glm::vec2 dir = along / length;
    surfaces.push_back({{w.from.x, w.bottom, w.from.y},
                        {dir.x, 0.0f, dir.y},
                        {0.0f, 1.0f, 0.0f},
                        {{0.0f, 0.0f}, {length, 0.0f}, {length, w.height}, {0.0f, w.height}},
                        w.featureDensity.value_or(room.featureDensity)});
  }
  double expected = 0.0;
  for (const Surface& s : surfaces) expected += Area(s.outline) * s.density;
  const float scale = expected > kMaxPoolPoints ? static_cast<float>(kMaxPoolPoints / expected) : 1.0f;
  if (scale < 1.0f) {
    engine::Log::Warning("room {}: feature points thinned to {} (density too high)", room.sourceFile, kMaxPoolPoints);
  }
  const float cellSize = std::max(config.featureCellSize, 0.05f);
  for (size_t i = 0; i < surfaces.size(); ++i) {
    const Surface& s = surfaces[i];
    Scatter(config.seed * 0x100000001B3ull + i, s.origin, s.u, s.v, s.outline, s.density * scale, cellSize);
  }
}

void FeaturePointField::Scatter(std::uint64_t seed, glm::vec3 origin, glm::vec3 u, glm::vec3 v,
                                const std::vector<glm::vec2>& outline, float density, float cellSize) {
  if (!(density > 0.0f) || outline.size() < 3) return;
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (glm::vec2 p : outline) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Random random{seed};
  const float perCell = density * cellSize * cellSize;
  const float radius = cellSize * 0.70711f;
  for (float cv = lo.y; cv < hi.y; cv += cellSize) {
    for (float cu = lo.x; cu < hi.x; cu += cellSize) {
      // Stochastic rounding keeps the density right for fractional counts per cell.
      const float whole = std::floor(perCell);
      const int count = static_cast<int>(whole) + (random.Unit() < perCell - whole ? 1 : 0);
      const auto begin = static_cast<std::uint32_t>(points_.size());
      for (int k = 0; k < count; ++k) {
        const glm::vec2 local(cu + random.Unit() * cellSize, cv + random.Unit() * cellSize);
        if (local.x > hi.x || local.y > hi.y || !PointInPolygon(local, outline)) continue;
        points_.push_back(origin + u * local.x + v * local.y);
      }
      const auto end = static_cast<std::uint32_t>(points_.size());
      if (end == begin) continue;
      const glm::vec2 mid(cu + cellSize * 0.5f, cv + cellSize * 0.5f);
      cells_.push_back({origin + u * mid.x + v * mid.y, radius, begin, end});
    }
  }
}

void FeaturePointField::Collect(const SimCamera& camera, std::vector<glm::vec3>& out) const {
  out.clear();
  const Frustum frustum = camera.MakeFrustum(0.05f, viewDistance_);
  for (const Cell& cell : cells_) {
    if (out.size() >= maxPoints_) break;
    const int side = frustum.Classify(cell.centre, cell.radius);
    if (side < 0) continue;
    if (side > 0) {
      const size_t take = std::min<size_t>(cell.end - cell.begin, maxPoints_ - out.size());
      out.insert(out.end(), points_.begin() + cell.begin, points_.begin() + cell.begin + take);
      continue;
    }
    for (std::uint32_t i = cell.begin; i < cell.end && out.size() < maxPoints_; ++i) {
      if (frustum.Contains(points_[i])) out.push_back(points_[i]);
    }
  }
}

}  // namespace sim
