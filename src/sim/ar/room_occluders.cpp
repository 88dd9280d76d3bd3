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

int RoomOccluders::Classify(glm::vec3 eye, glm::vec3 centre, float radius, std::int32_t own,
                            std::vector<std::uint16_t>& mixed) const {
  mixed.clear();
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    if (static_cast<std::int32_t>(i) == own) continue;
    const Surface& s = surfaces_[i];
    const float a = glm::dot(s.normal, eye) - s.offset, c = glm::dot(s.normal, centre) - s.offset;
    // The whole sphere on the eye's side: nothing of it can be behind this surface.
    if (a > 0.0f ? c > radius - kOnSurface : c < -radius + kOnSurface) continue;
    float t;
    glm::vec2 local;
    if (!Crossing(s, eye, centre, t, local)) continue;
    const float distance = glm::length(centre - eye);
    if (!(distance > 1e-6f)) continue;
    // How far the crossings of the ways to the sphere's points spread around the centre's.
    const float slant = std::max(0.1f, std::fabs(glm::dot(s.normal, (centre - eye) / distance)));
    const float spread = 1.5f * radius * std::clamp(t, 0.0f, 1.0f) / slant + 1e-4f;
    const bool far = local.x < s.lo.x - spread || local.x > s.hi.x + spread || local.y < s.lo.y - spread ||
                     local.y > s.hi.y + spread;
    if (far) continue;
    const bool deep = s.outline.empty() && c * a < 0.0f && std::fabs(c) > radius && t > 0.0f && t < 1.0f &&
                      local.x > s.lo.x + spread && local.x < s.hi.x - spread && local.y > s.lo.y + spread &&
                      local.y < s.hi.y - spread;
    if (deep) return -1;
    mixed.push_back(static_cast<std::uint16_t>(i));
  }
  return mixed.empty() ? 1 : 0;
}

}  // namespace sim
