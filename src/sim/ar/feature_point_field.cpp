#include "sim/ar/feature_point_field.h"

#include "platform/log/log.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim {
namespace {

// More than this would only cost memory: a phone tracks a few thousand points at most.
constexpr double kMaxPoolPoints = 200'000.0;
// Cells sized for about this many points balance the cells to classify against the points to
// test one by one at the edge of the view.
constexpr float kPointsPerCell = 24.0f;
constexpr int kBlockCells = 4;  // a block is 4 x 4 cells
constexpr float kNear = 0.05f;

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

}  // namespace

FeaturePointField::FeaturePointField(const Room& room, const ArSimConfig& config, const RoomOccluders* occluders)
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
                        p.textured ? p.featureDensity.value_or(room.featureDensity) : 0.0f});
  }
  for (const RoomWall& w : room.walls) {
    const glm::vec2 along = w.to - w.from;
    const float length = glm::length(along);
    const glm::vec2 dir = along / length;
    surfaces.push_back({{w.from.x, w.bottom, w.from.y},
                        {dir.x, 0.0f, dir.y},
                        {0.0f, 1.0f, 0.0f},
                        {{0.0f, 0.0f}, {length, 0.0f}, {length, w.height}, {0.0f, w.height}},
                        w.textured ? w.featureDensity.value_or(room.featureDensity) : 0.0f});
  }
  double expected = 0.0;
  for (const Surface& s : surfaces) expected += std::fabs(SignedArea(s.outline)) * s.density;
  const float scale = expected > kMaxPoolPoints ? static_cast<float>(kMaxPoolPoints / expected) : 1.0f;
  if (scale < 1.0f) {
    engine::Log::Warning("room {}: feature points thinned to {} in all (density too high)", room.sourceFile,
                         kMaxPoolPoints);
  }
  // Room for a little more than the expected count, so that the arrays grow once.
  const double likely = expected * scale <= kMaxPoolPoints ? expected * scale : kMaxPoolPoints;
  const auto capacity = static_cast<size_t>(likely * 1.05) + 256;
  points_.reserve(capacity);
  xs_.reserve(capacity);
  ys_.reserve(capacity);
  zs_.reserve(capacity);
  for (size_t i = 0; i < surfaces.size(); ++i) {
    const Surface& s = surfaces[i];
    Scatter(config.seed * 0x100000001B3ull + i, static_cast<std::int32_t>(i), s.origin, s.u, s.v, s.outline,
            s.density * scale);
  }
  if (occluders) {
    // Neither list holds more than every surface: gathering never grows them.
    mixed_.reserve(occluders->Count());
    blockMixed_.reserve(occluders->Count());
    for (Cell& c : cells_) {
      c.patch.sides = occluders->SidesOf(c.patch.centre, c.patch.radius, points_.data() + c.begin, c.end - c.begin);
    }
    // A block's points are its cells' points: all on one side when every cell's are.
    for (Block& b : blocks_) {
      RoomOccluders::Sides& sides = b.patch.sides;
      sides.positive = sides.negative = ~std::uint64_t{0};
      for (std::uint32_t c = b.firstCell; c < b.endCell; ++c) {
        sides.positive &= cells_[c].patch.sides.positive;
        sides.negative &= cells_[c].patch.sides.negative;
      }
    }
  }
}

