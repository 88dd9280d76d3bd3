/*
 * Runs the AR step of each frame: the hook added by Install calls RunArPhase, which ticks the
 * service and then moves the registered followers. Followers join and leave through handles, so a
 * destroyed component is noticed before its ArFollower pointer is used.
 */
#include "platform/ar/ar_bridge.h"

#include <algorithm>
#include <memory>

#include "platform/ar/ar_service.h"
#include "platform/loop/engine.h"
#include "platform/rx/guard.h"

namespace engine::ar {

ArBridge::ArBridge(Engine& engine, ArService& service) : engine_(engine), service_(service) {
  Engine* e = &engine_;
  pause_ = service_.OnAppPause([e](bool paused) { e->SendApplicationPause(paused); });
}

ArBridge& ArBridge::Install(Engine& engine, ArService& service) {
  // A second Install returns the existing bridge and ignores the service passed in; adding the
  // hook again would tick the service twice a frame.
  if (ArBridge* existing = Of(engine)) return *existing;
  ArBridge& bridge =
      engine.Services().GetOrCreate<ArBridge>([&] { return std::make_unique<ArBridge>(engine, service); });
  ArBridge* b = &bridge;
  engine.AddPhaseHook(Phase::AR, [b] { b->RunArPhase(); });
  return bridge;
}

ArBridge* ArBridge::Of(const Engine& engine) {
  return engine.Services().Get<ArBridge>();
}

void ArBridge::AddFollower(ComponentHandle follower) {
  if (std::any_of(followers_.begin(), followers_.end(), [&](const Follower& f) { return f.handle == follower; }))
    return;
  followers_.push_back({follower, dynamic_cast<ArFollower*>(follower.Get())});
}

void ArBridge::RemoveFollower(ComponentHandle follower) {
  std::erase_if(followers_, [&](const Follower& f) { return f.handle == follower; });
}

void ArBridge::RunArPhase() {
  service_.Tick(engine_.GetTime().FrameCount(), engine_.GetTime().Seconds());
  // Followers may come and go while others follow (a handler may destroy an anchor's object).
  std::erase_if(followers_, [](const Follower& f) { return !f.handle; });
  // Iterates over a copy, since a follower that adds or removes others would invalidate iterators
  // into followers_. One added during the pass first follows in the next frame.
  following_.assign(followers_.begin(), followers_.end());  // reuses its room
  for (const Follower& f : following_) {
    Component* c = f.handle.Get();
    if (!c || !c->IsActiveAndEnabled() || !f.follower) continue;
    Guarded("AR follower", [&] { f.follower->FollowArService(service_); });
  }
}

}  // namespace engine::ar
