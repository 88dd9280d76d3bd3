#include "platform/ui/ui_geometry.h"

namespace engine {
namespace {
float Cross(glm::vec2 a, glm::vec2 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

std::optional<glm::vec2> UiAffine::Inverse(glm::vec2 screen) const {
  const float det = Cross(x, y);
  if (det == 0) return std::nullopt;
  const glm::vec2 d = screen - origin;
  return glm::vec2(Cross(d, y) / det, Cross(x, d) / det);
}

UiAffine ChildFrame(glm::vec2 parentSize, glm::vec2 parentPivot, glm::vec2 anchoredPosition,
                    const glm::quat& rotation, glm::vec2 scale) {
  UiAffine f;
  f.origin = (glm::vec2(0.5f) - parentPivot) * parentSize + anchoredPosition;
  if (rotation.w == 1 && rotation.x == 0 && rotation.y == 0 && rotation.z == 0) {
    f.x = {scale.x, 0};
    f.y = {0, scale.y};
  } else {
    // Seen from the screen: a tilt about x or y shortens the axes, as a projection would.
    f.x = glm::vec2(rotation * glm::vec3(1, 0, 0)) * scale.x;
    f.y = glm::vec2(rotation * glm::vec3(0, 1, 0)) * scale.y;
  }
  return f;
}

UiQuad RectCorners(const UiAffine& frame, glm::vec2 size, glm::vec2 pivot) {
  const glm::vec2 lo = -pivot * size;
  const glm::vec2 hi = lo + size;
  return {frame.Apply(lo), frame.Apply({lo.x, hi.y}), frame.Apply(hi), frame.Apply({hi.x, lo.y})};
}

bool RectContains(const UiAffine& frame, glm::vec2 size, glm::vec2 pivot, glm::vec2 point) {
  const glm::vec2 ex = frame.x * size.x;
  const glm::vec2 ey = frame.y * size.y;
  const float det = Cross(ex, ey);
  if (det == 0) return false;
  const glm::vec2 d = point - frame.Apply(-pivot * size);
  const float u = Cross(d, ey) / det;
  const float v = Cross(ex, d) / det;
  return u >= 0 && u < 1 && v >= 0 && v < 1;
}

}  // namespace engine
