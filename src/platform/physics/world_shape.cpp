/*
 * Answers ray, containment and overlap questions about spheres, boxes and capsules already placed
 * in world space. PoseThrough supplies the placement by walking up an object's parents, and
 * ComputeBounds derives the axis-aligned bounds that BoundsOverlap compares, so it has to run
 * before that test. RayHit, Contains and Overlap choose a routine by shape kind. Box tests move
 * the other operand into a box's own axes, where the box is axis-aligned and clamping or per-axis
 * comparison is enough.
 */
#include "platform/physics/world_shape.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include "platform/object/object.h"
#include "platform/object/transform.h"

namespace engine {
namespace {

constexpr float kParallel = 1e-12f;

float Dist2(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = a - b;
  return glm::dot(d, d);
}

// Projects p onto the line and clamps to the segment: with a = (0,0,0), b = (4,0,0) and p =
// (6,3,0), t is 1.5, clamped to 1, which gives b. A segment shorter than about 1e-6 returns a,
// avoiding a division by almost zero.
glm::vec3 ClosestOnSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 <= kParallel) return a;
  const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Squared distance between segments p1q1 and p2q2 (the closest pair of points, clamped to both).
float SegmentSegmentDist2(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2,
                          const glm::vec3& q2) {
  const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0, t = 0;
  if (a <= kParallel && e <= kParallel) return glm::dot(r, r);
  if (a <= kParallel) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kParallel) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      // Parallel segments have no unique closest pair, so s stays 0 and t is derived from it.
      s = denom > kParallel ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // Clamping t moves the point on the second segment to one of its ends, so s must be solved
      // again for that end; the earlier s belonged to the unclamped point.
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return Dist2(p1 + d1 * s, p2 + d2 * t);
}

// The conjugate undoes the rotation only while the quaternion has unit length.
glm::vec3 ToBoxLocal(const WorldShape& box, const glm::vec3& p) {
  return glm::conjugate(box.rotation) * (p - box.center);
}

// A point inside the box clamps to itself, so its distance is 0.
float PointBoxDist2(const WorldShape& box, const glm::vec3& p) {
  const glm::vec3 l = ToBoxLocal(box, p);
  const glm::vec3 c = glm::clamp(l, -box.halfExtents, box.halfExtents);
  return Dist2(l, c);
}

// The squared distance from a box to the points of a segment is convex along the segment, so a
// golden-section search finds its minimum.
float SegmentBoxDist2(const WorldShape& box, const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 la = ToBoxLocal(box, a), lb = ToBoxLocal(box, b);
  auto f = [&](float t) {
    const glm::vec3 p = la + (lb - la) * t;
    return Dist2(p, glm::clamp(p, -box.halfExtents, box.halfExtents));
  };
  constexpr float kInvPhi = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
  float f1 = f(x1), f2 = f(x2);
  // A pass keeps about 0.618 of the interval and reuses one of the two samples, costing one new
  // evaluation. Forty passes narrow the interval to roughly 4e-9 of the segment.
  for (int i = 0; i < 40; ++i) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kInvPhi * (hi - lo);
      f1 = f(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kInvPhi * (hi - lo);
      f2 = f(x2);
    }
  }
  // The search only approaches the ends of the segment, so a minimum lying exactly on one is
  // evaluated directly.
  return std::min({f1, f2, f(0), f(1)});
}

// Expresses B in A's axes (R for its rotation, t for the offset) and compares the centre distance
// along an axis with the two boxes' projected half-sizes, rA and rB. One axis with a gap proves
// separation; overlap is reported only when none of the fifteen has one.
bool BoxBox(const WorldShape& A, const WorldShape& B) {
  // Separating axes: three faces of each box and the nine edge cross products.
  const glm::mat3 ra = glm::mat3_cast(A.rotation), rb = glm::mat3_cast(B.rotation);
  float R[3][3], AbsR[3][3];
  constexpr float kEps = 1e-6f;  // keeps near-parallel edge axes from reporting false separation
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(ra[i], rb[j]);
      AbsR[i][j] = std::abs(R[i][j]) + kEps;
    }
  const glm::vec3 d = B.center - A.center;
  const float t[3] = {glm::dot(d, ra[0]), glm::dot(d, ra[1]), glm::dot(d, ra[2])};
  const glm::vec3& a = A.halfExtents;
  const glm::vec3& b = B.halfExtents;
  for (int i = 0; i < 3; ++i) {
    const float rA = a[i], rB = b[0] * AbsR[i][0] + b[1] * AbsR[i][1] + b[2] * AbsR[i][2];
    if (std::abs(t[i]) >= rA + rB) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float rA = a[0] * AbsR[0][j] + a[1] * AbsR[1][j] + a[2] * AbsR[2][j], rB = b[j];
    if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >= rA + rB) return false;
  }
  // The axis is A's edge i crossed with B's edge j, so the extents along those two edges drop out
  // and the other two of each box count. For parallel edges the axis has no length and both sides
  // are near 0, which is where kEps matters.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float rA = a[i1] * AbsR[i2][j] + a[i2] * AbsR[i1][j];
      const float rB = b[j1] * AbsR[i][j2] + b[j2] * AbsR[i][j1];
      if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) >= rA + rB) return false;
    }
  }
  return true;
}

