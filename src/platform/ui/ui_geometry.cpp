/*
 * Solves a frame for a local point by Cramer's rule and maps a rectangle's corners through a
 * frame.
 */
#include "platform/ui/ui_geometry.h"

namespace engine {
namespace {
float Cross(glm::vec2 a, glm::vec2 b) {
  return a.x * b.y - a.y * b.x;
}
}  // namespace

std::optional<glm::vec2> UiAffine::Inverse(glm::vec2 screen) const {
  const float det = Cross(x, y);
  if (det == 0) return std::nullopt;
  const glm::vec2 d = screen - origin;
  return glm::vec2(Cross(d, y) / det, Cross(x, d) / det);
}

UiQuad RectCorners(const UiAffine& frame, glm::vec2 size, glm::vec2 pivot) {
  // Size (100, 40) with pivot (0.5, 0.5) gives lo = (-50, -20) and hi = (50, 20).
  const glm::vec2 lo = -pivot * size;
  const glm::vec2 hi = lo + size;
  return {frame.Apply(lo), frame.Apply({lo.x, hi.y}), frame.Apply(hi), frame.Apply({hi.x, lo.y})};
}

}  // namespace engine
