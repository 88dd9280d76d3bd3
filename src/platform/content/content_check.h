#pragma once
// The content check: builds every scene and template (without running any component's steps),
// parses and validates every timeline against the hook table and its animation clips against its
// model, loads every model (counted with the other files), and runs the extra checks it is given
// (the app's story files, say). Reports every problem, not only the first.
#include <functional>
#include <vector>

#include "platform/content/content_problem.h"

namespace engine {

class ContentLibrary;
class Resources;
class HookTable;

struct ContentCheckReport {
  std::vector<ContentProblem> problems;
  int scenes = 0, templates = 0, timelines = 0, others = 0;
};

using ExtraContentCheck = std::function<int(Resources&, std::vector<ContentProblem>&)>;  // returns files checked

// Needs no engine to exist: it makes its own for the building.
ContentCheckReport CheckContent(ContentLibrary& library, Resources& resources, const HookTable* hooks,
                                const std::vector<ExtraContentCheck>& extra = {});

}  // namespace engine