// Entry distance of a ray whose origin lies outside the sphere.
std::optional<float> SphereEntry(const glm::vec3& center, float radius, const Ray& ray) {
  const glm::vec3 m = ray.origin - center;
  const float b = glm::dot(m, ray.direction);
  const float c = glm::dot(m, m) - radius * radius;
  // Positive c puts the origin outside and positive b means the ray moves away from the centre, so
  // there is nothing ahead to enter.
  if (c > 0 && b > 0) return std::nullopt;
  // The quadratic has no leading factor because the direction is normalised. From 5 units away,
  // aimed at the centre of a sphere of radius 1: b = -5, c = 24, disc = 1, and the entry is at 5 -
  // 1 = 4.
  const float disc = b * b - c;
  if (disc < 0) return std::nullopt;
  return std::max(0.0f, -b - std::sqrt(disc));
}

std::optional<ShapeHit> RaySphere(const WorldShape& s, const Ray& ray, float maxDistance) {
  if (Contains(s, ray.origin)) return std::nullopt;
  auto t = SphereEntry(s.center, s.radius, ray);
  if (!t || *t > maxDistance) return std::nullopt;
  return ShapeHit{*t, glm::normalize(ray.GetPoint(*t) - s.center)};
}

// Intersects the ray with the box's three slabs, keeping the latest entry and the earliest exit.
// With half extents of 1, origin (0,0,-5) and direction +z, x and y are parallel and inside, z
// gives 4 and 6, so the hit is at 4 with local normal -z.
std::optional<ShapeHit> RayBox(const WorldShape& s, const Ray& ray, float maxDistance) {
  const glm::quat inv = glm::conjugate(s.rotation);
  const glm::vec3 o = inv * (ray.origin - s.center);
  const glm::vec3 d = inv * ray.direction;
  float tMin = 0, tMax = maxDistance;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    const float h = s.halfExtents[i];
    if (std::abs(d[i]) < kParallel) {
      if (o[i] <= -h || o[i] >= h) return std::nullopt;
      continue;
    }
    float t1 = (-h - o[i]) / d[i], t2 = (h - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    // The equality lets a ray that starts exactly on an entry face hit at distance 0; once an axis
    // is chosen, a tie keeps it.
    if (t1 > tMin || (axis < 0 && t1 >= tMin)) {
      tMin = t1;
      axis = i;
    }
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return std::nullopt;
  }
  // No entering face ahead of the origin: it is inside (or the box is behind it).
  if (axis < 0) return std::nullopt;
  glm::vec3 n(0);
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return ShapeHit{tMin, s.rotation * n};
}

// Takes the nearest entry among the two end spheres and the cylinder between them. An entry into
// an end sphere that lies within the capsule comes after the ray has already crossed the outer
// surface, so the minimum discards it.
std::optional<ShapeHit> RayCapsule(const WorldShape& s, const Ray& ray, float maxDistance) {
  if (Contains(s, ray.origin)) return std::nullopt;
  std::optional<ShapeHit> best;
  auto consider = [&](float t, const glm::vec3& normal) {
    if (t <= maxDistance && (!best || t < best->distance)) best = ShapeHit{t, normal};
  };
  for (const glm::vec3& end : {s.a, s.b})
    if (auto t = SphereEntry(end, s.radius, ray)) consider(*t, glm::normalize(ray.GetPoint(*t) - end));
  const glm::vec3 ab = s.b - s.a;
  const float len = glm::length(ab);
  if (len > 1e-6f) {
    const glm::vec3 u = ab / len;
    const glm::vec3 m = ray.origin - s.a;
    // Removing the parts along the core reduces the cylinder to a circle in the plane across it.
    const glm::vec3 dp = ray.direction - u * glm::dot(ray.direction, u);
    const glm::vec3 mp = m - u * glm::dot(m, u);
    const float A = glm::dot(dp, dp), B = glm::dot(mp, dp), C = glm::dot(mp, mp) - s.radius * s.radius;
    const float disc = B * B - A * C;
    // With A near 0 the ray runs along the core and can enter only through an end sphere.
    if (A > kParallel && disc >= 0) {
      const float t = (-B - std::sqrt(disc)) / A;
      const float along = glm::dot(m + ray.direction * t, u);
      if (t >= 0 && along >= 0 && along <= len) consider(t, glm::normalize(mp + dp * t));
    }
  }
  return best;
}

}  // namespace

