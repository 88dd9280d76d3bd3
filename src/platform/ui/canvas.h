#pragma once
// A screen-space canvas: the root of a UI tree, drawn over the camera image and scaled to the
// screen from a reference resolution, matching the width (0), the height (1) or a blend in
// between (interpolated in log space, so 0.5 keeps the area ratio).
//
// Root canvases draw in ascending sort order (the one created later on top among equals). A
// canvas below another canvas's object is nested: it draws in its parent's hierarchy order and
// its own sort order and scale are not used; disabling it hides its subtree. Disabling a canvas
// (the component) hides and unhits everything under it.
#include <glm/vec2.hpp>
#include <vector>

#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {

struct ScreenInfo;

class Canvas final : public Component {
 public:
  int sortOrder = 0;
  glm::vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;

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
        .Add("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
