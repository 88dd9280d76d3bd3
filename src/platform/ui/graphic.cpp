#include "platform/ui/graphic.h"

#include "platform/ui/ui_rect.h"

namespace engine {

Color Graphic::DrawColor() const { return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a}; }

void Graphic::OnCreate() {
  UiRect* rect = GetObject().GetComponent<UiRect>();
  if (!rect) rect = &GetObject().AddComponent<UiRect>();
  rect->graphic_ = Ref<Graphic>(this);  // the latest wins, so a replacement takes over at once
}

}  // namespace engine
