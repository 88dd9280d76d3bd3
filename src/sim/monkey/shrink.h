#pragma once
// Shrinks a failing list of commands to a short one that still fails: runs of waits merged into
// one, delta debugging (ddmin) down to single commands, then each command that only mattered for
// the time it took turned into a wait of that time, and ddmin again.
#include <functional>
#include <vector>

#include "sim/script/script.h"

namespace sim {

struct ShrinkResult {
  std::vector<Command> commands;
  int tries = 0;  // how many candidate lists were played
};

// `fails` plays a candidate and says whether it still fails the same way. `maxTries` bounds the work;
// the best list found by then is returned.
ShrinkResult Shrink(std::vector<Command> commands, const std::function<bool(const std::vector<Command>&)>& fails,
                    int maxTries = 3000);

}  // namespace sim
