#include "platform/render/scene_ui.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <map>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/render/frame_description.h"
#include "platform/render/particle_system.h"
#include "platform/render/scene_walk.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_raycast.h"
#include "platform/ui/ui_rect.h"

namespace engine {
namespace {

void Align(TextAlignment a, UiDraw& d) {
  const int i = static_cast<int>(a);
  d.align = static_cast<TextAlign>(i % 3);
  d.verticalAlign = static_cast<TextVerticalAlign>(i / 3);
}

// The rect as the renderer takes it: centre, size and turn in top-left pixels, from the corners in
// bottom-left pixels (bottom left, top left, top right, bottom right).
UiDraw Placed(const UiQuad& c, float screenHeight) {
  UiDraw d;
  const glm::vec2 ex = c[3] - c[0];
  const glm::vec2 ey = c[1] - c[0];
  const glm::vec2 center = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
  d.center = {center.x, screenHeight - center.y};
  d.size = {glm::length(ex), glm::length(ey)};
  d.rotationDegrees = glm::degrees(std::atan2(ex.y, ex.x));
  // A rect mirrored by a negative scale shows its picture mirrored.
  if (ex.x * ey.y - ex.y * ey.x < 0) d.uv = {1, 0, 0, 1};
  return d;
}

bool AddGraphic(const UiDrawItem& item, float screenHeight, std::vector<UiDraw>& out) {
  const Graphic& g = item.graphic;
  const Color color = g.DrawColor();
  if (color.a <= 0) return false;
  UiDraw d = Placed(item.corners, screenHeight);
  d.color = color.Vec();
  if (auto* text = dynamic_cast<const Text*>(&g)) {
    if (text->text.empty()) return false;
    const UiRect* rect = UiRect::Of(g.GetObject());
    const float height = rect ? rect->Size().y : 0;
    const float pixelsPerUnit = height != 0 ? d.size.y / std::fabs(height) : 1;
    d.text = text->text;
    d.fontSize = static_cast<float>(text->fontSize) * pixelsPerUnit;
    Align(text->alignment, d);
  } else if (auto* image = dynamic_cast<const Image*>(&g)) {
    const Sprite* sprite = image->sprite.get();
    if (sprite && sprite->texture && sprite->texture->width > 0 && sprite->texture->height > 0) {
      const float w = static_cast<float>(sprite->texture->width);
      const float h = static_cast<float>(sprite->texture->height);
      const SpriteRect& r = sprite->rect;
      glm::vec4 uv{r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h};
      if (d.uv.x > d.uv.z) std::swap(uv.x, uv.z);
      d.uv = uv;
      d.texture = sprite->texture;
    }
  } else if (auto* raw = dynamic_cast<const RawImage*>(&g)) {
    d.texture = raw->texture;
  }
  out.push_back(std::move(d));
  return true;
}

// Particles on a canvas live in the emitter's transform space; offsets from the emitter are in its
// UI units, so they land around its pivot on the screen.
void AddParticles(const ParticleSystem& system, float screenHeight, std::vector<UiDraw>& out) {
  if (system.Particles().empty()) return;
  const UiRect* rect = UiRect::Of(system.GetObject());
  if (!rect) return;
  const auto frame = rect->ScreenFrame();
  if (!frame) return;
  const Transform& t = system.GetTransform();
  const float lossy = std::fabs(t.LossyScale().x);
  if (lossy == 0) return;
  const float pixelsPerUnit = glm::length(frame->x) / lossy;
  for (const Particle& p : system.Particles()) {
    const float size = p.size * pixelsPerUnit;
    if (size < 0.5f || p.color.a <= 0) continue;
    const glm::vec2 at = frame->Apply(glm::vec2(t.InverseTransformPoint(p.position)));
    UiDraw d;
    d.center = {at.x, screenHeight - at.y};
    d.size = {size, size};
    d.color = p.color.Vec();
    out.push_back(std::move(d));
  }
}

}  // namespace

void DescribeUi(Engine& engine, FrameDescription& out) {
  const ScreenInfo& screen = engine.Screen();
  const float screenHeight = static_cast<float>(screen.height);

  std::map<const Canvas*, std::vector<UiDraw>> byCanvas;
  ForEachUiGraphic(screen,
                   [&](const UiDrawItem& item) { AddGraphic(item, screenHeight, byCanvas[&item.canvas]); });

  std::map<const Canvas*, std::vector<UiDraw>> particles;
  ForEachActiveObject(engine, [&](const Object& o) {
    ForEachComponentOf<ParticleSystem>(o, [&](const ParticleSystem& system) {
      if (!system.Enabled() || system.Particles().empty()) return;
      const CanvasPlacement at = PlacementOf(o);
      if (at.root && !at.hidden) AddParticles(system, screenHeight, particles[at.root]);
    });
  });

  std::vector<Canvas*> roots;
  Canvas::RootsInDrawOrder(roots);
  for (const Canvas* c : roots) {
    for (auto* list : {&byCanvas[c], &particles[c]})
      for (UiDraw& d : *list) out.ui.push_back(std::move(d));
  }
}

}  // namespace engine