void FeaturePointField::Scatter(std::uint64_t seed, std::int32_t surface, glm::vec3 origin, glm::vec3 u, glm::vec3 v,
                                const std::vector<glm::vec2>& outline, float density) {
  if (!(density > 0.0f) || outline.size() < 3) return;
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (glm::vec2 p : outline) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const float size = std::clamp(std::sqrt(kPointsPerCell / density), 0.05f, 2.0f);
  const int nu = std::max(1, static_cast<int>(std::ceil((hi.x - lo.x) / size)));
  const int nv = std::max(1, static_cast<int>(std::ceil((hi.y - lo.y) / size)));
  const float perCell = density * size * size;
  const float whole = std::floor(perCell);
  const bool rect = IsAxisRectangle(outline);
  Random random{seed};
  auto toWorld = [&](glm::vec2 l) { return origin + u * l.x + v * l.y; };

  for (int bv = 0; bv < nv; bv += kBlockCells) {
    for (int bu = 0; bu < nu; bu += kBlockCells) {
      Block block{};
      block.patch.own = surface;
      block.firstCell = static_cast<std::uint32_t>(cells_.size());
      block.begin = static_cast<std::uint32_t>(points_.size());
      const int endV = std::min(nv, bv + kBlockCells), endU = std::min(nu, bu + kBlockCells);
      for (int cv = bv; cv < endV; ++cv) {
        for (int cu = bu; cu < endU; ++cu) {
          const glm::vec2 corner = lo + glm::vec2(static_cast<float>(cu), static_cast<float>(cv)) * size;
          // Stochastic rounding keeps the density right for fractional counts per cell.
          const int count = static_cast<int>(whole) + (random.Unit() < perCell - whole ? 1 : 0);
          const auto begin = static_cast<std::uint32_t>(points_.size());
          for (int k = 0; k < count; ++k) {
            const glm::vec2 local = corner + glm::vec2(random.Unit(), random.Unit()) * size;
            if (local.x > hi.x || local.y > hi.y) continue;
            if (rect ? !(local.x >= lo.x && local.x < hi.x && local.y >= lo.y && local.y < hi.y)
                     : !PointInPolygon(local, outline))
              continue;
            const glm::vec3 p = toWorld(local);
            points_.push_back(p);
            xs_.push_back(p.x);
            ys_.push_back(p.y);
            zs_.push_back(p.z);
          }
          const auto end = static_cast<std::uint32_t>(points_.size());
          if (end == begin) continue;
          cells_.push_back({{toWorld(corner + glm::vec2(size * 0.5f)), size * 0.70711f, toWorld(corner), u * size,
                             v * size, surface, {}},
                            begin, end});
          largestCell_ = std::max<size_t>(largestCell_, end - begin);
          mask_.resize(largestCell_);
        }
      }
      block.endCell = static_cast<std::uint32_t>(cells_.size());
      block.end = static_cast<std::uint32_t>(points_.size());
      if (block.end == block.begin) continue;
      const glm::vec2 span = glm::vec2(static_cast<float>(endU - bu), static_cast<float>(endV - bv)) * size;
      const glm::vec2 corner = lo + glm::vec2(static_cast<float>(bu), static_cast<float>(bv)) * size;
      block.patch.centre = toWorld(corner + span * 0.5f);
      block.patch.radius = glm::length(span) * 0.5f;
      block.patch.corner = toWorld(corner);
      block.patch.edgeU = u * span.x;
      block.patch.edgeV = v * span.y;
      blocks_.push_back(block);
    }
  }
}

