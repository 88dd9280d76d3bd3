/*
 * Turns what a simulated camera sees of a room's horizontal surfaces into tracked planes, and
 * answers ray hits against them. Update casts sample rays, collects the seen spots per surface,
 * lets them widen a patch or count toward a new one, then grows and merges patches. Refine
 * separately shrinks each live patch's height and yaw error. Rectangles are kept relative to the
 * true surface and the errors enter through FrameOf, so growth and refinement do not disturb each
 * other. Absorbed patches stay in the list with a link to their absorber, so old ids still resolve
 * until Forget.
 */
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
using engine::ar::Pose;
using engine::ar::TrackedPlane;

namespace {
// Summed frame times can fall just short of the target: ten steps of 0.1 add up to
// 0.9999999999999999, which would cost one more frame before a one-second detection.
constexpr double kTimeSlack = 1e-6;
// Where on the screen the service looks for surfaces: a 3 x 3 grid of the view.
constexpr float kSamples[3] = {1.0f / 6.0f, 0.5f, 5.0f / 6.0f};
// A wall or picture nearer than the plane by more than this hides the plane from a ray; a picture
// lying on a table does not hide the table.
constexpr float kScreenSlack = 0.02f;
// Patches closer than this touch.
constexpr float kTouch = 0.01f;

// SplitMix64 over the seed and a plane id: each plane's first errors, the same on every platform.
float Draw(std::uint64_t seed, std::uint32_t id, std::uint32_t which) {
  // The id sits above the low eight bits, so values of which below 256 give inputs that no other
  // id shares under the same seed.
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + (static_cast<std::uint64_t>(id) << 8) + which + 1;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The 24 bits left fit a float exactly, so the result stays below 1.
  return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

// Between half and all of `size`, either way.
float Error(std::uint64_t seed, std::uint32_t id, std::uint32_t which, float size) {
  // With size 0.02 the magnitude lies between 0.01 and 0.02. The sign comes from a separate draw,
  // 16 further on, so it does not depend on the magnitude.
  const float magnitude = size * (0.5f + 0.5f * Draw(seed, id, which));
  return Draw(seed, id, which + 16) < 0.5f ? -magnitude : magnitude;
}

float DistanceToRect(glm::vec2 p, glm::vec2 lo, glm::vec2 hi) {
  // On each axis at most one difference is positive, and inside the rectangle neither is, which
  // gives 0. For p (3, 1) and a rectangle from (0, 0) to (2, 2) the result is 1.
  const glm::vec2 d = glm::max(glm::max(lo - p, p - hi), glm::vec2(0.0f));
  return glm::length(d);
}

// One step of a refinement toward zero: a share of the error by the time constant, at most `step`.
float Toward(float error, double dt, double seconds, float step) {
  if (error == 0.0f) return 0.0f;
  // The exponential makes two half steps equal one whole step, as long as the limit below does not
  // act. Without a time constant the whole error is due at once, still limited by step.
  const float share = seconds > 0.0 ? static_cast<float>(1.0 - std::exp(-dt / seconds)) : 1.0f;
  // Error 0.02, dt 0.1, seconds 1 and step 0.001: the share asks for about 0.0019, the limit
  // allows 0.001, and 0.019 is left.
  const float move = std::clamp(error * share, -step, step);
  const float next = error - move;
  // An exponential approach never quite arrives, so a tiny rest is dropped to let the pose settle.
  return std::fabs(next) < 1e-5f ? 0.0f : next;
}

}  // namespace

// The occluders are kept by reference and must outlive the tracker.
PlaneTracker::PlaneTracker(const Room& room, const ArSimConfig& config, const RoomOccluders& occluders)
    : occluders_(occluders),
      seed_(config.seed),
      margin_(std::max(0.0f, config.planeSeenMargin)),
      growSpeed_(config.planeGrowSpeed),
      joinDistance_(std::max(0.0f, config.planeJoinDistance)),
      heightError_(std::max(0.0f, config.planeHeightError)),
      yawError_(glm::radians(std::max(0.0f, config.planeYawErrorDegrees))),
      refineStep_(std::max(0.0f, config.planeRefineStep)),
      refineSeconds_(config.planeRefineSeconds),
      viewDistance_(config.planeViewDistance) {
  for (size_t i = 0; i < room.planes.size(); ++i) {
    const RoomPlane& rp = room.planes[i];
    Surface s;
    s.roomId = rp.id;
    s.height = rp.height;
    // The room's index doubles as the occluder index, so the occluders must number the room's
    // planes in this same order.
    s.occluder = static_cast<std::int32_t>(i);
    s.rotation = EulerDegrees({0.0f, rp.yawDegrees, 0.0f});
    s.inverse = glm::inverse(s.rotation);
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    std::vector<glm::vec2> turned;
    for (glm::vec2 p : rp.polygon) {
      // The outline is turned into the plane's own axes first, so that the bounding rectangle
      // follows the plane's yaw.
      const glm::vec3 l = s.inverse * glm::vec3(p.x, 0.0f, p.y);
      turned.emplace_back(l.x, l.z);
      lo = glm::min(lo, turned.back());
      hi = glm::max(hi, turned.back());
    }
    const glm::vec2 mid = (lo + hi) * 0.5f;
    s.halfSize = (hi - lo) * 0.5f;
    s.centre = s.rotation * glm::vec3(mid.x, 0.0f, mid.y) + glm::vec3(0.0f, rp.height, 0.0f);
    // Recentred, the outline spans -halfSize to +halfSize: x from 1 to 4 gives mid 2.5 and becomes
    // -1.5 to 1.5. The clamps in Spot and AddPatch rely on this symmetry.
    for (glm::vec2 t : turned) s.outline.push_back(t - mid);
    s.detectAfter = rp.detectSeconds.value_or(static_cast<float>(config.planeDetectSeconds));
    surfaces_.push_back(std::move(s));
  }
  spots_.resize(surfaces_.size());
}

glm::vec2 PlaneTracker::Local(const Surface& s, glm::vec3 world) const {
  const glm::vec3 l = s.inverse * (world - s.centre);
  return {l.x, l.z};
}

Pose PlaneTracker::FrameOf(const Patch& p) const {
  const Surface& s = surfaces_[p.surface];
  // The yaw error is applied first, about the surface's centre rather than the patch's, so a
  // growing rectangle does not move the frame.
  return {s.centre + glm::vec3(0.0f, p.heightError, 0.0f),
          s.rotation * glm::angleAxis(p.yawError, glm::vec3(0.0f, 1.0f, 0.0f))};
}

// For a plane hit at 2.00 m, a screen at 1.99 m does not hide it but one at 1.95 m does.
bool PlaneTracker::Blocked(const Ray& ray, float t) const { return occluders_.NearestScreen(ray) < t - kScreenSlack; }

void PlaneTracker::Update(const SimCamera& camera, double dt) {
  events_.clear();
  if (surfaces_.empty()) return;
  for (auto& list : spots_) list.clear();
  // A surface is in view where it is the nearest along one of the sample rays, not behind a wall
  // or a picture, or when its centre is in the frustum, in sight and the camera is above it.
  const float ty = std::tan(glm::radians(camera.verticalFovDegrees) * 0.5f);
  const float tx = ty * camera.Aspect();
  const glm::mat3 turn = glm::mat3_cast(camera.pose.rotation);
  for (float sy : kSamples) {
    for (float sx : kSamples) {
      // With a 90 degree view and aspect 0.5, the sample (5/6, 5/6) gives (0.333, 0.667, 1) before
      // turning. Normalising makes t a distance that can be compared with the view distance.
      const Ray ray{camera.pose.position, glm::normalize(turn * glm::vec3((sx * 2.0f - 1.0f) * tx, (sy * 2.0f - 1.0f) * ty, 1.0f))};
      float best = viewDistance_;
      size_t bestIndex = surfaces_.size();
      glm::vec2 bestLocal{0.0f};
      for (size_t i = 0; i < surfaces_.size(); ++i) {
        const Surface& s = surfaces_[i];
        const float t = RayDownToHeight(ray, s.height);
        if (t < 0.0f || t > best) continue;
        const glm::vec2 l = Local(s, ray.origin + ray.direction * t);
        // The rectangle test rejects most misses cheaply before the polygon is walked.
        if (std::fabs(l.x) <= s.halfSize.x && std::fabs(l.y) <= s.halfSize.y && PointInPolygon(l, s.outline)) {
          best = t;
          bestIndex = i;
          bestLocal = l;
        }
      }
      // One screen test per ray is enough: whatever hides the nearest surface also hides those
      // behind it.
      if (bestIndex < surfaces_.size() && !Blocked(ray, best)) spots_[bestIndex].push_back(bestLocal);
    }
  }
  const Frustum frustum = camera.MakeFrustum(0.01f, viewDistance_);
  for (size_t i = 0; i < surfaces_.size(); ++i) {
    const Surface& s = surfaces_[i];
    // This catches a small surface that slips between the nine rays. The spot added is the local
    // origin, which is the surface's centre.
    if (camera.pose.position.y > s.height && frustum.Contains(s.centre) &&
        occluders_.Visible(camera.pose.position, s.centre, s.occluder))
      spots_[i].push_back({0.0f, 0.0f});
  }

  for (size_t i = 0; i < surfaces_.size(); ++i) {
    if (spots_[i].empty()) continue;
    Surface& s = surfaces_[i];
    // Merging always leaves the absorbing patch live, so once this is true for a surface it stays
    // true until Forget.
    const bool found = std::any_of(patches_.begin(), patches_.end(),
                                   [&](const Patch& p) { return p.surface == i && !p.subsumedBy; });
    bool candidateSeen = false;
    for (glm::vec2 spot : spots_[i]) {
      if (found) Spot(i, spot, candidateSeen);
      else {
        candidateSeen = true;
        // The old bounds are stale unless candidate is set, so the first spot replaces them
        // instead of widening them.
        s.candidateLo = s.candidate ? glm::min(s.candidateLo, spot) : spot;
        s.candidateHi = s.candidate ? glm::max(s.candidateHi, spot) : spot;
        s.candidate = true;
      }
    }
    if (!candidateSeen) continue;
    // Time counts once per frame however many spots were seen, and it is kept while the surface is
    // out of view.
    double& seen = found ? s.candidateSeconds : s.seenSeconds;
    seen += dt;
    const double needed = s.detectAfter;
    if (seen + kTimeSlack >= needed) {
      AddPatch(i, s.candidateLo - margin_, s.candidateHi + margin_);
      s.candidate = false;
      s.candidateSeconds = 0.0;
    }
  }

  // Estimates grow toward what has been seen.
  const float grow = growSpeed_ > 0.0f ? growSpeed_ * static_cast<float>(dt) : std::numeric_limits<float>::max();
  for (Patch& p : patches_) {
    // Exact comparison works because the clamps below land on the target itself.
    if (p.subsumedBy || (p.lo == p.targetLo && p.hi == p.targetHi)) continue;
    // At speed 0.5 and dt 0.1 each side moves at most 0.05 a frame and stops at its target.
    p.lo = glm::max(p.targetLo, p.lo - grow);
    p.hi = glm::min(p.targetHi, p.hi + grow);
    Clip(p);
  }
  // Merging comes after growth, so patches that have just grown into each other join in the same
  // frame.
  Merge();
}

// A spot joins the nearest patch of its surface within reach, or counts toward another patch.
void PlaneTracker::Spot(size_t surface, glm::vec2 local, bool& candidateSeen) {
  Surface& s = surfaces_[surface];
  Patch* nearest = nullptr;
  float best = joinDistance_;
  for (Patch& p : patches_) {
    if (p.surface != surface || p.subsumedBy) continue;
    // Distance is measured to the target, not the grown rectangle, so a spot already accounted for
    // does not start another patch while growth lags behind.
    const float d = DistanceToRect(local, p.targetLo, p.targetHi);
    if (d <= best) {
      best = d;
      nearest = &p;
    }
  }
  if (nearest) {
    // The clamp keeps the margin from reaching past the surface: with half size 1, a spot at 0.9
    // and margin 0.2 stop at 1.0, not 1.1.
    nearest->targetLo = glm::max(glm::min(nearest->targetLo, local - margin_), -s.halfSize);
    nearest->targetHi = glm::min(glm::max(nearest->targetHi, local + margin_), s.halfSize);
    return;
  }
  candidateSeen = true;
  s.candidateLo = s.candidate ? glm::min(s.candidateLo, local) : local;
  s.candidateHi = s.candidate ? glm::max(s.candidateHi, local) : local;
  s.candidate = true;
}

void PlaneTracker::AddPatch(size_t surface, glm::vec2 lo, glm::vec2 hi) {
  const Surface& s = surfaces_[surface];
  Patch p;
  // Ids only rise and patches are appended, which keeps the list sorted for the binary search in
  // Find.
  p.id = PlaneId{nextId_++};
  p.surface = surface;
  // A new patch starts at its full target, so growth begins with later spots.
  p.targetLo = p.lo = glm::max(lo, -s.halfSize);
  p.targetHi = p.hi = glm::min(hi, s.halfSize);
  p.heightError = Error(seed_, p.id.value, 0, heightError_);
  p.yawError = Error(seed_, p.id.value, 1, yawError_);
  Clip(p);
  patches_.push_back(std::move(p));
  events_.push_back({PlaneEvent::Kind::Found, s.roomId, patches_.back().id, {}});
}

void PlaneTracker::Merge() {
  for (size_t a = 0; a < patches_.size(); ++a) {
    Patch& older = patches_[a];
    if (older.subsumedBy) continue;
    for (size_t b = a + 1; b < patches_.size(); ++b) {
      Patch& younger = patches_[b];
      if (younger.subsumedBy || younger.surface != older.surface) continue;
      // The rectangles must overlap or nearly meet on both axes: edges at 1.000 and 1.008 touch,
      // 1.000 and 1.020 do not.
      const bool touch = older.lo.x <= younger.hi.x + kTouch && younger.lo.x <= older.hi.x + kTouch &&
                         older.lo.y <= younger.hi.y + kTouch && younger.lo.y <= older.hi.y + kTouch;
      if (!touch) continue;
      // Both rectangles are relative to the same surface centre, so they can be united directly.
      // The older patch keeps its id and pose errors, and thus its frame.
      older.lo = glm::min(older.lo, younger.lo);
      older.hi = glm::max(older.hi, younger.hi);
      older.targetLo = glm::min(older.targetLo, younger.targetLo);
      older.targetHi = glm::max(older.targetHi, younger.targetHi);
      younger.subsumedBy = older.id;
      Clip(older);
      events_.push_back({PlaneEvent::Kind::Merged, surfaces_[older.surface].roomId, younger.id, older.id});
    }
  }
}

void PlaneTracker::Refine(double dt) {
  constexpr float kYawStep = 0.0005f;  // radians a frame: under 1.5 mm at 3 m from the centre
  for (Patch& p : patches_) {
    if (p.subsumedBy) continue;
    p.heightError = Toward(p.heightError, dt, refineSeconds_, refineStep_);
    p.yawError = Toward(p.yawError, dt, refineSeconds_, kYawStep);
  }
}

// Sutherland-Hodgman against the four sides of the estimate rectangle.
void PlaneTracker::Clip(Patch& p) {
  const Surface& s = surfaces_[p.surface];
  // Clipping restarts from the whole outline, because a grown rectangle needs parts that an
  // earlier clip cut away.
  std::vector<glm::vec2> poly = s.outline, next;
  auto side = [&](int axis, float bound, bool keepBelow) {
    next.clear();
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
      const glm::vec2 a = poly[i], b = poly[(i + 1) % n];
      const bool inA = keepBelow ? a[axis] <= bound : a[axis] >= bound;
      const bool inB = keepBelow ? b[axis] <= bound : b[axis] >= bound;
      if (inA) next.push_back(a);
      if (inA != inB) {
        // One end is inside and the other outside, so the two coordinates differ and the divisor
        // is not zero. From -1 to 3 with bound 1, t is 0.5.
        const float t = (bound - a[axis]) / (b[axis] - a[axis]);
        next.push_back(a + (b - a) * t);
      }
    }
    poly.swap(next);
  };
  side(0, p.lo.x, false);
  side(0, p.hi.x, true);
  side(1, p.lo.y, false);
  side(1, p.hi.y, true);
  const glm::vec2 mid = (p.lo + p.hi) * 0.5f;
  // The points become relative to the rectangle's middle, the same origin Describe gives as the
  // centre pose.
  for (glm::vec2& q : poly) q -= mid;
  p.estimate = std::move(poly);
}

