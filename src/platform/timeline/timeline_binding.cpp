/*
 * Turns a timeline's event clips into ready calls once, then fires them one at a time. Bind and
 * Validate share Resolve, which looks the operation up in the hook table and converts its
 * argument, so Dispatch has only the target object and component left to find. A binding shares
 * ownership of the hook table because its events hold raw pointers to operations. A clip that
 * fails to resolve keeps a null operation, which Dispatch skips silently.
 */
#include "platform/timeline/timeline_binding.h"

#include <fmt/format.h>

#include <iterator>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/object/component.h"
#include "platform/resources/recycler.h"
#include "platform/rx/guard.h"
#include "platform/timeline/clip_storage.h"

namespace engine {
namespace {

// Resolves one clip; adds a problem (when collecting) and leaves `out.operation` null when it does not.
void Resolve(const TimelineAsset& asset, const EventClip& clip, const HookTable& hooks, BoundEvent& out,
             std::vector<ContentProblem>* problems) {
  out.where.clear();
  fmt::format_to(std::back_inserter(out.where), "{} {} {}.{}", asset.Name(), clip.pointer, clip.component,
                 clip.operation);
  // Recycled slots and Validate's scratch event still hold an earlier clip's operation, so it is
  // cleared before either early return.
  out.operation = nullptr;
  auto found = hooks.Find(clip.component, clip.operation);
  if (!found.operation) {
    // An unknown operation on a known type is reported at /events/3/operation, say, and an unknown
    // type at /events/3/component.
    if (problems)
      problems->push_back(
          asset.Problem(clip.pointer + (found.typeFound ? "/operation" : "/component"), found.error));
    return;
  }
  std::string error;
  if (!found.operation->Convert(clip.argument, out.argument, error)) {
    if (problems)
      problems->push_back(asset.Problem(clip.argument ? clip.pointer + "/argument" : clip.pointer, error));
    return;
  }
  // Set last, so a non-null operation also means a converted argument.
  out.operation = found.operation;
}

// Bindings are made on every assignment of an asset: recycled, with their texts' storage.
Recycler<TimelineBinding>& Pool() {
  static auto* pool = new Recycler<TimelineBinding>([](TimelineBinding& b) { b.Drop(); });
  return *pool;
}

}  // namespace

// The events stay for reuse; their operation pointers must not be followed until Resolve has
// overwritten them.
void TimelineBinding::Drop() {
  asset_.reset();
  hooks_.reset();
}

Component* FindHookComponent(const Object& target, const HookOperation& op) {
  const auto& components = target.Components();
  // An exact type wins even when a derived component comes earlier in the list.
  for (auto& c : components)
    if (c->TypeName() == op.type) return c.get();
  // Added as a type derived from the one the hook was registered for.
  for (auto& c : components)
    if (op.isType(*c)) return c.get();
  return nullptr;
}

std::shared_ptr<const TimelineBinding> TimelineBinding::Bind(std::shared_ptr<const TimelineAsset> asset,
                                                             std::shared_ptr<const HookTable> hooks,
                                                             std::vector<ContentProblem>* problems) {
  std::shared_ptr<TimelineBinding> binding = Pool().Take();
  binding->version_ = hooks->Version();
  // One slot per clip, resolved or not, keeps index i on the same clip in both lists.
  ResizeKept(binding->events_, binding->spareEvents_, asset->Events().size());
  for (size_t i = 0; i < binding->events_.size(); ++i)
    Resolve(*asset, asset->Events()[i], *hooks, binding->events_[i], problems);
  binding->asset_ = std::move(asset);
  binding->hooks_ = std::move(hooks);
  return binding;
}

bool Validate(const TimelineAsset& asset, const HookTable& hooks, std::vector<ContentProblem>& problems) {
  // Counting from the incoming size keeps problems of other assets from failing this one.
  const size_t before = problems.size();
  BoundEvent scratch;
  for (auto& clip : asset.Events()) Resolve(asset, clip, hooks, scratch, &problems);
  return problems.size() == before;
}

Object* FindTimelineTarget(Object& from, const std::string& path) {
  if (path.empty() || path == ".") return &from;
  if (IsSceneTarget(path)) return from.GetEngine().FindByPath(std::string_view(path).substr(1)).Get();
  return from.GetTransform().Find(path).Get();
}

bool Dispatch(Object& from, const EventClip& clip, const BoundEvent& bound) {
  if (!bound.operation) return false;  // reported when bound
  // Looked up at each firing, not kept in the binding, so objects created or destroyed since Bind
  // are taken into account.
  Object* target = FindTimelineTarget(from, clip.target);
  if (!target) {
    if (IsSceneTarget(clip.target)) Log::Warning("{}: no active object \"{}\" in the scene", bound.where, clip.target);
    else Log::Warning("{}: no object \"{}\" below {}", bound.where, clip.target, from.Path());
    return false;
  }
  Component* component = FindHookComponent(*target, *bound.operation);
  if (!component || !component->Created()) {
    Log::Warning("{}: {} has no {}{}", bound.where, target->Path(), bound.operation->type,
                 component ? " that has been created" : "");
    return false;
  }
  return Guarded(bound.where, [&] { bound.operation->invoke(*component, bound.argument); });
}

}  // namespace engine
