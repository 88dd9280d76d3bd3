#pragma once
// The command-line options of a run's film, sound and report (--video, --video-fps,
// --video-scale, --audio, --report).
namespace CLI {
class App;
}

namespace sim {
struct MediaRequest;
void AddMediaOptions(CLI::App& app, MediaRequest& request);
}  // namespace sim