// The id counter is not reset, so an id from before stays unknown instead of naming a new plane.
void PlaneTracker::Forget() {
  patches_.clear();
  events_.clear();
  for (Surface& s : surfaces_) {
    s.seenSeconds = s.candidateSeconds = 0.0;
    s.candidate = false;
  }
}

bool PlaneTracker::HitPatch(const Patch& p, const Ray& ray, float& t, glm::vec2& local) const {
  const Pose frame = FrameOf(p);
  t = RayDownToHeight(ray, frame.position.y);
  if (t < 0.0f) return false;
  const glm::vec3 l = glm::inverse(frame.rotation) * (ray.origin + ray.direction * t - frame.position);
  local = {l.x, l.z};
  // The rectangle is relative to the surface's centre, so it need not be symmetric about the
  // frame's origin.
  return local.x >= p.lo.x && local.x <= p.hi.x && local.y >= p.lo.y && local.y <= p.hi.y;
}

std::optional<PlaneHit> PlaneTracker::HitPolygon(const Ray& ray) const {
  std::optional<PlaneHit> best;
  for (const Patch& p : patches_) {
    if (p.subsumedBy) continue;
    float t;
    glm::vec2 local;
    if (!HitPatch(p, ray, t, local) || (best && t >= best->distance)) continue;
    // The outline is used rather than the estimate because local is relative to the surface's
    // centre. Together with the rectangle test in HitPatch it covers the same area.
    if (!PointInPolygon(local, surfaces_[p.surface].outline)) continue;
    best = PlaneHit{{ray.origin + ray.direction * t, FrameOf(p).rotation}, t, p.id};
  }
  if (best && Blocked(ray, best->distance)) return std::nullopt;
  return best;
}

