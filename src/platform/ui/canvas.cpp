/*
 * Scales canvases to the screen and lists the root ones in draw order. Enabling and disabling keep
 * a shared list of handles up to date; RootsInDrawOrder prunes it, leaves out canvases with
 * another canvas above them and sorts the rest.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/device/screen.h"
#include "platform/ui/ui_rect.h"

namespace engine {
namespace {
// Enabled canvases of active objects. Handles from an earlier engine read as empty.
std::vector<ComponentHandle>& EnabledCanvases() {
  static std::vector<ComponentHandle> canvases;
  return canvases;
}

Canvas* CanvasOn(const Object& o) {
  if (UiRect* r = UiRect::Lookup(o)) return r->GetCanvas();
  return o.GetComponent<Canvas>();
}
}  // namespace

float Canvas::ScaleFactor(const ScreenInfo& screen) const {
  const glm::vec2 ref = referenceResolution;
  // Written as negated comparisons so that a NaN reference size also falls back to 1.
  if (!(ref.x > 0) || !(ref.y > 0) || screen.width <= 0 || screen.height <= 0) return 1;
  const float w = static_cast<float>(screen.width) / ref.x;
  const float h = static_cast<float>(screen.height) / ref.y;
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);  // a NaN match counts as width
  float scale;
  if (screenMatchMode == ScreenMatchMode::Expand) {
    // For a 1080x1920 reference on a 2160x1920 screen the ratios are 2 and 1; the scale is 1 and
    // the canvas 2160x1920 units.
    scale = std::min(w, h);
  } else if (!(m > 0)) {
    scale = w;
  } else if (m >= 1) {
    scale = h;
  } else {
    // Ratios of 2 and 0.5 at an even match cancel out to 1, where a plain average would give 1.25.
    scale = std::exp2(std::log2(w) * (1 - m) + std::log2(h) * m);
  }
  return std::isfinite(scale) && scale > 0 ? scale : 1;
}

glm::vec2 Canvas::Size(const ScreenInfo& screen) const {
  return glm::vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)) / ScaleFactor(screen);
}

bool Canvas::IsRoot() const {
  for (Object* p = GetTransform().Parent().Get(); p; p = p->GetTransform().Parent().Get())
    if (CanvasOn(*p)) return false;
  return true;
}

void Canvas::RootsInDrawOrder(std::vector<Canvas*>& out) {
  auto& all = EnabledCanvases();
  // Dead handles must go first: the loop below uses each pointer without a null check.
  std::erase_if(all, [](const ComponentHandle& h) { return !h; });
  out.clear();
  for (auto& h : all) {
    auto* c = static_cast<Canvas*>(h.Get());
    if (c->IsRoot()) out.push_back(c);
  }
  // Generations grow with every creation, so among equal orders the later canvas draws on top;
  // they are unique, so the order is total.
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->Handle().Id().generation < b->Handle().Id().generation;
  });
}

void Canvas::OnCreate() {
  UiRect* rect = GetObject().GetComponent<UiRect>();
  if (!rect) rect = &GetObject().AddComponent<UiRect>();
  rect->LinkCanvas(*this);
}

void Canvas::OnEnable() {
  auto& all = EnabledCanvases();
  // Keeps a canvas from being listed, and so drawn, twice.
  if (std::find(all.begin(), all.end(), Handle()) == all.end()) all.push_back(Handle());
}

void Canvas::OnDisable() {
  std::erase(EnabledCanvases(), Handle());
}

}  // namespace engine
