#pragma once
// 2D geometry of UI rectangles in screen pixels (origin bottom left, y up, like touches).
#include <array>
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

// The frame of a child rect in its parent's frame: the child's pivot sits at the parent's centre
// plus the anchored position; scale and z rotation turn about the pivot.
UiAffine ChildFrame(glm::vec2 parentSize, glm::vec2 parentPivot, glm::vec2 anchoredPosition,
                    const glm::quat& rotation, glm::vec2 scale);

// Corners in screen pixels: bottom left, top left, top right, bottom right.
using UiQuad = std::array<glm::vec2, 4>;
UiQuad RectCorners(const UiAffine& frame, glm::vec2 size, glm::vec2 pivot);

// Whether a screen point lies in the rectangle: lower edges inside, upper edges outside, so
// neighbouring rects never both claim a point. A rect scaled to nothing contains nothing.
bool RectContains(const UiAffine& frame, glm::vec2 size, glm::vec2 pivot, glm::vec2 point);

}  // namespace engine