void PlaneTracker::HitExtent(const Ray& ray, std::vector<PlaneHit>& out) const {
  // Hits already in out keep their places; only the new ones are sorted, and equal distances stay
  // oldest first.
  const size_t first = out.size();
  for (const Patch& p : patches_) {
    if (p.subsumedBy) continue;
    float t;
    glm::vec2 local;
    if (HitPatch(p, ray, t, local) && !Blocked(ray, t))
      out.push_back(PlaneHit{{ray.origin + ray.direction * t, FrameOf(p).rotation}, t, p.id});
  }
  std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                   [](const PlaneHit& a, const PlaneHit& b) { return a.distance < b.distance; });
}

const PlaneTracker::Patch* PlaneTracker::Find(PlaneId id) const {
  if (!id) return nullptr;
  // The search needs ascending ids. The pointer returned holds only until the patch list changes.
  auto it = std::lower_bound(patches_.begin(), patches_.end(), id.value,
                             [](const Patch& p, std::uint32_t v) { return p.id.value < v; });
  return it != patches_.end() && it->id == id ? &*it : nullptr;
}

TrackedPlane PlaneTracker::Describe(const Patch& p) const {
  const Pose frame = FrameOf(p);
  const glm::vec2 mid = (p.lo + p.hi) * 0.5f;
  TrackedPlane plane;
  plane.id = p.id;
  // Unlike FrameOf, this centre shifts as the patch grows: x from -1 to 0 puts it at -0.5 with an
  // extent of 1.
  plane.centerPose = {frame.position + frame.rotation * glm::vec3(mid.x, 0.0f, mid.y), frame.rotation};
  plane.polygon = p.estimate;
  plane.extentX = p.hi.x - p.lo.x;
  plane.extentZ = p.hi.y - p.lo.y;
  plane.subsumedBy = p.subsumedBy;
  return plane;
}

