#include "sim/ar/plane_tracker.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim {

using engine::ar::PlaneHit;
using engine::ar::PlaneId;
using engine::ar::TrackedPlane;

namespace {
constexpr double kTimeSlack = 1e-6;
// Where on the screen the service looks for surfaces: a 3 x 3 grid of the view.
constexpr float kSamples[3] = {1.0f / 6.0f, 0.5f, 5.0f / 6.0f};
}  // namespace

PlaneTracker::PlaneTracker(const Room& room, const ArSimConfig& config)
    : initialFraction_(std::clamp(config.planeInitialFraction, 0.05f, 1.0f)),
      growSeconds_(config.planeGrowSeconds),
      viewDistance_(config.planeViewDistance) {
  for (const RoomPlane& rp : room.planes) {
    Entry e;
    e.roomId = rp.id;
    e.height = rp.height;
    e.rotation = EulerDegrees({0.0f, rp.yawDegrees, 0.0f});
    e.inverse = glm::inverse(e.rotation);
    // The estimate is centred on the outline's bounding rectangle in the plane's own axes.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    std::vector<glm::vec2> turned;
    for (glm::vec2 p : rp.polygon) {
      const glm::vec3 l = e.inverse * glm::vec3(p.x, 0.0f, p.y);
      turned.emplace_back(l.x, l.z);
      lo = glm::min(lo, turned.back());
      hi = glm::max(hi, turned.back());
    }
    const glm::vec2 mid = (lo + hi) * 0.5f;
    e.halfSize = (hi - lo) * 0.5f;
    e.centre = e.rotation * glm::vec3(mid.x, 0.0f, mid.y) + glm::vec3(0.0f, rp.height, 0.0f);
    for (glm::vec2 t : turned) e.outline.push_back(t - mid);
    e.detectAfter = rp.detectSeconds.value_or(static_cast<float>(config.planeDetectSeconds));
    planes_.push_back(std::move(e));
  }
}

glm::vec2 PlaneTracker::Local(const Entry& e, glm::vec3 world) const {
  const glm::vec3 l = e.inverse * (world - e.centre);
  return {l.x, l.z};
}

bool PlaneTracker::InOutline(const Entry& e, glm::vec2 local) const {
  return std::fabs(local.x) <= e.halfSize.x && std::fabs(local.y) <= e.halfSize.y && PointInPolygon(local, e.outline);
}

void PlaneTracker::SetFraction(Entry& e, float fraction) {
  if (fraction == e.fraction && !e.estimate.empty()) return;
  e.fraction = fraction;
  e.estimate.resize(e.outline.size());
  for (size_t i = 0; i < e.outline.size(); ++i) e.estimate[i] = e.outline[i] * fraction;
}

void PlaneTracker::Update(const SimCamera& camera, double dt, bool finding) {
  if (!finding || planes_.empty()) return;
  // A plane is in view when it is the nearest surface along one of the sample rays, or when its
  // centre is in the frustum and the camera is above it.
  seen_.assign(planes_.size(), 0);
  auto mark = [&](size_t i) { seen_[i] = 1; };
  // The rays of SimCamera::ViewportRay, with the view's tangents worked out once.
  const float ty = std::tan(glm::radians(camera.verticalFovDegrees) * 0.5f);
  const float tx = ty * camera.Aspect();
  const glm::mat3 turn = glm::mat3_cast(camera.pose.rotation);
  for (float sy : kSamples) {
    for (float sx : kSamples) {
      const Ray ray{camera.pose.position, glm::normalize(turn * glm::vec3((sx * 2.0f - 1.0f) * tx, (sy * 2.0f - 1.0f) * ty, 1.0f))};
      float best = viewDistance_;
      size_t bestIndex = planes_.size();
      for (size_t i = 0; i < planes_.size(); ++i) {
        const Entry& e = planes_[i];
        const float t = RayDownToHeight(ray, e.height);
        if (t < 0.0f || t > best) continue;
        if (InOutline(e, Local(e, ray.origin + ray.direction * t))) {
          best = t;
          bestIndex = i;
        }
      }
      if (bestIndex < planes_.size()) mark(bestIndex);
    }
  }
  const Frustum frustum = camera.MakeFrustum(0.01f, viewDistance_);
  for (size_t i = 0; i < planes_.size(); ++i) {
    const Entry& e = planes_[i];
    if (camera.pose.position.y > e.height && frustum.Contains(e.centre)) mark(i);
  }

  for (size_t i = 0; i < planes_.size(); ++i) {
    if (!seen_[i]) continue;
    Entry& e = planes_[i];
    if (!e.id) {
      e.seenSeconds += dt;
      if (e.seenSeconds + kTimeSlack >= e.detectAfter) {
        e.id = PlaneId{nextId_++};
        e.grownSeconds = 0.0;
        e.estimate.clear();
        SetFraction(e, initialFraction_);
      }
    } else if (e.fraction < 1.0f) {
      e.grownSeconds += dt;
      const double t = growSeconds_ > 0.0 ? std::min(1.0, e.grownSeconds / growSeconds_) : 1.0;
      SetFraction(e, t + kTimeSlack >= 1.0 ? 1.0f : initialFraction_ + (1.0f - initialFraction_) * static_cast<float>(t));
    }
  }
}

