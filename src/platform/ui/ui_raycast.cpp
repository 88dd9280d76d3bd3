#include "platform/ui/ui_raycast.h"

#include "platform/device/screen.h"
#include "platform/loop/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"

namespace engine {

// Walks one canvas's tree. Drawing composes each object's screen frame from its parent's; the hit
// test, which visits every element, carries the point down instead, reads the rects' packed
// records and resolves handles against the engine directly: components are visited only for a
// hit or a nested canvas.
struct UiTreeWalk {
  using Record = UiRect::Record;

  explicit UiTreeWalk(const Engine& e) : engine(e), records(UiRect::Records()) {}

  const Engine& engine;
  // By reference to the vector itself: a visitor that makes rects may grow it.
  const std::vector<Record>& records;
  UiHit hit;
  const Canvas* canvas = nullptr;
  const std::function<void(const UiDrawItem&)>* visit = nullptr;

  struct Node {
    UiAffine frame;
    glm::vec2 size;
    glm::vec2 pivot;
  };

  // The object's record, or an empty one (a rect of size zero) when it has no rect. Valid until
  // a rect is made: the hit test makes none, the drawing walk copies.
  const Record& RecordOf(const Object& o) const {
    static const Record kNone;
    const std::uint32_t index = o.Handle().Id().index;
    return index < records.size() ? records[index] : kNone;
  }

  const UiRect* RectOf(const Record& r) const { return static_cast<const UiRect*>(engine.Find(r.rect)); }

  // A nested canvas that is switched off hides its subtree.
  bool Hidden(const Record& r) const {
    if (!r.canvas) return false;
    const UiRect* rect = RectOf(r);
    const Component* c = rect ? engine.Find(rect->canvas_.Handle()) : nullptr;
    return c && !c->Enabled();
  }

  Graphic* GraphicOf(const Record& r) const {
    const UiRect* rect = RectOf(r);
    auto* g = rect ? static_cast<Graphic*>(engine.Find(rect->graphic_.Handle())) : nullptr;
    return g && g->Enabled() ? g : nullptr;
  }

  static Node ChildNode(const Object& o, const Record& r, const Node& parent) {
    const Transform& t = o.GetTransform();
    return {parent.frame.Then(ChildFrame(parent.size, parent.pivot, r.anchor, glm::vec2(t.LocalPosition()),
                                         t.LocalRotation(), glm::vec2(t.LocalScale()))),
            r.size, r.pivot};
  }

  // The hit test carries the point down into each object's own frame (origin at its pivot, in UI
  // units) rather than each rect up to the screen: a comparison per rect, and a zero scale cuts
  // off its subtree.
  struct Probe {
    glm::vec2 local;  // the point in this object's frame
    glm::vec2 size;
    glm::vec2 pivot;
  };

  bool Take(const Object& o, const Record& r) {
    Graphic* g = GraphicOf(r);
    if (!g) return false;
    hit = {g, o.Handle()};
    return true;
  }

  bool HitSelf(const Object& o, const Record& r, const Probe& p) {
    return r.hitTarget && LocalRectContains(p.size, p.pivot, p.local) && Take(o, r);
  }

  // Topmost first: later children before earlier ones, children before their parent. Nothing
  // here changes the tree.
  bool HitChildren(const Object& o, const Probe& p) {
    const auto& children = o.GetTransform().Children();
    for (size_t i = children.size(); i-- > 0;) {
      const Object* child = engine.Find(children[i]);
      if (!child || !child->ActiveInHierarchy()) continue;
      const Record& r = RecordOf(*child);
      const bool parent = !child->GetTransform().Children().empty();
      if (!r.hitTarget && !parent) continue;  // a label: nothing to hit, nothing below
      if (Hidden(r)) continue;
      const Transform& t = child->GetTransform();
      const glm::vec2 scale(t.LocalScale());
      if (!parent && scale.x > 0 && scale.y > 0 && IsIdentity(t.LocalRotation())) {
        // A plain leaf (most of a HUD): test in the parent's frame, no division.
        const glm::vec2 d = p.local - (AnchorPoint(p.size, p.pivot, r.anchor) + glm::vec2(t.LocalPosition()));
        if (LocalRectContains(r.size * scale, r.pivot, d) && Take(*child, r)) return true;
        continue;
      }
      const auto local =
          PointInChild(p.local, p.size, p.pivot, r.anchor, glm::vec2(t.LocalPosition()), t.LocalRotation(), scale);
      if (!local) continue;
      const Probe cp{*local, r.size, r.pivot};
      if (parent && HitChildren(*child, cp)) return true;
      if (HitSelf(*child, r, cp)) return true;
    }
    return false;
  }

