#pragma once
// Where an app's timelines play, for the content check. A timeline's clips name objects relative to
// the player it is loaded onto (or from the roots of that player's scene), so whether they reach
// anything depends on where it plays: the app says which timelines it loads onto which player (a
// player's own "asset" plays on it too), and the check looks at every scene as it can be while it
// runs, with every template it may instantiate placed in it. Reported, each at its place:
//   - a timeline the app loads by name that does not exist (also one a clip loads next, and a
//     player's own asset);
//   - an event clip whose target object or component the player cannot reach;
//   - an activation clip whose target object does not exist below the player;
//   - a stage whose player no scene holds.
#include <string>
#include <vector>

#include "platform/content/content_problem.h"

namespace engine {

class ContentLibrary;
class HookTable;
class Resources;

struct TimelineStage {
  // The component type that sits beside the TimelinePlayer these timelines play on: qualified or,
  // when unambiguous, its last part.
  std::string host;
  // Resource paths the app loads onto that player by name ("TIMELINE/Idle").
  std::vector<std::string> timelines;
  // Hook operations whose text argument names the timeline loaded next onto the same player, as a
  // name inside `folder` ("PlayNextPlayableAssets" with "Idle").
  std::vector<std::string> loadsNext;
  std::string folder = "TIMELINE/";
};

// Returns the scenes looked at. Problems of the scene and template files themselves are left to the
// scene and template check (the builds here discard them).
int CheckTimelineStages(ContentLibrary& library, Resources& resources, const HookTable& hooks,
                        const std::vector<TimelineStage>& stages, std::vector<ContentProblem>& problems);

}  // namespace engine
