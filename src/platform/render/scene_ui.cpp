#include "platform/render/scene_ui.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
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

// The next entry of `list`, reset to a default UiDraw but keeping its text's memory.
UiDraw& NextEntry(std::vector<UiDraw>& list, size_t& used) {
  if (used == list.size()) list.emplace_back();
  UiDraw& d = list[used++];
  std::string text = std::move(d.text);
  text.clear();
  d = UiDraw{};
  d.text = std::move(text);
  return d;
}

// The rect as the renderer takes it: centre, size and turn in top-left pixels, from the corners in
// bottom-left pixels (bottom left, top left, top right, bottom right).
void Place(const UiQuad& c, float screenHeight, UiDraw& d) {
  const glm::vec2 ex = c[3] - c[0];
  const glm::vec2 ey = c[1] - c[0];
  const glm::vec2 center = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
  d.center = {center.x, screenHeight - center.y};
  d.size = {glm::length(ex), glm::length(ey)};
  d.rotationDegrees = glm::degrees(std::atan2(ex.y, ex.x));
  // A rect mirrored by a negative scale shows its picture mirrored.
  if (ex.x * ey.y - ex.y * ey.x < 0) d.uv = {1, 0, 0, 1};
}

void AddGraphic(const UiDrawItem& item, float screenHeight, UiLists::OfCanvas& out) {
  const Graphic& g = item.graphic;
  const Color color = g.DrawColor();
  if (color.a <= 0) return;
  const auto* text = dynamic_cast<const Text*>(&g);
  if (text && text->text.empty()) return;
  UiDraw& d = NextEntry(out.graphics, out.graphicsUsed);
  Place(item.corners, screenHeight, d);
  d.color = color.Vec();
  if (text) {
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
}

// Particles on a canvas live in the emitter's transform space; offsets from the emitter are in its
// UI units, so they land around its pivot on the screen.
void AddParticles(const ParticleSystem& system, float screenHeight, UiLists::OfCanvas& out) {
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
    UiDraw& d = NextEntry(out.particles, out.particlesUsed);
    d.center = {at.x, screenHeight - at.y};
    d.size = {size, size};
    d.color = p.color.Vec();
  }
}

// This frame's lists of `canvas`, found among those used so far or taken from the kept ones.
UiLists::OfCanvas& ListsOf(const Canvas* canvas, UiLists& lists) {
  for (size_t i = 0; i < lists.canvasesUsed; ++i)
    if (lists.canvases[i].canvas == canvas) return lists.canvases[i];
  if (lists.canvasesUsed == lists.canvases.size()) lists.canvases.emplace_back();
  UiLists::OfCanvas& l = lists.canvases[lists.canvasesUsed++];
  l.canvas = canvas;
  l.graphicsUsed = l.particlesUsed = 0;
  return l;
}

}  // namespace

void DescribeUi(Engine& engine, FrameDescription& out, UiLists& lists) {
  const ScreenInfo& screen = engine.Screen();
  const float screenHeight = static_cast<float>(screen.height);
  lists.canvasesUsed = 0;

  ForEachUiGraphic(screen,
                   [&](const UiDrawItem& item) { AddGraphic(item, screenHeight, ListsOf(&item.canvas, lists)); });

  ForEachActiveObject(engine, [&](const Object& o) {
    ForEachComponentOf<ParticleSystem>(o, [&](const ParticleSystem& system) {
      if (!system.Enabled() || system.Particles().empty()) return;
      const CanvasPlacement at = PlacementOf(o);
      if (at.root && !at.hidden) AddParticles(system, screenHeight, ListsOf(at.root, lists));
    });
  });

  // Copied into the frame's entries, whose texts keep their memory too.
  size_t used = 0;
  Canvas::RootsInDrawOrder(lists.roots);
  for (const Canvas* c : lists.roots) {
    const UiLists::OfCanvas* l = nullptr;
    for (size_t i = 0; i < lists.canvasesUsed && !l; ++i)
      if (lists.canvases[i].canvas == c) l = &lists.canvases[i];
    if (!l) continue;
    for (const auto& [list, count] : {std::pair{&l->graphics, l->graphicsUsed}, {&l->particles, l->particlesUsed}}) {
      for (size_t k = 0; k < count; ++k) {
        if (used == out.ui.size()) out.ui.emplace_back();
        out.ui[used++] = (*list)[k];
      }
    }
  }
  out.ui.resize(used);
}

}  // namespace engine