void WorldShape::ComputeBounds() {
  switch (kind) {
    case ShapeKind::Sphere:
      boundsMin = center - glm::vec3(radius);
      boundsMax = center + glm::vec3(radius);
      break;
    case ShapeKind::Box: {
      const glm::mat3 r = glm::mat3_cast(rotation);
      // Sums how far each rotated half axis reaches along the world axes. A cube with half extents
      // of 1 turned 45 degrees about y reaches about 1.414 in x and z, and 1 in y.
      const glm::vec3 e =
          glm::abs(r[0]) * halfExtents.x + glm::abs(r[1]) * halfExtents.y + glm::abs(r[2]) * halfExtents.z;
      boundsMin = center - e;
      boundsMax = center + e;
      break;
    }
    case ShapeKind::Capsule:
      boundsMin = glm::min(a, b) - glm::vec3(radius);
      boundsMax = glm::max(a, b) + glm::vec3(radius);
      break;
  }
}

// Applies scale, then rotation, then translation at each level, from the object up to its root.
// Without rotations, point (1,0,0) under scale 2 at x = 5 becomes x = 7, and a parent of scale 3
// at x = 10 carries it to 31. Parent rotations multiply from the left because they act last.
WorldPose PoseThrough(const Transform& t, const glm::vec3& localPoint, bool rotation) {
  WorldPose w;
  w.point = localPoint;
  for (const Transform* x = &t; x;) {
    w.point = x->LocalPosition() + x->LocalRotation() * (x->LocalScale() * w.point);
    if (rotation) w.rotation = x->LocalRotation() * w.rotation;
    w.scale = x->LocalScale() * w.scale;
    Object* parent = x->Parent().Get();
    x = parent ? &parent->GetTransform() : nullptr;
  }
  return w;
}

std::optional<ShapeHit> RayHit(const WorldShape& s, const Ray& ray, float maxDistance) {
  switch (s.kind) {
    case ShapeKind::Sphere:
      return RaySphere(s, ray, maxDistance);
    case ShapeKind::Box:
      return RayBox(s, ray, maxDistance);
    case ShapeKind::Capsule:
      return RayCapsule(s, ray, maxDistance);
  }
  return std::nullopt;
}

// Comparisons are strict, so a point on the surface is outside, and a shape of zero radius or zero
// extent contains nothing.
bool Contains(const WorldShape& s, const glm::vec3& p) {
  switch (s.kind) {
    case ShapeKind::Sphere:
      return Dist2(p, s.center) < s.radius * s.radius;
    case ShapeKind::Box: {
      const glm::vec3 l = glm::abs(ToBoxLocal(s, p));
      return l.x < s.halfExtents.x && l.y < s.halfExtents.y && l.z < s.halfExtents.z;
    }
    case ShapeKind::Capsule:
      return Dist2(p, ClosestOnSegment(p, s.a, s.b)) < s.radius * s.radius;
  }
  return false;
}

bool BoundsOverlap(const WorldShape& x, const WorldShape& y) {
  return x.boundsMin.x < y.boundsMax.x && y.boundsMin.x < x.boundsMax.x && x.boundsMin.y < y.boundsMax.y &&
         y.boundsMin.y < x.boundsMax.y && x.boundsMin.z < y.boundsMax.z && y.boundsMin.z < x.boundsMax.z;
}

// Swapping the arguments into enum order leaves six combinations to handle. The cases below rely
// on Sphere, Box, Capsule being declared in that order, so reordering ShapeKind would send pairs
// to the wrong test.
bool Overlap(const WorldShape& x, const WorldShape& y) {
  if (static_cast<int>(x.kind) > static_cast<int>(y.kind)) return Overlap(y, x);
  auto under = [](float d2, float r) { return d2 < r * r; };
  switch (x.kind) {
    case ShapeKind::Sphere:
      switch (y.kind) {
        case ShapeKind::Sphere:
          return under(Dist2(x.center, y.center), x.radius + y.radius);
        case ShapeKind::Box:
          return under(PointBoxDist2(y, x.center), x.radius);
        case ShapeKind::Capsule:
          return under(Dist2(x.center, ClosestOnSegment(x.center, y.a, y.b)), x.radius + y.radius);
      }
      break;
    case ShapeKind::Box:
      if (y.kind == ShapeKind::Box) return BoxBox(x, y);
      return under(SegmentBoxDist2(x, y.a, y.b), y.radius);
    case ShapeKind::Capsule:
      return under(SegmentSegmentDist2(x.a, x.b, y.a, y.b), x.radius + y.radius);
  }
  return false;
}

}  // namespace engine