void PlaneTracker::Forget() {
  for (Entry& e : planes_) {
    e.seenSeconds = 0.0;
    e.grownSeconds = 0.0;
    e.id = PlaneId{};
    e.fraction = 0.0f;
    e.estimate.clear();
  }
}

std::optional<PlaneHit> PlaneTracker::HitPolygon(const Ray& ray) const {
  std::optional<PlaneHit> best;
  for (const Entry& e : planes_) {
    if (!e.id) continue;
    const float t = RayDownToHeight(ray, e.height);
    if (t < 0.0f || (best && t >= best->distance)) continue;
    const glm::vec3 p = ray.origin + ray.direction * t;
    const glm::vec2 l = Local(e, p);
    if (std::fabs(l.x) > e.halfSize.x * e.fraction || std::fabs(l.y) > e.halfSize.y * e.fraction) continue;
    if (!PointInPolygon(l, e.estimate)) continue;
    best = PlaneHit{{p, e.rotation}, t, e.id};
  }
  return best;
}

void PlaneTracker::HitExtent(const Ray& ray, std::vector<PlaneHit>& out) const {
  const size_t first = out.size();
  for (const Entry& e : planes_) {
    if (!e.id) continue;
    const float t = RayDownToHeight(ray, e.height);
    if (t < 0.0f) continue;
    const glm::vec3 p = ray.origin + ray.direction * t;
    const glm::vec2 l = Local(e, p);
    if (std::fabs(l.x) <= e.halfSize.x * e.fraction && std::fabs(l.y) <= e.halfSize.y * e.fraction) {
      out.push_back(PlaneHit{{p, e.rotation}, t, e.id});
    }
  }
  std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                   [](const PlaneHit& a, const PlaneHit& b) { return a.distance < b.distance; });
}

TrackedPlane PlaneTracker::Describe(const Entry& e) const {
  TrackedPlane plane;
  plane.id = e.id;
  plane.centerPose = {e.centre, e.rotation};
  plane.polygon = e.estimate;
  plane.extentX = 2.0f * e.halfSize.x * e.fraction;
  plane.extentZ = 2.0f * e.halfSize.y * e.fraction;
  return plane;
}

std::optional<TrackedPlane> PlaneTracker::Plane(PlaneId id) const {
  if (!id) return std::nullopt;
  for (const Entry& e : planes_) {
    if (e.id == id) return Describe(e);
  }
  return std::nullopt;
}

std::optional<TrackedPlane> PlaneTracker::PlaneOf(std::string_view roomPlaneId) const {
  for (const Entry& e : planes_) {
    if (e.roomId == roomPlaneId && e.id) return Describe(e);
  }
  return std::nullopt;
}

size_t PlaneTracker::FoundCount() const {
  return static_cast<size_t>(std::count_if(planes_.begin(), planes_.end(), [](const Entry& e) { return bool(e.id); }));
}

}  // namespace sim
