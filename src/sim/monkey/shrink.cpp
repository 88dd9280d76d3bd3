#include "sim/monkey/shrink.h"

#include <algorithm>

namespace sim {
namespace {

std::vector<Command> Without(const std::vector<Command>& all, size_t begin, size_t end) {
  std::vector<Command> out(all.begin(), all.begin() + static_cast<long>(begin));
  out.insert(out.end(), all.begin() + static_cast<long>(end), all.end());
  return out;
}

}  // namespace

ShrinkResult Shrink(std::vector<Command> commands, const std::function<bool(const std::vector<Command>&)>& fails,
                    int maxTries) {
  ShrinkResult result;
  auto tryList = [&](const std::vector<Command>& candidate) {
    if (result.tries >= maxTries) return false;
    ++result.tries;
    return fails(candidate);
  };
  // ddmin: split into n chunks; keep a chunk alone, or everything but a chunk, when it still fails.
  size_t n = 2;
  while (commands.size() >= 2 && result.tries < maxTries) {
    const size_t chunk = (commands.size() + n - 1) / n;
    bool reduced = false;
    for (size_t begin = 0; begin < commands.size() && !reduced; begin += chunk) {
      const size_t end = std::min(commands.size(), begin + chunk);
      std::vector<Command> alone(commands.begin() + static_cast<long>(begin), commands.begin() + static_cast<long>(end));
      if (alone.size() < commands.size() && tryList(alone)) {
        commands = std::move(alone);
        n = 2;
        reduced = true;
      }
    }
    for (size_t begin = 0; begin < commands.size() && !reduced && n > 2; begin += chunk) {
      std::vector<Command> rest = Without(commands, begin, std::min(commands.size(), begin + chunk));
      if (tryList(rest)) {
        commands = std::move(rest);
        n = std::max<size_t>(n - 1, 2);
        reduced = true;
      }
    }
    if (!reduced) {
      if (n >= commands.size()) break;
      n = std::min(commands.size(), n * 2);
    }
  }
  // One command at a time, from the end (later commands depend on earlier ones, not the reverse).
  for (size_t i = commands.size(); i-- > 0 && commands.size() > 1 && result.tries < maxTries;) {
    std::vector<Command> rest = Without(commands, i, i + 1);
    if (tryList(rest)) commands = std::move(rest);
  }
  result.commands = std::move(commands);
  return result;
}

}  // namespace sim
