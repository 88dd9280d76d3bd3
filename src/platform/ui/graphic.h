#pragma once
// The base of what a canvas draws (images, raw images, texts): a colour and whether the graphic
// takes pointer hits. A disabled graphic is neither drawn nor hit. A graphic adds a UiRect to its
// object when it has none.
#include "platform/content/fields.h"
#include "platform/object/component.h"

namespace engine {

class Graphic : public Component {
 public:
  Color color;

  // Hit tests (and so IsPointerOverUI) see only raycast targets, at any alpha: a clear dimmer
  // still blocks the touches behind it.
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool target);

  // The colour to draw: the graphic's colour times the tint of the control that owns it.
  Color DrawColor() const;
  const Color& Tint() const { return tint_; }
  void SetTint(const Color& tint) { tint_ = tint; }

  // Fields shared by every graphic, for the concrete types' DescribeFields.
  template <class T>
  static void DescribeGraphicFields(Fields<T>& f) {
    f.Add("color", static_cast<Color T::*>(&Graphic::color))
        .Add("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget_));
  }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiRect;
  void SyncHitTarget();

  bool raycastTarget_ = true;
  bool live_ = false;  // between OnEnable and OnDisable
  Color tint_;
};

}  // namespace engine