  // Parents before children, earlier siblings before later ones. The child list may grow while a
  // visitor runs, hence the index loop.
  void Draw(const Object& o, const Record& r, const Node& node) {
    if (const Graphic* g = GraphicOf(r)) {
      const UiQuad corners = RectCorners(node.frame, node.size, node.pivot);
      (*visit)({*g, *canvas, corners});
    }
    const auto& children = o.GetTransform().Children();
    for (size_t i = 0; i < children.size(); ++i) {
      const Object* child = engine.Find(children[i]);
      if (!child || !child->ActiveInHierarchy()) continue;
      const Record cr = RecordOf(*child);
      if (Hidden(cr)) continue;
      Draw(*child, cr, ChildNode(*child, cr, node));
    }
  }

  static Node RootNode(const Canvas& c, const Record& r, const ScreenInfo& screen) {
    const float scale = c.ScaleFactor(screen);
    const glm::vec2 pixels(static_cast<float>(screen.width), static_cast<float>(screen.height));
    return {{pixels * r.pivot, {scale, 0}, {0, scale}}, c.Size(screen), r.pivot};
  }
};

UiHit RaycastUi(glm::vec2 screenPoint, const ScreenInfo& screen) {
  const Engine* e = Engine::Current();
  if (!e) return {};
  // Reused: nothing in a hit test calls out, so it never runs inside itself.
  static std::vector<Canvas*> roots;
  Canvas::RootsInDrawOrder(roots);
  UiTreeWalk walk(*e);
  for (size_t i = roots.size(); i-- > 0;) {
    const Object& o = roots[i]->GetObject();
    const UiTreeWalk::Record r = walk.RecordOf(o);
    const UiTreeWalk::Node node = UiTreeWalk::RootNode(*roots[i], r, screen);
    const auto local = node.frame.Inverse(screenPoint);
    if (!local) continue;
    const UiTreeWalk::Probe probe{*local, node.size, node.pivot};
    if (walk.HitChildren(o, probe) || walk.HitSelf(o, r, probe)) return walk.hit;
  }
  return {};
}

void ForEachUiGraphic(const ScreenInfo& screen, const std::function<void(const UiDrawItem&)>& visit) {
  const Engine* e = Engine::Current();
  if (!e) return;
  UiTreeWalk walk(*e);
  walk.visit = &visit;
  // The roots' list is kept for the next frame's walk; a visitor may hit-test (which has a list of
  // its own) but a walk started from inside a walk gets a fresh list.
  thread_local std::vector<Canvas*> reused;
  thread_local int depth = 0;
  std::vector<Canvas*> nested;
  std::vector<Canvas*>& roots = depth == 0 ? reused : nested;
  struct Depth {
    int& d;
    explicit Depth(int& d) : d(d) { ++d; }
    ~Depth() { --d; }
  } inWalk(depth);
  Canvas::RootsInDrawOrder(roots);
  for (Canvas* c : roots) {
    const Object& o = c->GetObject();
    const UiTreeWalk::Record r = walk.RecordOf(o);
    walk.canvas = c;
    walk.Draw(o, r, UiTreeWalk::RootNode(*c, r, screen));
  }
}

}  // namespace engine
