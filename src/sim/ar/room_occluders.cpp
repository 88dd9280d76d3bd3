#include "sim/ar/room_occluders.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace sim {
namespace {
// A point closer than this to where the way crosses a surface lies on that surface: a picture
// 1 mm above its table still hides the table beneath it.
constexpr float kOnSurface = 0.0005f;
}  // namespace

RoomOccluders::RoomOccluders(const Room& room) {
  for (const RoomPlane& p : room.planes) {
    // The plane's own axes, so that a turned rectangle stays a rectangle here.
    const glm::quat yaw = EulerDegrees({0.0f, p.yawDegrees, 0.0f});
    const glm::vec3 u = yaw * glm::vec3(1.0f, 0.0f, 0.0f), v = yaw * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 origin(0.0f, p.height, 0.0f);
    std::vector<glm::vec2> outline;
    for (glm::vec2 q : p.polygon) {
      const glm::vec3 w(q.x, p.height, q.y);
      outline.emplace_back(glm::dot(w - origin, u), glm::dot(w - origin, v));
    }
    Add(origin, u, v, std::move(outline));
  }
  planeCount_ = surfaces_.size();
  for (const RoomWall& w : room.walls) {
    const glm::vec2 along = w.to - w.from;
    const float length = glm::length(along);
    Add({w.from.x, w.bottom, w.from.y}, glm::vec3(along.x, 0.0f, along.y) / length, {0.0f, 1.0f, 0.0f},
        {{0.0f, 0.0f}, {length, 0.0f}, {length, w.height}, {0.0f, w.height}});
  }
  for (const RoomPicture& p : room.pictures) {
    const glm::vec3 u = p.pose.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 v = p.pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec2 h(p.width * 0.5f, p.height * 0.5f);
    Add(p.pose.position, u, v, {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}});
  }
}

void RoomOccluders::Add(glm::vec3 origin, glm::vec3 u, glm::vec3 v, std::vector<glm::vec2> outline) {
  all_.push_back(static_cast<std::uint16_t>(surfaces_.size()));
  Surface s;
  s.origin = origin;
  s.u = u;
  s.v = v;
  s.normal = glm::normalize(glm::cross(u, v));
  s.offset = glm::dot(s.normal, origin);
  s.lo = glm::vec2(std::numeric_limits<float>::max());
  s.hi = glm::vec2(std::numeric_limits<float>::lowest());
  for (glm::vec2 p : outline) {
    s.lo = glm::min(s.lo, p);
    s.hi = glm::max(s.hi, p);
  }
  // A rectangle along the axes needs no polygon test.
  bool rect = outline.size() == 4;
  for (glm::vec2 p : outline) {
    rect = rect && (std::fabs(p.x - s.lo.x) < 1e-5f || std::fabs(p.x - s.hi.x) < 1e-5f) &&
           (std::fabs(p.y - s.lo.y) < 1e-5f || std::fabs(p.y - s.hi.y) < 1e-5f);
  }
  if (!rect) s.outline = std::move(outline);
  surfaces_.push_back(std::move(s));
}

bool RoomOccluders::Crossing(const Surface& s, glm::vec3 eye, glm::vec3 to, float& t, glm::vec2& local) const {
  const glm::vec3 way = to - eye;
  const float along = glm::dot(s.normal, way);
  if (std::fabs(along) < 1e-9f) return false;
  t = (s.offset - glm::dot(s.normal, eye)) / along;
  const glm::vec3 at = eye + way * t - s.origin;
  local = {glm::dot(at, s.u), glm::dot(at, s.v)};
  return true;
}

bool RoomOccluders::Inside(const Surface& s, glm::vec2 local) const {
  if (local.x < s.lo.x || local.x > s.hi.x || local.y < s.lo.y || local.y > s.hi.y) return false;
  return s.outline.empty() || PointInPolygon(local, s.outline);
}

bool RoomOccluders::Hides(size_t index, glm::vec3 eye, glm::vec3 point) const {
  const Surface& s = surfaces_[index];
  // Both ends on one side: the way does not cross.
  const float a = glm::dot(s.normal, eye) - s.offset, b = glm::dot(s.normal, point) - s.offset;
  if ((a > 0.0f) == (b > 0.0f) || std::fabs(b) < kOnSurface) return false;
  float t;
  glm::vec2 local;
  return Crossing(s, eye, point, t, local) && t > 0.0f && t < 1.0f && Inside(s, local);
}

