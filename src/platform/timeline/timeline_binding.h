#pragma once
// A timeline's event clips resolved against a hook table once, so that firing a clip only finds
// its target and calls: the operation of each clip and its argument, already converted.
//
//   Validate   the content check: every clip must name a known operation with an argument that
//              converts; each problem with file, line and pointer
//   Bind       the same resolution, kept for playing (clips that do not resolve stay unbound and
//              are skipped)
//   Dispatch   one clip's call on its target component
#include <memory>
#include <string>
#include <vector>

#include "platform/content/content_problem.h"
#include "platform/timeline/hook_table.h"
#include "platform/timeline/timeline_asset.h"

namespace engine {

class Component;
class Object;

struct BoundEvent {
  const HookOperation* operation = nullptr;  // null when the clip does not resolve
  HookArgument argument;
  std::string where;  // "TIMELINE/Magic /events/3 Type.Operation", for log lines
};

class TimelineBinding {
 public:
  // Problems are added when `problems` is given.
  static std::shared_ptr<const TimelineBinding> Bind(std::shared_ptr<const TimelineAsset> asset,
                                                     std::shared_ptr<const HookTable> hooks,
                                                     std::vector<ContentProblem>* problems);

  const TimelineAsset& Asset() const { return *asset_; }
  const std::shared_ptr<const TimelineAsset>& AssetPtr() const { return asset_; }
  const HookTable& Hooks() const { return *hooks_; }
  // Parallel to Asset().Events().
  const std::vector<BoundEvent>& Events() const { return events_; }
  // The table's version when bound: a later registration calls for binding again.
  unsigned HooksVersion() const { return version_; }

  // Lets go of the asset and the hooks as the binding goes back to its pool.
  void Drop();

 private:
  std::shared_ptr<const TimelineAsset> asset_;
  std::shared_ptr<const HookTable> hooks_;  // keeps the operations the events point at
  std::vector<BoundEvent> events_;
  std::vector<BoundEvent> spareEvents_;  // kept from bigger timelines bound before
  unsigned version_ = 0;
};

// True when every event clip resolves; problems are added for the others.
bool Validate(const TimelineAsset& asset, const HookTable& hooks, std::vector<ContentProblem>& problems);

// Calls a bound clip's operation on the component of its type on the clip's target, found below
// `from` (the player's object). A missing target object or component, or one whose creation step has
// not run, is logged and skipped; a throwing operation is logged. True when the operation ran.
bool Dispatch(Object& from, const EventClip& clip, const BoundEvent& bound);

// The component of the operation's type on `target` (or of a type derived from it); null when none.
Component* FindHookComponent(const Object& target, const HookOperation& op);

// The object a clip's target path names below `from` ("" and "." name `from` itself), active or not;
// a scene path ("/DissolveManager") names an active object from the roots of the loaded scene and the
// persistent set.
Object* FindTimelineTarget(Object& from, const std::string& path);

}  // namespace engine
