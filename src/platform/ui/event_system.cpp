/*
 * Turns polled input into pointer events once per input pass. Process sends touches, or the mouse
 * when there are none, through Hover, Press and Release. Hover must run first, since it records
 * the chain of objects under the pointer that the other two pick their target from. Deliver
 * carries each event to an object's receivers. Objects are kept as handles between steps, because
 * any handler may destroy them.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/rx/guard.h"
#include "platform/ui/pointer_receiver.h"

namespace engine {
namespace {
EventSystem* g_current = nullptr;
const Engine* g_currentEngine = nullptr;

// The nearest object, from `from` up through its parents, with an active and enabled receiver.
Object* ReceivingObject(Object* from) {
  for (Object* o = from; o; o = o->GetTransform().Parent().Get())
    for (auto& c : o->Components())
      if (auto* r = dynamic_cast<PointerReceiver*>(c.get()); r && r->IsActiveAndEnabled()) return o;
  return nullptr;
}

Object* HitObject(const std::vector<ObjectHandle>& hovered) {
  return hovered.empty() ? nullptr : hovered.front().Get();
}
}  // namespace

// Every receiver on the object hears the event, in component order. A receiver removed, disabled
// or deactivated by an earlier one is skipped.
template <class F>
static void Deliver(ObjectHandle target, std::string_view what, F&& call) {
  Object* o = target.Get();
  if (!o) return;
  // Handles are gathered before any call, since a handler may add or remove components and upset a
  // loop over the live list.
  std::vector<ComponentHandle> receivers;
  for (auto& c : o->Components())
    if (dynamic_cast<PointerReceiver*>(c.get())) receivers.push_back(c->Handle());
  for (auto& h : receivers) {
    auto* r = dynamic_cast<PointerReceiver*>(h.Get());
    if (!r || !r->IsActiveAndEnabled()) continue;
    Guarded(fmt::format("{}.{}", r->TypeName(), what), [&] { call(*r); });
  }
}

EventSystem::EventSystem(Engine& engine) : engine_(engine), self_(std::make_shared<EventSystem*>(this)) {
  if (g_current && g_currentEngine == &engine)
    throw std::logic_error("only one event system may serve an engine");
  g_current = this;
  g_currentEngine = &engine;
  // The hook holds only a weak pointer, so it does nothing if it outlives this system.
  engine.AddInputPolledHook([weak = std::weak_ptr<EventSystem*>(self_)] {
    if (auto self = weak.lock()) (*self)->Process();
  });
}

EventSystem::~EventSystem() {
  self_.reset();
  // A system made later for another engine may have taken the place; it must not be cleared here.
  if (g_current == this) {
    g_current = nullptr;
    g_currentEngine = nullptr;
  }
}

EventSystem* EventSystem::Current() {
  return g_current && Engine::Current() == g_currentEngine ? g_current : nullptr;
}

UiHit EventSystem::Raycast(glm::vec2 screenPoint) const {
  return RaycastUi(screenPoint, engine_.Screen());
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
  const InputState& input = engine_.GetInput();
  if (pointerId < 0) return static_cast<bool>(Raycast(input.mousePosition));
  // An ended touch stays in the list until the next pass, so it is still answered for here.
  if (const Pointer* p = FindTouch(pointerId)) return p->overUi;
  // A touch this system has not processed yet (it was made during the frame).
  for (const Touch& t : input.touches)
    if (t.fingerId == pointerId) return static_cast<bool>(Raycast(t.position));
  return false;
}

EventSystem::Pointer* EventSystem::FindTouch(int fingerId) {
  for (auto& p : touches_)
    if (p.id == fingerId) return &p;
  return nullptr;
}

const EventSystem::Pointer* EventSystem::FindTouch(int fingerId) const {
  for (auto& p : touches_)
    if (p.id == fingerId) return &p;
  return nullptr;
}

void EventSystem::Process() {
  const InputState& input = engine_.GetInput();
  std::erase_if(touches_, [](const Pointer& p) { return p.ended; });
  // Also runs when the input has no touches but some are still tracked, so that those get
  // cancelled.
  if (!input.touches.empty() || !touches_.empty()) ProcessTouches(input);
  // As on a phone, the mouse stands in only when nothing touches the screen.
  if (input.touches.empty()) ProcessMouse(input);
}

void EventSystem::ProcessTouches(const InputState& input) {
  for (auto& p : touches_) p.seen = false;
  // Index loop: the input does not change during the pass, but touches_ grows.
  for (size_t i = 0; i < input.touches.size(); ++i) {
    const Touch t = input.touches[i];
    Pointer* p = FindTouch(t.fingerId);
    if (!p) {
      // Growing the list can move its elements, so `p` is looked up afresh for each touch and not
      // kept.
      touches_.push_back({});
      p = &touches_.back();
      p->id = t.fingerId;
      p->position = t.position;
    }
    p->seen = true;
    if (p->ended) continue;  // the same finger twice in one frame
    // Read before Hover overwrites the position; the drag test needs both.
    const glm::vec2 before = p->position;
    switch (t.phase) {
      case TouchPhase::Began:
        Release(*p, false);  // a press that never saw its end
        Hover(*p, t.position);
        Press(*p);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        Hover(*p, t.position);
        if (p->isPressed && p->position != before) {
          const PointerEventData e{p->id, p->position};
          Deliver(p->pressed, "pointer drag", [&](PointerReceiver& r) { r.HandlePointerDrag(e); });
        }
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        Hover(*p, t.position);
        // Order matters: Hover finds what lies under the final position, Release compares it with
        // the pressed object, and only then may ExitAll empty the chain.
        Release(*p, t.phase == TouchPhase::Ended);
        ExitAll(*p);
        p->ended = true;
        break;
    }
  }
  // A touch that vanished without ending counts as cancelled.
  for (auto& p : touches_) {
    if (p.seen || p.ended) continue;
    Release(p, false);
    ExitAll(p);
    // Unlike a touch that ended normally, a vanished one no longer counts as over the UI.
    p.overUi = false;
    p.ended = true;
  }
}

void EventSystem::ProcessMouse(const InputState& input) {
  Pointer& m = mouse_;
  const glm::vec2 before = m.position;
  Hover(m, input.mousePosition);
  if (input.mouseButtonDown) {
    // Closes a press still open from before, without a click, so each down is paired with an up.
    Release(m, false);
    Press(m);
  } else if (m.isPressed && m.position != before) {
    const PointerEventData e{m.id, m.position};
    Deliver(m.pressed, "pointer drag", [&](PointerReceiver& r) { r.HandlePointerDrag(e); });
  }
  // Checked after the press, so a button that went down and up within one frame still gives down,
  // up and click in this pass.
  if (m.isPressed && !input.mouseButton) Release(m, true);
}

void EventSystem::Hover(Pointer& p, glm::vec2 position) {
  p.position = position;
  const UiHit hit = Raycast(position);
  p.overUi = static_cast<bool>(hit);
  // Runs every frame the mouse is down: the lists trade places instead of being made anew.
  hoverChain_.clear();
  for (Object* o = hit.object.Get(); o; o = o->GetTransform().Parent().Get()) hoverChain_.push_back(o->Handle());
  // After both swaps `hoverLeft_` has the old chain, `p.hovered` the new one and `hoverChain_` a
  // spare buffer. This is done before any handler runs.
  hoverLeft_.swap(p.hovered);
  p.hovered.swap(hoverChain_);
  const PointerEventData e{p.id, position};
  // Moving from an icon in a button to the panel around it sends exit to the icon and the button,
  // but not to the panel, which is in both chains.
  for (const ObjectHandle& h : hoverLeft_)
    if (std::find(p.hovered.begin(), p.hovered.end(), h) == p.hovered.end())
      Deliver(h, "pointer exit", [&](PointerReceiver& r) { r.HandlePointerExit(e); });
}

void EventSystem::Press(Pointer& p) {
  Object* target = ReceivingObject(HitObject(p.hovered));
  // Set even when nothing receives the press. The empty handle then makes Release send nothing, so
  // a press on bare screen cannot click a button it is later released over.
  p.isPressed = true;
  p.pressed = target ? target->Handle() : ObjectHandle();
  const PointerEventData e{p.id, p.position};
  Deliver(p.pressed, "pointer down", [&](PointerReceiver& r) { r.HandlePointerDown(e); });
}

void EventSystem::Release(Pointer& p, bool allowClick) {
  if (!p.isPressed) return;
  p.isPressed = false;
  // The press is cleared before handlers run, so the pointer no longer counts as pressed while
  // they do.
  const ObjectHandle pressed = std::exchange(p.pressed, ObjectHandle());
  if (!pressed) return;
  const PointerEventData e{p.id, p.position};
  Deliver(pressed, "pointer up", [&](PointerReceiver& r) { r.HandlePointerUp(e); });
  if (!allowClick) return;
  // Looked up after the up event, so a handler that disabled the only receiver there prevents the
  // click. Pressing a button's icon and releasing on its label still clicks when neither has a
  // receiver, as both lead to the button.
  Object* over = ReceivingObject(HitObject(p.hovered));
  if (over && over->Handle() == pressed)
    Deliver(pressed, "pointer click", [&](PointerReceiver& r) { r.HandlePointerClick(e); });
}

void EventSystem::ExitAll(Pointer& p) {
  // The chain is taken out first, so the pointer already hovers nothing when the handlers run.
  const auto left = std::exchange(p.hovered, {});
  const PointerEventData e{p.id, p.position};
  for (const ObjectHandle& h : left)
    Deliver(h, "pointer exit", [&](PointerReceiver& r) { r.HandlePointerExit(e); });
}

}  // namespace engine
