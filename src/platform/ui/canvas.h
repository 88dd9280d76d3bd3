#pragma once
// A screen-space canvas: the root of a UI tree, drawn over the camera image and scaled to the
// screen from a reference resolution, matching the width (0), the height (1) or a blend in
// between (interpolated in log space, so 0.5 keeps the area ratio). In Expand mode the canvas keeps
// at least the reference size in both directions (the smaller of the two scales), so a layout made
// for the reference fits whole on any screen and rects anchored to the edges spread out to them.
//
// Root canvases draw in ascending sort order (the one created later on top among equals). A
// canvas below another canvas's object is nested: it draws in its parent's hierarchy order and
// its own sort order and scale are not used; disabling it hides its subtree. Disabling a canvas
// (the component) hides and unhits everything under it.
#include <array>
#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {

struct ScreenInfo;

enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

template <>
struct EnumNames<ScreenMatchMode> {
  static constexpr std::array<std::string_view, 2> names{"MatchWidthOrHeight", "Expand"};
};

class Canvas final : public Component {
 public:
  int sortOrder = 0;
  glm::vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;

  // Screen pixels per UI unit.
  float ScaleFactor(const ScreenInfo& screen) const;
  // The canvas in UI units: the screen size over the scale factor.
  glm::vec2 Size(const ScreenInfo& screen) const;
  bool IsRoot() const;

  // Enabled root canvases of active objects, bottom first, into `out` (cleared first).
  static void RootsInDrawOrder(std::vector<Canvas*>& out);

  static void DescribeFields(Fields<Canvas>& f) {
    f.Add("sortOrder", &Canvas::sortOrder)
        .Add("referenceResolution", &Canvas::referenceResolution)
        .Add("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Add("screenMatchMode", &Canvas::screenMatchMode);
  }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
