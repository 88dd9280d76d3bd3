#include "platform/ui/graphic.h"

#include "platform/ui/ui_rect.h"

namespace engine {

Color Graphic::DrawColor() const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

void Graphic::SetRaycastTarget(bool target) {
  raycastTarget_ = target;
  SyncHitTarget();
}

void Graphic::OnEnable() {
  live_ = true;
  SyncHitTarget();
}

void Graphic::OnDisable() {
  live_ = false;
  SyncHitTarget();
}

void Graphic::SyncHitTarget() {
  UiRect* rect = UiRect::Of(GetObject());
  if (rect && rect->graphic_.Handle() == Handle()) rect->SetHitTarget(live_ && raycastTarget_);
}

void Graphic::OnCreate() {
  UiRect* rect = GetObject().GetComponent<UiRect>();
  if (!rect) rect = &GetObject().AddComponent<UiRect>();
  rect->graphic_ = Ref<Graphic>(this);  // the latest wins, so a replacement takes over at once
  rect->SetHitTarget(false);            // until this graphic is enabled
}

}  // namespace engine
