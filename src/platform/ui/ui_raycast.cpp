#include "platform/ui/ui_raycast.h"

#include "platform/device/screen.h"
#include "platform/object/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"

namespace engine {

// Walks one canvas's tree, composing each object's screen frame from its parent's.
struct UiTreeWalk {
  glm::vec2 point{0};
  UiHit hit;
  const Canvas* canvas = nullptr;
  const std::function<void(const UiDrawItem&)>* visit = nullptr;

  struct Node {
    UiAffine frame;
    glm::vec2 size;
    glm::vec2 pivot;
  };

  static glm::vec2 SizeOf(const UiRect* r) { return r ? r->size_ : glm::vec2(0); }
  static glm::vec2 PivotOf(const UiRect* r) { return r ? r->pivot_ : glm::vec2(0.5f); }

  // A nested canvas that is switched off hides its subtree.
  static bool Hidden(const UiRect* r) {
    if (!r || r->canvas_.Handle().Id().generation == 0) return false;
    const Canvas* c = r->canvas_.Get();
    return c && !c->Enabled();
  }

  static Graphic* Target(const UiRect* r) {
    if (!r || r->graphic_.Handle().Id().generation == 0) return nullptr;
    Graphic* g = r->graphic_.Get();
    return g && g->Enabled() ? g : nullptr;
  }

  Node ChildNode(const Object& o, const UiRect* r, const Node& parent) const {
    const Transform& t = o.GetTransform();
    return {parent.frame.Then(ChildFrame(parent.size, parent.pivot, glm::vec2(t.LocalPosition()), t.LocalRotation(),
                                         glm::vec2(t.LocalScale()))),
            SizeOf(r), PivotOf(r)};
  }

  // Topmost first: later children before earlier ones, children before their parent.
  bool HitTest(const Object& o, const UiRect* r, const Node& node) {
    const auto& children = o.GetTransform().Children();
    for (size_t i = children.size(); i-- > 0;) {
      const Object* child = children[i].Get();
      if (!child || !child->ActiveInHierarchy()) continue;
      const UiRect* cr = UiRect::Lookup(*child);
      if (Hidden(cr)) continue;
      if (HitTest(*child, cr, ChildNode(*child, cr, node))) return true;
    }
    Graphic* g = Target(r);
    if (g && g->raycastTarget && RectContains(node.frame, node.size, node.pivot, point)) {
      hit = {g, o.Handle()};
      return true;
    }
    return false;
  }

  void Draw(const Object& o, const UiRect* r, const Node& node) {
    if (const Graphic* g = Target(r)) {
      const UiQuad corners = RectCorners(node.frame, node.size, node.pivot);
      (*visit)({*g, *canvas, corners});
    }
    // Index loop: the child list may grow while a visitor runs.
    const auto& children = o.GetTransform().Children();
    for (size_t i = 0; i < children.size(); ++i) {
      const Object* child = children[i].Get();
      if (!child || !child->ActiveInHierarchy()) continue;
      const UiRect* cr = UiRect::Lookup(*child);
      if (Hidden(cr)) continue;
      Draw(*child, cr, ChildNode(*child, cr, node));
    }
  }

  static Node RootNode(const Canvas& c, const UiRect* r, const ScreenInfo& screen) {
    const float scale = c.ScaleFactor(screen);
    const glm::vec2 pivot = PivotOf(r);
    const glm::vec2 pixels(static_cast<float>(screen.width), static_cast<float>(screen.height));
    return {{pixels * pivot, {scale, 0}, {0, scale}}, c.Size(screen), pivot};
  }
};

UiHit RaycastUi(glm::vec2 screenPoint, const ScreenInfo& screen) {
  const auto roots = Canvas::RootsInDrawOrder();
  UiTreeWalk walk;
  walk.point = screenPoint;
  for (size_t i = roots.size(); i-- > 0;) {
    const Canvas& c = *roots[i];
    const Object& o = c.GetObject();
    const UiRect* r = UiRect::Lookup(o);
    if (walk.HitTest(o, r, UiTreeWalk::RootNode(c, r, screen))) return walk.hit;
  }
  return {};
}

void ForEachUiGraphic(const ScreenInfo& screen, const std::function<void(const UiDrawItem&)>& visit) {
  UiTreeWalk walk;
  walk.visit = &visit;
  for (Canvas* c : Canvas::RootsInDrawOrder()) {
    const Object& o = c->GetObject();
    const UiRect* r = UiRect::Lookup(o);
    walk.canvas = c;
    walk.Draw(o, r, UiTreeWalk::RootNode(*c, r, screen));
  }
}

}  // namespace engine
