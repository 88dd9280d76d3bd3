/*
 * Places rectangles on a canvas and mirrors their layout in one table shared by all rects, indexed
 * by object, which the hit test reads instead of visiting components. OnCreate claims a record,
 * setters of mirrored fields rewrite it through Publish, and OnDestroy empties it. Position, scale
 * and rotation stay in the object's Transform and are not mirrored. The screen queries build on
 * ScreenFrame, which composes frames from the root canvas down to this rect.
 */
#include "platform/ui/ui_rect.h"

#include <algorithm>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace engine {
std::vector<UiRect::Record>& UiRect::Table() {
  static std::vector<Record> table;
  return table;
}

const std::vector<UiRect::Record>& UiRect::Records() {
  return Table();
}

UiRect* UiRect::Lookup(const Object& o) {
  auto& table = Table();
  const std::uint32_t index = o.Handle().Id().index;
  if (index >= table.size()) return nullptr;
  auto* r = static_cast<UiRect*>(table[index].rect.Get());
  // The index is only part of an object's id, so the owner is compared before the rect is
  // returned.
  return r && &r->GetObject() == &o ? r : nullptr;
}

UiRect* UiRect::Of(const Object& o) {
  if (UiRect* r = Lookup(o)) return r;
  return o.GetComponent<UiRect>();
}

void UiRect::Publish() {
  // Before creation the setters only store their value; OnCreate claims the record that later
  // calls update.
  if (!Created()) return;
  auto& table = Table();
  const std::uint32_t index = GetObjectHandle().Id().index;
  // Only the rect whose handle is in the record may write it, so one that lost the slot cannot
  // overwrite another's layout.
  if (index < table.size() && table[index].rect == Handle())
    table[index] = {Handle(), size_, pivot_, anchor_, hitTarget_, canvas_.Handle().Id().generation != 0};
}

void UiRect::SetSize(glm::vec2 size) {
  size_ = size;
  Publish();
}

void UiRect::SetPivot(glm::vec2 pivot) {
  pivot_ = pivot;
  Publish();
}

void UiRect::SetAnchor(glm::vec2 anchor) {
  anchor_ = anchor;
  Publish();
}

void UiRect::SetHitTarget(bool target) {
  hitTarget_ = target;
  Publish();
}

void UiRect::LinkCanvas(Canvas& canvas) {
  canvas_ = Ref<Canvas>(&canvas);
  Publish();
}

void UiRect::OnCreate() {
  auto& table = Table();
  const std::uint32_t index = GetObjectHandle().Id().index;
  // Growing may move the records, which invalidates references into the table held across the
  // creation of a rect.
  if (table.size() <= index) table.resize(index + 1);
  table[index].rect = Handle();
  // A graphic or canvas created before this rect found nothing to link to.
  for (auto& c : GetObject().Components()) {
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !graphic_) {
      graphic_ = Ref<Graphic>(g);
      hitTarget_ = g->live_ && g->raycastTarget_;
    }
    if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && !canvas_) canvas_ = Ref<Canvas>(cv);
  }
  Publish();
}

void UiRect::OnDestroy() {
  auto& table = Table();
  const std::uint32_t index = GetObjectHandle().Id().index;
  if (index < table.size() && table[index].rect == Handle()) table[index] = {};
}

Graphic* UiRect::GetGraphic() const {
  return graphic_.Get();
}
Canvas* UiRect::GetCanvas() const {
  if (Canvas* c = canvas_.Get()) return c;
  // Before creation the link may not be made yet, so the components are searched; afterwards a
  // missing link means no canvas.
  return Created() ? nullptr : GetObject().GetComponent<Canvas>();
}

glm::vec2 UiRect::AnchoredPosition() const {
  return glm::vec2(GetTransform().LocalPosition());
}
void UiRect::SetAnchoredPosition(glm::vec2 p) {
  Transform& t = GetTransform();
  t.SetLocalPosition({p.x, p.y, t.LocalPosition().z});
}

glm::vec2 UiRect::Size() const {
  // A root canvas's rect takes its size from the screen, and size_ is ignored.
  if (Canvas* c = GetCanvas(); c && c->IsRoot()) return c->Size(GetEngine().Screen());
  return size_;
}

