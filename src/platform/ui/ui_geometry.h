#pragma once
// 2D geometry of UI rectangles in screen pixels (origin bottom left, y up, like touches).
#include <array>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <optional>

namespace engine {

// Maps a rectangle's local frame (origin at its pivot, in UI units) to screen pixels.
struct UiAffine {
  glm::vec2 origin{0};
  glm::vec2 x{1, 0};  // screen image of the local unit x axis
  glm::vec2 y{0, 1};

  glm::vec2 Apply(glm::vec2 p) const { return origin + x * p.x + y * p.y; }
  // This frame followed by a frame given in it.
  UiAffine Then(const UiAffine& local) const {
    return {Apply(local.origin), x * local.x.x + y * local.x.y, x * local.y.x + y * local.y.y};
  }
  // The local point at a screen point; none when the frame is degenerate (a zero scale).
  std::optional<glm::vec2> Inverse(glm::vec2 screen) const;
};

// Exactly the identity (as objects are made), compared bit for bit; anything else, -0 included,
// takes the general path, which gives the same result.
inline bool IsIdentity(const glm::quat& q) {
  static const glm::quat kIdentity(1, 0, 0, 0);
  return std::memcmp(&q, &kIdentity, sizeof q) == 0;
}

// Where a child's anchor lies in its parent's frame (origin at the parent's pivot).
inline glm::vec2 AnchorPoint(glm::vec2 parentSize, glm::vec2 parentPivot, glm::vec2 anchor) {
  return (anchor - parentPivot) * parentSize;
}

// The frame of a child rect in its parent's frame: the child's pivot sits at its anchor point of the
// parent plus the anchored position; scale and z rotation turn about the pivot.
// (Inline: the hit test composes one per element.)
inline UiAffine ChildFrame(glm::vec2 parentSize, glm::vec2 parentPivot, glm::vec2 anchor, glm::vec2 anchoredPosition,
                           const glm::quat& rotation, glm::vec2 scale) {
  UiAffine f;
  f.origin = AnchorPoint(parentSize, parentPivot, anchor) + anchoredPosition;
  if (IsIdentity(rotation)) {
    f.x = {scale.x, 0};
    f.y = {0, scale.y};
  } else {
    // Seen from the screen: a tilt about x or y shortens the axes, as a projection would.
    f.x = glm::vec2(rotation * glm::vec3(1, 0, 0)) * scale.x;
    f.y = glm::vec2(rotation * glm::vec3(0, 1, 0)) * scale.y;
  }
  return f;
}

// The point of a parent's frame in the frame of a child placed as ChildFrame places it; none when
// the child is scaled to nothing (then it and everything below it cover no area).
inline std::optional<glm::vec2> PointInChild(glm::vec2 point, glm::vec2 parentSize, glm::vec2 parentPivot,
                                             glm::vec2 anchor, glm::vec2 anchoredPosition,
                                             const glm::quat& rotation, glm::vec2 scale) {
  const glm::vec2 d = point - (AnchorPoint(parentSize, parentPivot, anchor) + anchoredPosition);
  if (IsIdentity(rotation)) {
    if (scale.x == 0 || scale.y == 0) return std::nullopt;
    return d / scale;
  }
  const UiAffine f = ChildFrame(parentSize, parentPivot, anchor, anchoredPosition, rotation, scale);
  return UiAffine{{0, 0}, f.x, f.y}.Inverse(d);
}

// Whether a point of a rect's own frame lies in it, with the edge rule of RectContains.
inline bool LocalRectContains(glm::vec2 size, glm::vec2 pivot, glm::vec2 local) {
  const glm::vec2 lo = -pivot * size;
  const glm::vec2 hi = lo + size;
  const bool inX =
      size.x > 0 ? local.x >= lo.x && local.x < hi.x : size.x < 0 && local.x <= lo.x && local.x > hi.x;
  const bool inY =
      size.y > 0 ? local.y >= lo.y && local.y < hi.y : size.y < 0 && local.y <= lo.y && local.y > hi.y;
  return inX && inY;
}

// Corners in screen pixels: bottom left, top left, top right, bottom right.
using UiQuad = std::array<glm::vec2, 4>;
UiQuad RectCorners(const UiAffine& frame, glm::vec2 size, glm::vec2 pivot);

// Whether a screen point lies in the rectangle: lower edges inside, upper edges outside, so
// neighbouring rects never both claim a point. A rect scaled to nothing contains nothing.
inline bool RectContains(const UiAffine& frame, glm::vec2 size, glm::vec2 pivot, glm::vec2 point) {
  const glm::vec2 ex = frame.x * size.x;
  const glm::vec2 ey = frame.y * size.y;
  float det = ex.x * ey.y - ex.y * ey.x;
  if (det == 0) return false;
  // The point's coordinates along the edges, times det: inside when both lie in [0, det).
  const glm::vec2 d = point - frame.Apply(-pivot * size);
  float u = d.x * ey.y - d.y * ey.x;
  float v = ex.x * d.y - ex.y * d.x;
  if (det < 0) {
    det = -det;
    u = -u;
    v = -v;
  }
  return u >= 0 && u < det && v >= 0 && v < det;
}

}  // namespace engine
