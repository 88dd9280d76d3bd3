#pragma once
// The rectangle of a UI object. Its anchored position, scale and z rotation are the object's
// transform (local position x y, local scale, local rotation), so scene files and tweens set them
// as for any object; the rect adds its size, pivot and anchor. The pivot sits at the anchor point of
// the parent rect plus the anchored position; the rect spans size around the pivot (pivot (0.5, 0.5)
// = centred). The anchor is a point of the parent in fractions of its size: (0.5, 0.5), the default,
// is its centre, (1, 1) its top right corner, so a button anchored there keeps its distance from the
// screen's top right corner on every screen.
//
// An object under a canvas without a UiRect is laid out as a rect of size zero.
// A rect on a root canvas's object covers the whole screen: its size is the canvas size.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "platform/content/fields.h"
#include "platform/object/component.h"
#include "platform/ui/ui_geometry.h"

namespace engine {

class Canvas;
class Graphic;
struct ScreenInfo;

struct ScreenRect {
  glm::vec2 min{0};
  glm::vec2 max{0};
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
};

class UiRect final : public Component {
 public:
  glm::vec2 AnchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 p);
  // In UI units; a root canvas's rect answers the canvas size.
  glm::vec2 Size() const;
  void SetSize(glm::vec2 size);
  glm::vec2 Pivot() const { return pivot_; }
  void SetPivot(glm::vec2 pivot);
  glm::vec2 Anchor() const { return anchor_; }
  void SetAnchor(glm::vec2 anchor);
  glm::vec3 Scale() const;
  void SetScale(glm::vec3 scale);
  float RotationZ() const;  // degrees
  void SetRotationZ(float degrees);

  // Where the rect lies on the screen, through its parents and the canvas scale; none when it is
  // on no canvas.
  std::optional<UiAffine> ScreenFrame() const;
  std::optional<UiQuad> ScreenCorners() const;
  // The bounding box of the corners (the rect itself unless rotated).
  std::optional<ScreenRect> GetScreenRect() const;
  bool ContainsScreenPoint(glm::vec2 point) const;
  // The point in the rect's frame (UI units from the pivot); none off any canvas or at zero scale.
  std::optional<glm::vec2> ScreenToLocal(glm::vec2 point) const;

  // The root canvas this rect is drawn on, or null.
  Canvas* RootCanvas() const;

  // The rect of a created (active at least once) object, from a table kept by the rects
  // themselves: no search through the object's components.
  static UiRect* Lookup(const Object& o);
  // Lookup, falling back to a component search (objects never active yet).
  static UiRect* Of(const Object& o);
  // The graphic and canvas on this rect's object, if any.
  Graphic* GetGraphic() const;
  Canvas* GetCanvas() const;

  static void DescribeFields(Fields<UiRect>& f) {
    f.Add("size", &UiRect::size_).Add("pivot", &UiRect::pivot_).Add("anchor", &UiRect::anchor_);
  }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  friend class Graphic;
  friend class Canvas;
  friend struct UiTreeWalk;

  // What the hit test needs of each created rect, packed by the object's slot index so that a
  // walk over hundreds of elements reads one small record each instead of the components. A
  // rect clears its record when it is destroyed, which is always before its object's slot is
  // reused, so a record with a handle is live.
  struct Record {
    ComponentHandle rect;
    glm::vec2 size{0};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchor{0.5f};
    bool hitTarget = false;  // its graphic is enabled and a raycast target
    bool canvas = false;     // it carries a canvas
  };
  static const std::vector<Record>& Records();
  static std::vector<Record>& Table();
  void Publish();
  void SetHitTarget(bool target);
  void LinkCanvas(Canvas& canvas);

  glm::vec2 size_{100, 100};
  glm::vec2 pivot_{0.5f, 0.5f};
  glm::vec2 anchor_{0.5f, 0.5f};
  Ref<Graphic> graphic_;
  Ref<Canvas> canvas_;
  bool hitTarget_ = false;  // kept by the graphic
};

}  // namespace engine