void RoomOccluders::Hide(size_t index, glm::vec3 eye, const float* xs, const float* ys, const float* zs,
                         std::uint32_t* mask, size_t count) const {
  const Surface& s = surfaces_[index];
  if (!s.outline.empty()) {
    for (size_t i = 0; i < count; ++i)
      if (mask[i] && Hides(index, eye, {xs[i], ys[i], zs[i]})) mask[i] = 0;
    return;
  }
  const float nx = s.normal.x, ny = s.normal.y, nz = s.normal.z, offset = s.offset;
  const float a = nx * eye.x + ny * eye.y + nz * eye.z - offset;
  // The crossing, relative to the surface's origin: (eye - origin) + t (point - eye), along u, v.
  const glm::vec3 eo = eye - s.origin;
  const float eu = glm::dot(eo, s.u), ev = glm::dot(eo, s.v);
  const float ux = s.u.x, uy = s.u.y, uz = s.u.z, vx = s.v.x, vy = s.v.y, vz = s.v.z;
  const float loU = s.lo.x, hiU = s.hi.x, loV = s.lo.y, hiV = s.hi.y;
  const bool eyeAbove = a > 0.0f;
  for (size_t i = 0; i < count; ++i) {
    const float dx = xs[i] - eye.x, dy = ys[i] - eye.y, dz = zs[i] - eye.z;
    const float b = nx * xs[i] + ny * ys[i] + nz * zs[i] - offset;
    const float gap = a - b;
    // Opposite sides, and not on the surface itself.
    const bool crosses = ((b > 0.0f) != eyeAbove) & (std::fabs(b) >= kOnSurface) & (std::fabs(gap) > 1e-9f);
    // Divided unguarded (a zero gap gives inf or NaN, which `crosses` masks out): a division
    // under a condition keeps the compiler from vectorising the loop.
    const float t = a / gap;
    const float lu = eu + t * (dx * ux + dy * uy + dz * uz);
    const float lv = ev + t * (dx * vx + dy * vy + dz * vz);
    const bool inside = (lu >= loU) & (lu <= hiU) & (lv >= loV) & (lv <= hiV);
    mask[i] = static_cast<std::uint32_t>(mask[i] & !(crosses & inside));
  }
}

bool RoomOccluders::Visible(glm::vec3 eye, glm::vec3 point, std::int32_t own) const {
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    if (static_cast<std::int32_t>(i) != own && Hides(i, eye, point)) return false;
  }
  return true;
}

float RoomOccluders::NearestScreen(const Ray& ray) const {
  float best = std::numeric_limits<float>::infinity();
  for (size_t i = planeCount_; i < surfaces_.size(); ++i) {
    const Surface& s = surfaces_[i];
    const float along = glm::dot(s.normal, ray.direction);
    if (std::fabs(along) < 1e-9f) continue;
    const float t = (s.offset - glm::dot(s.normal, ray.origin)) / along;
    if (!(t > 0.0f) || t >= best) continue;
    const glm::vec3 at = ray.origin + ray.direction * t - s.origin;
    if (Inside(s, {glm::dot(at, s.u), glm::dot(at, s.v)})) best = t;
  }
  return best;
}

RoomOccluders::Sides RoomOccluders::SidesOf(const glm::vec3* points, size_t count) const {
  return SidesOf(glm::vec3(0.0f), std::numeric_limits<float>::infinity(), points, count);
}

RoomOccluders::Sides RoomOccluders::SidesOf(glm::vec3 centre, float radius, const glm::vec3* points,
                                            size_t count) const {
  // Far more than the rounding of a distance in a room of some metres.
  constexpr float kClear = 1e-3f;
  Sides sides;
  const size_t n = std::min<size_t>(surfaces_.size(), 64);
  for (size_t i = 0; i < n; ++i) {
    const Surface& s = surfaces_[i];
    const float d = glm::dot(s.normal, centre) - s.offset;
    if (count > 0 && d - radius > kOnSurface + kClear) {
      sides.positive |= std::uint64_t{1} << i;
      continue;
    }
    if (count > 0 && d + radius < -kOnSurface - kClear) {
      sides.negative |= std::uint64_t{1} << i;
      continue;
    }
    bool positive = count > 0, negative = count > 0;
    for (size_t k = 0; k < count && (positive || negative); ++k) {
      const float d = glm::dot(s.normal, points[k]) - s.offset;
      positive = positive && d > kOnSurface;
      negative = negative && d < -kOnSurface;
    }
    if (positive) sides.positive |= std::uint64_t{1} << i;
    if (negative) sides.negative |= std::uint64_t{1} << i;
  }
  return sides;
}

