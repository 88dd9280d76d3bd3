/*
 * Checks that timelines can reach their targets wherever they may play. The timelines of each
 * stage are gathered once; then every scene is built in a scratch engine and its objects are
 * walked. On each TimelinePlayer, CheckReach tests the player's own asset and the timelines of the
 * stages whose host component sits beside it. Findings merges equal problems across scenes, so it
 * is emptied into the result after the last scene.
 */
#include "platform/content/timeline_stage_check.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/content/content_library.h"
#include "platform/loop/engine.h"
#include "platform/object/component.h"
#include "platform/object/object.h"
#include "platform/resources/resources.h"
#include "platform/timeline/hook_table.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_binding.h"
#include "platform/timeline/timeline_loader.h"
#include "platform/timeline/timeline_player.h"

namespace engine {
namespace {

using Assets = std::vector<std::shared_ptr<const TimelineAsset>>;

// A timeline name is one file name inside the folder.
bool PlainName(const std::string& name) {
  // Refusing separators and dot names keeps folder plus name inside the folder: "Idle" passes,
  // "../Idle" does not.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The timelines a stage plays: the app's, then those their clips load next, each once.
Assets GatherTimelines(const TimelineStage& stage, const std::filesystem::path& root, Resources& resources,
                       std::vector<ContentProblem>& problems) {
  Assets assets;
  // Holds every path met, present or missing, so two timelines that load each other do not loop
  // and a missing one is reported once.
  std::set<std::string> seen;
  std::vector<std::string> queue;
  auto exists = [&](const std::string& path) { return std::filesystem::is_regular_file(root / (path + ".json")); };
  for (const std::string& path : stage.timelines) {
    if (!seen.insert(path).second) continue;
    if (exists(path)) queue.push_back(path);
    else
      problems.push_back({(root / (path + ".json")).string(), 0, "",
                          fmt::format("missing: the app loads the timeline \"{}\" by name onto the player beside {}",
                                      path, stage.host)});
  }
  // Goes by index because the loop body appends to queue, which would invalidate iterators.
  for (size_t i = 0; i < queue.size(); ++i) {
    std::vector<ContentProblem> ignored;  // the timeline check reports the file's own problems
    auto asset = LoadTimelineAsset(resources, queue[i], ignored);
    if (!asset) continue;
    assets.push_back(asset);
    for (const EventClip& clip : asset->Events()) {
      // An event leads to another timeline only if it has an argument and its operation is one the
      // stage lists in loadsNext.
      if (!clip.argument || std::find(stage.loadsNext.begin(), stage.loadsNext.end(), clip.operation) == stage.loadsNext.end())
        continue;
      if (!PlainName(*clip.argument)) {
        problems.push_back(asset->Problem(clip.pointer + "/argument",
                                          fmt::format("\"{}\" is not a timeline name inside {}", *clip.argument, stage.folder)));
        continue;
      }
      // Plain joining, so folder must end in its separator: "TIMELINE/" and "Idle" give
      // "TIMELINE/Idle".
      const std::string next = stage.folder + *clip.argument;
      if (!seen.insert(next).second) continue;
      if (exists(next)) queue.push_back(next);
      else
        problems.push_back(asset->Problem(clip.pointer + "/argument",
                                          fmt::format("missing: {} loads the timeline \"{}\", which does not exist",
                                                      clip.operation, next)));
    }
  }
  return assets;
}

// Problems found in several scenes are reported once, naming them all.
class Findings {
 public:
  void Add(const TimelineAsset& asset, const std::string& pointer, std::string message, const std::string& scene) {
    // The scene is left out of the key so that scenes share an entry. The message is part of it,
    // so one that names another player's path stays a separate finding.
    const std::string key = asset.File() + '\n' + pointer + '\n' + message;
    // found_.size() is the index a new entry is about to take. For a known key try_emplace leaves
    // the old index in place.
    auto [it, fresh] = index_.try_emplace(key, found_.size());
    if (fresh) found_.push_back({asset.Problem(pointer, std::move(message)), {}});
    auto& scenes = found_[it->second].scenes;
    // Several players in one scene can raise the same problem, so the scene may already be listed.
    if (std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) scenes.push_back(scene);
  }
  // Call once, after the last Add: it moves the problems out. Scenes Title and Menu append "
  // (scenes Title, Menu)", Title alone " (scene Title)".
  void MoveTo(std::vector<ContentProblem>& problems) {
    for (auto& f : found_) {
      f.problem.message += fmt::format(" (scene{} {})", f.scenes.size() > 1 ? "s" : "", fmt::join(f.scenes, ", "));
      problems.push_back(std::move(f.problem));
    }
  }

 private:
  struct Found {
    ContentProblem problem;
    std::vector<std::string> scenes;
  };
  // Maps a key to a position in found_, which stays valid as the vector grows; found_ itself keeps
  // the order of discovery.
  std::map<std::string, size_t> index_;
  std::vector<Found> found_;
};

// For a scene target the first character is a marker and is cut from the object name shown; other
// targets are described relative to the player.
std::string Unreachable(const std::string& target, const Object& player) {
  if (IsSceneTarget(target))
    return fmt::format("\"{}\" cannot be reached from where the timeline plays: the scene has no active object \"{}\"",
                       target, target.substr(1));
  return fmt::format("\"{}\" cannot be reached from where the timeline plays: there is no such object below {}",
                     target, player.Path());
}

void CheckReach(const TimelineAsset& asset, Object& player, const HookTable& hooks, const std::string& scene,
                Findings& findings) {
  for (const EventClip& clip : asset.Events()) {
    HookTable::Lookup found = hooks.Find(clip.component, clip.operation);
    if (!found.operation) continue;  // the hook check reports it
    // The target is looked up from the player, so the same clip can pass on one player and fail on
    // another. The component is tested only once the target is found.
    Object* target = FindTimelineTarget(player, clip.target);
    if (!target) {
      findings.Add(asset, clip.pointer + "/target", Unreachable(clip.target, player), scene);
      continue;
    }
    if (!FindHookComponent(*target, *found.operation))
      findings.Add(asset, clip.pointer + "/component",
                   fmt::format("{} cannot be reached from where the timeline plays: {} has no {}", clip.operation,
                               target->Path(), found.operation->type),
                   scene);
  }
  // The target belongs to the track, but the problem is reported on each of its clips, because the
  // clips carry the pointers.
  for (const ActivationTrack& track : asset.Activations())
    if (!FindTimelineTarget(player, track.target))
      for (const ActivationClip& clip : track.clips)
        findings.Add(asset, clip.pointer + "/target", Unreachable(track.target, player), scene);
}

void ForEachObject(Engine& engine, const std::function<void(Object&)>& visit) {
  // A std::function, because a plain lambda cannot call itself by name. Parents are visited before
  // their children, and handles that no longer give an object are skipped.
  std::function<void(Object&)> walk = [&](Object& o) {
    visit(o);
    for (ObjectHandle child : o.GetTransform().Children())
      if (Object* c = child.Get()) walk(*c);
  };
  for (ObjectHandle root : engine.RootObjects())
    if (Object* o = root.Get()) walk(*o);
}

// Builds the scene with every template it names placed at its roots, as the scene may be while it
// runs; nothing of the app runs. Calls `visit` with the built engine.
void BuildWhole(ContentLibrary& library, const std::string& scene, const std::function<void(Engine&)>& visit) {
  // The engine lives only for this call, so visit must not keep pointers to its objects.
  Engine scratch;
  scratch.BeginCreationBatch();
  std::vector<std::string> named;
  // Set before Build, so that names met while building the scene are collected as well as those
  // met while placing templates.
  library.CollectTemplatesNamed(&named);
  library.Build(scene, scratch, nullptr);
  // Each template is placed once, which also ends the loop when templates name each other.
  std::set<std::string> placed;
  for (size_t i = 0; i < named.size(); ++i) {
    const std::string name = named[i];  // a copy: placing it may name more
    if (placed.insert(name).second) library.Instantiate(name, scratch, {}, nullptr, nullptr, nullptr);
  }
  // Must come before named goes out of scope, since the library was given its address.
  library.CollectTemplatesNamed(nullptr);
  // Discards the problems these builds raised, so they do not mix with the caller's.
  library.TakeProblems();
  visit(scratch);
}

}  // namespace

int CheckTimelineStages(ContentLibrary& library, Resources& resources, const HookTable& hooks,
                        const std::vector<TimelineStage>& stages, std::vector<ContentProblem>& problems) {
  struct Stage {
    // Points into the caller's stages, which must stay unchanged during the check.
    const TimelineStage* stage;
    // The registry's full name. The stage may give a shorter one, which would not equal TypeName()
    // below.
    std::string hostType;
    Assets timelines;
    bool found = false;
  };
  std::vector<Stage> known;
  for (const TimelineStage& stage : stages) {
    const ComponentType* host = library.Registry().Find(stage.host);
    if (!host) {
      problems.push_back({"", 0, "", fmt::format("timelines play beside \"{}\", which is not a known component type", stage.host)});
      // A stage with an unknown host is dropped here, so it is not reported again as found in no
      // scene.
      continue;
    }
    known.push_back({&stage, host->name, GatherTimelines(stage, library.Root(), resources, problems)});
  }
  Findings findings;
  // A player's own "asset" plays on that player.
  std::map<std::string, std::shared_ptr<const TimelineAsset>> ownAssets;
  auto ownAsset = [&](const std::string& path) {
    // A failed load stays cached as null, so each path is loaded at most once however many players
    // name it.
    auto [it, fresh] = ownAssets.try_emplace(path);
    std::vector<ContentProblem> ignored;  // the timeline check reports the file's own problems
    if (fresh) it->second = LoadTimelineAsset(resources, path, ignored);
    return it->second;
  };
  std::set<std::string> missingOwn;  // reported once, in the first scene that has it
  const std::vector<std::string> scenes = library.SceneNames();
  for (const std::string& scene : scenes) {
    BuildWhole(library, scene, [&](Engine& built) {
      ForEachObject(built, [&](Object& o) {
        const TimelinePlayer* player = o.GetComponent<TimelinePlayer>();
        // Stages count only on objects with a player; a host component alone does not mark its
        // stage as found.
        if (!player) return;
        if (!player->assetPath.empty()) {
          if (auto asset = ownAsset(player->assetPath)) CheckReach(*asset, o, hooks, scene, findings);
          else if (missingOwn.insert(o.Path() + '\n' + player->assetPath).second)
            problems.push_back({(library.Root() / "scenes" / (scene + ".json")).string(), 0, "",
                                fmt::format("missing: the TimelinePlayer on {} plays \"{}\", which is not a timeline",
                                            o.Path(), player->assetPath)});
        }
        // Runs in addition to the player's own asset, and one object may match several stages.
        for (Stage& s : known) {
          const auto& components = o.Components();
          if (std::none_of(components.begin(), components.end(), [&](auto& c) { return c->TypeName() == s.hostType; }))
            continue;
          s.found = true;
          for (auto& asset : s.timelines) CheckReach(*asset, o, hooks, scene, findings);
        }
      });
    });
  }
  // Waits for all scenes, because only then are the scene lists in the messages complete.
  findings.MoveTo(problems);
  // The count in this message covers the timelines that loaded, including those reached through
  // clips, not just the names the stage lists.
  for (const Stage& s : known)
    if (!s.found)
      problems.push_back({(library.Root() / "scenes").string(), 0, "",
                          fmt::format("no scene holds a TimelinePlayer beside {}, where the app plays {} timeline(s)",
                                      s.stage->host, s.stage->timelines.size())});
  return static_cast<int>(scenes.size());
}

}  // namespace engine