glm::vec3 UiRect::Scale() const {
  return GetTransform().LocalScale();
}
void UiRect::SetScale(glm::vec3 scale) {
  GetTransform().SetLocalScale(scale);
}
float UiRect::RotationZ() const {
  return GetTransform().LocalEulerAngles().z;
}
void UiRect::SetRotationZ(float degrees) {
  glm::vec3 e = GetTransform().LocalEulerAngles();
  e.z = degrees;
  GetTransform().SetLocalEulerAngles(e);
}

Canvas* UiRect::RootCanvas() const {
  Canvas* root = nullptr;
  for (const Object* o = &GetObject(); o; o = o->GetTransform().Parent().Get()) {
    const UiRect* r = Of(*o);
    Canvas* c = r ? r->GetCanvas() : o->GetComponent<Canvas>();
    // The climb goes on past each canvas found, so the topmost one wins over nested ones.
    if (c) root = c;
  }
  return root;
}

std::optional<UiAffine> UiRect::ScreenFrame() const {
  // The chain from this object up to the root canvas's object, then composed downwards.
  std::vector<const Object*> chain;
  size_t rootAt = 0;
  Canvas* root = nullptr;
  for (const Object* o = &GetObject(); o; o = o->GetTransform().Parent().Get()) {
    chain.push_back(o);
    const UiRect* r = Of(*o);
    if (Canvas* c = r ? r->GetCanvas() : o->GetComponent<Canvas>()) {
      root = c;
      rootAt = chain.size() - 1;
    }
  }
  if (!root) return std::nullopt;
  const ScreenInfo& screen = GetEngine().Screen();
  const float scale = root->ScaleFactor(screen);
  const UiRect* rootRect = Of(*chain[rootAt]);
  glm::vec2 parentPivot = rootRect ? rootRect->pivot_ : glm::vec2(0.5f);
  glm::vec2 parentSize = root->Size(screen);
  // The root's own Transform plays no part: on a 1920 by 1080 screen, pivot (0.5, 0.5) puts the
  // origin at (960, 540).
  UiAffine frame{glm::vec2(static_cast<float>(screen.width), static_cast<float>(screen.height)) * parentPivot,
                 {scale, 0},
                 {0, scale}};
  // The chain runs upwards, so counting down goes from the root's child to this object. With
  // rootAt = 2 the indexes are 1, then 0; on the root's own object the loop is empty.
  for (size_t i = rootAt; i-- > 0;) {
    const Object& o = *chain[i];
    const Transform& t = o.GetTransform();
    const UiRect* r = Of(o);
    frame = frame.Then(ChildFrame(parentSize, parentPivot, r ? r->anchor_ : glm::vec2(0.5f), glm::vec2(t.LocalPosition()),
                                  t.LocalRotation(), glm::vec2(t.LocalScale())));
    // An object without a rect counts as zero-sized, so its children's anchors add nothing to
    // their position.
    parentSize = r ? r->size_ : glm::vec2(0);
    parentPivot = r ? r->pivot_ : glm::vec2(0.5f);
  }
  return frame;
}

std::optional<UiQuad> UiRect::ScreenCorners() const {
  auto frame = ScreenFrame();
  if (!frame) return std::nullopt;
  return RectCorners(*frame, Size(), pivot_);
}

std::optional<ScreenRect> UiRect::GetScreenRect() const {
  auto corners = ScreenCorners();
  if (!corners) return std::nullopt;
  // The box starts at a real corner, and all four are compared because rotation or a negative
  // scale can put the extremes at any of them.
  ScreenRect r{(*corners)[0], (*corners)[0]};
  for (auto& c : *corners) {
    r.min = glm::min(r.min, c);
    r.max = glm::max(r.max, c);
  }
  return r;
}

bool UiRect::ContainsScreenPoint(glm::vec2 point) const {
  auto frame = ScreenFrame();
  return frame && RectContains(*frame, Size(), pivot_, point);
}

std::optional<glm::vec2> UiRect::ScreenToLocal(glm::vec2 point) const {
  auto frame = ScreenFrame();
  if (!frame) return std::nullopt;
  return frame->Inverse(point);
}

}  // namespace engine
