#include "sim/monkey/shrink.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

using Try = std::function<bool(const std::vector<Command>&)>;

std::vector<Command> Without(const std::vector<Command>& all, size_t begin, size_t end) {
  std::vector<Command> out(all.begin(), all.begin() + static_cast<long>(begin));
  out.insert(out.end(), all.begin() + static_cast<long>(end), all.end());
  return out;
}

// Frames a command takes when played (scripts run at 30 frames a second); -1 for one that takes
// none of its own.
int FramesTaken(const Command& c) {
  auto frames = [](const Duration& d) { return d.frames >= 0 ? d.frames : static_cast<int>(std::lround(d.seconds * 30)); };
  switch (c.kind) {
    case CommandKind::Wait:
      return frames(c.duration);
    case CommandKind::TapPoint:
    case CommandKind::TapCenter:
    case CommandKind::TapObject:
    case CommandKind::TapSceneObject:
      return 2;
    case CommandKind::Hold:
      return std::max(1, frames(c.duration)) + 1;
    case CommandKind::Pinch:
      return std::max(2, frames(c.duration)) + 2;
    case CommandKind::Walk:
      return std::max(1, frames(c.duration));
    default:
      // An input of one frame (a finger, the back key, pause, resume) advances it once.
      return GivenInOneFrame(c.kind) && AdvancesAFrame(c.kind) ? 1 : -1;
  }
}

Command WaitFrames(int n) {
  Command c;
  c.kind = CommandKind::Wait;
  c.duration.frames = n;
  return c;
}

// Runs of waits become one wait of all their frames: the same frames, played the same way.
std::vector<Command> MergeWaits(const std::vector<Command>& in) {
  std::vector<Command> out;
  for (const Command& c : in) {
    if (c.kind == CommandKind::Wait && !out.empty() && out.back().kind == CommandKind::Wait) {
      out.back() = WaitFrames(FramesTaken(out.back()) + FramesTaken(c));
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// ddmin: split into n chunks; keep a chunk alone, or everything but a chunk, when it still fails.
std::vector<Command> Ddmin(std::vector<Command> commands, const Try& tryList) {
  size_t n = 2;
  while (commands.size() >= 2) {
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
  return commands;
}

}  // namespace

ShrinkResult Shrink(std::vector<Command> commands, const std::function<bool(const std::vector<Command>&)>& fails,
                    int maxTries) {
  ShrinkResult result;
  const Try tryList = [&](const std::vector<Command>& candidate) {
    if (result.tries >= maxTries) return false;
    ++result.tries;
    return fails(candidate);
  };
  if (std::vector<Command> merged = MergeWaits(commands); merged.size() < commands.size() && tryList(merged))
    commands = std::move(merged);
  commands = Ddmin(std::move(commands), tryList);
  // A command that only mattered for the time it took becomes a wait of that time.
  for (size_t i = commands.size(); i-- > 0;) {
    const int frames = FramesTaken(commands[i]);
    if (commands[i].kind == CommandKind::Wait || frames < 0 || i >= commands.size()) continue;
    std::vector<Command> candidate = commands;
    candidate[i] = WaitFrames(frames);
    candidate = MergeWaits(candidate);
    if (tryList(candidate)) {
      commands = std::move(candidate);
      i = std::min(i, commands.size());
    }
  }
  commands = Ddmin(std::move(commands), tryList);
  result.commands = std::move(commands);
  return result;
}

}  // namespace sim