std::optional<TrackedPlane> PlaneTracker::Plane(PlaneId id) const {
  const Patch* p = Find(id);
  if (!p) return std::nullopt;
  return Describe(*p);
}

PlaneId PlaneTracker::Live(PlaneId id) const {
  // Absorbers can be absorbed in turn: if 2 absorbed 3 and 1 later absorbed 2, id 3 leads to 1.
  // Each link goes to a lower id, so the walk ends.
  const Patch* p = Find(id);
  while (p && p->subsumedBy) p = Find(p->subsumedBy);
  return p ? p->id : PlaneId{};
}

std::optional<Pose> PlaneTracker::Frame(PlaneId id) const {
  // An absorbed id gets its absorber's frame, whose height and yaw errors are its own, so the pose
  // can differ from the one before the merge.
  const Patch* p = Find(Live(id));
  if (!p) return std::nullopt;
  return FrameOf(*p);
}

std::optional<TrackedPlane> PlaneTracker::PlaneOf(std::string_view roomPlaneId) const {
  for (const Patch& p : patches_) {
    if (!p.subsumedBy && surfaces_[p.surface].roomId == roomPlaneId) return Describe(p);
  }
  return std::nullopt;
}

size_t PlaneTracker::FoundCount() const {
  return static_cast<size_t>(std::count_if(patches_.begin(), patches_.end(), [](const Patch& p) { return !p.subsumedBy; }));
}

}  // namespace sim