size_t FeaturePointField::Collect(const SimCamera& camera, std::vector<glm::vec3>& out,
                                  const RoomOccluders* occluders) const {
  // Room for one more edge cell past the limit, so that the test loop below never checks space.
  if (out.size() < maxPoints_ + largestCell_) out.resize(maxPoints_ + largestCell_);
  glm::vec3* const dst = out.data();
  size_t n = 0;

  const Frustum frustum = camera.MakeFrustum(kNear, viewDistance_);
  // Point test in camera space, scaled so that the view's sides are |x| <= z and |y| <= z.
  const float ty = std::tan(glm::radians(camera.verticalFovDegrees) * 0.5f);
  const float tx = ty * camera.Aspect();
  const glm::vec3 eye = camera.pose.position;
  const glm::vec3 forward = camera.Forward();
  const glm::vec3 right = camera.Right() / tx;
  const glm::vec3 up = camera.Up() / ty;
  const float far = viewDistance_;
  // Ranges wholly in view are gathered into one run while they follow each other in storage,
  // and copied when the run breaks: many small copies cost more than the points they move.
  std::uint32_t runBegin = 0, runEnd = 0;
  auto flush = [&] {
    const size_t count = std::min<size_t>(runEnd - runBegin, maxPoints_ - n);
    std::copy_n(points_.data() + runBegin, count, dst + n);
    n += count;
    runBegin = runEnd = 0;
  };
  auto take = [&](std::uint32_t begin, std::uint32_t end) {
    if (begin != runEnd) {
      flush();
      runBegin = begin;
    }
    runEnd = end;
  };
  // Two passes over an edge cell: a test the compiler vectorises over the coordinate arrays, then
  // a branch-free compaction. One scalar pass costs about four times as much.
  const float ex = eye.x, ey = eye.y, ez = eye.z;
  const float fx = forward.x, fy = forward.y, fz = forward.z;
  const float rx = right.x, ry = right.y, rz = right.z;
  const float ux = up.x, uy = up.y, uz = up.z;
  std::uint32_t* const mask = mask_.data();
  // hidden: surfaces that may hide some of the points (the cell's mixed list), tested point by point.
  auto test = [&](std::uint32_t begin, std::uint32_t end, bool hidden) {
    const std::uint32_t count = end - begin;
    const float* xs = xs_.data() + begin;
    const float* ys = ys_.data() + begin;
    const float* zs = zs_.data() + begin;
    for (std::uint32_t i = 0; i < count; ++i) {
      const float dx = xs[i] - ex, dy = ys[i] - ey, dz = zs[i] - ez;
      const float z = dx * fx + dy * fy + dz * fz;
      const float x = dx * rx + dy * ry + dz * rz;
      const float y = dx * ux + dy * uy + dz * uz;
      mask[i] = static_cast<std::uint32_t>((z >= kNear) & (z <= far) & (std::fabs(x) <= z) & (std::fabs(y) <= z));
    }
    if (hidden) {
      for (std::uint16_t s : mixed_) occluders->Hide(s, eye, xs, ys, zs, mask, count);
    }
    // A cell that turns out wholly kept joins the run like a cell wholly in view; one wholly
    // dropped costs nothing more.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) kept += mask[i];
    if (kept == 0) return;
    if (kept == count) {
      take(begin, end);
      return;
    }
    flush();
    size_t k = n;
    const glm::vec3* src = points_.data() + begin;
    for (std::uint32_t i = 0; i < count; ++i) {
      dst[k] = src[i];
      k += mask[i];
    }
    n = std::min(k, maxPoints_);
  };

  // Stops once the run gathered so far would fill the cloud.
  auto full = [&] { return n + (runEnd - runBegin) >= maxPoints_; };
  // 1 in sight, -1 hidden, 0 partly: then mixed_ lists the surfaces to test point by point.
  const std::uint64_t eyeSides = occluders ? occluders->EyeSides(eye) : 0;
  auto sight = [&](const RoomOccluders::Patch& patch) {
    return occluders ? occluders->Classify(eye, eyeSides, patch, mixed_) : 1;
  };
  // A cell is judged only against the surfaces that may hide part of its block.
  auto sightInBlock = [&](const RoomOccluders::Patch& patch) {
    return occluders->Classify(eye, eyeSides, patch, mixed_, blockMixed_);
  };
  for (const Block& block : blocks_) {
    if (full()) break;
    const int side = frustum.Classify(block.patch.centre, block.patch.radius);
    if (side < 0) continue;
    const int blockSight = sight(block.patch);
    if (blockSight < 0) continue;
    if (side > 0 && blockSight > 0) {
      take(block.begin, block.end);
      continue;
    }
    if (blockSight == 0) blockMixed_.assign(mixed_.begin(), mixed_.end());
    for (std::uint32_t c = block.firstCell; c < block.endCell && !full(); ++c) {
      const Cell& cell = cells_[c];
      const int cellSide = side > 0 ? 1 : frustum.Classify(cell.patch.centre, cell.patch.radius);
      if (cellSide < 0) continue;
      const int cellSight = blockSight > 0 ? 1 : sightInBlock(cell.patch);
      if (cellSight < 0) continue;
      if (cellSide > 0 && cellSight > 0) take(cell.begin, cell.end);
      else test(cell.begin, cell.end, cellSight == 0);
    }
  }
  flush();
  return n;
}

}  // namespace sim