std::uint64_t RoomOccluders::EyeSides(glm::vec3 eye) const {
  std::uint64_t bits = 0;
  const size_t n = std::min<size_t>(surfaces_.size(), 64);
  for (size_t i = 0; i < n; ++i)
    if (glm::dot(surfaces_[i].normal, eye) - surfaces_[i].offset > 0.0f) bits |= std::uint64_t{1} << i;
  return bits;
}

int RoomOccluders::Classify(glm::vec3 eye, std::uint64_t eyeSides, const Patch& patch,
                            std::vector<std::uint16_t>& mixed, std::span<const std::uint16_t> among) const {
  mixed.clear();
  // Surfaces whose plane has the eye and every point on the same side hide nothing of them.
  const std::uint64_t clear = (eyeSides & patch.sides.positive) | (~eyeSides & patch.sides.negative);
  for (std::uint16_t i : among) {
    if (static_cast<std::int32_t>(i) == patch.own || (i < 64 && (clear >> i) & 1u)) continue;
    const int side = PatchAgainst(surfaces_[i], eye, patch);
    if (side < 0) return -1;
    if (side == 0) mixed.push_back(i);
  }
  return mixed.empty() ? 1 : 0;
}

int RoomOccluders::Classify(glm::vec3 eye, std::uint64_t eyeSides, const Patch& patch,
                            std::vector<std::uint16_t>& mixed) const {
  return Classify(eye, eyeSides, patch, mixed, all_);
}

// Only the points beyond the surface's plane (seen from the eye) can be hidden by it. Those of a
// flat patch form a convex shape, whose corners are the patch's corners beyond the plane and the
// points where its edges cross the plane; seen from the eye it maps onto the plane as a convex
// shape spanned by where the ways to those corners cross it (a corner on the plane crosses at
// itself). Decided only with a margin far above the rounding of Hide's own sums, so that Hide
// would say the same for every point.
int RoomOccluders::PatchAgainst(const Surface& s, glm::vec3 eye, const Patch& patch) const {
  constexpr float kMargin = 1e-3f;
  const float a = glm::dot(s.normal, eye) - s.offset;
  if (!(std::fabs(a) > kMargin)) return 0;
  const glm::vec3 corners[4] = {patch.corner, patch.corner + patch.edgeU, patch.corner + patch.edgeU + patch.edgeV,
                                patch.corner + patch.edgeV};  // in order around the patch
  float b[4];
  int near = 0, deep = 0;
  for (int k = 0; k < 4; ++k) {
    b[k] = glm::dot(s.normal, corners[k]) - s.offset;
    // On the eye's side, or on the surface itself: not hidden by it.
    near += (b[k] * a > 0.0f && std::fabs(b[k]) > kMargin) || std::fabs(b[k]) < kOnSurface - kMargin;
    deep += b[k] * a < 0.0f && std::fabs(b[k]) > kOnSurface + kMargin;
  }
  if (near == 4) return 1;
  const glm::vec3 eo = eye - s.origin;
  const float eu = glm::dot(eo, s.u), ev = glm::dot(eo, s.v);
  int count = 0, left = 0, right = 0, below = 0, above = 0, inside = 0;
  auto add = [&](float lu, float lv) {
    ++count;
    left += lu < s.lo.x - kMargin;
    right += lu > s.hi.x + kMargin;
    below += lv < s.lo.y - kMargin;
    above += lv > s.hi.y + kMargin;
    inside += lu > s.lo.x + kMargin && lu < s.hi.x - kMargin && lv > s.lo.y + kMargin && lv < s.hi.y - kMargin;
  };
  for (int k = 0; k < 4; ++k) {
    const bool beyond = b[k] * a < 0.0f;
    if (beyond) {
      const glm::vec3 d = corners[k] - eye;
      const float t = a / (a - b[k]);
      add(eu + t * glm::dot(d, s.u), ev + t * glm::dot(d, s.v));
    }
    const int next = (k + 1) % 4;
    if (beyond != (b[next] * a < 0.0f)) {
      const glm::vec3 on = corners[k] + (corners[next] - corners[k]) * (b[k] / (b[k] - b[next])) - s.origin;
      add(glm::dot(on, s.u), glm::dot(on, s.v));
    }
  }
  if (count == 0) return 0;
  if (left == count || right == count || below == count || above == count) return 1;
  return deep == 4 && inside == 4 && s.outline.empty() ? -1 : 0;
}

}  // namespace sim
