#pragma once
// The preview's side panel: what the app shows and the simulator knows, beside the phone's screen
// (never over it): scene, state, hint, timeline and its time, open popups, the store's keys, the
// last trace lines, the phone's pose, the session (frames, pause, recording, speed) and the help.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "sim/preview/preview_window.h"
#include "sim/run/app_probe.h"

namespace sim {

struct PanelView {
  AppSnapshot app;
  std::optional<double> timelineTime;
  std::vector<std::pair<std::string, std::string>> store;  // key, value
  std::vector<std::string> trace;                          // the last lines, oldest first
  glm::vec3 position{0};
  float yaw = 0, pitch = 0;
  bool appPaused = false, trackingLost = false;
  long long frame = 0;
  double seconds = 0;
  bool simulationPaused = false;
  std::string recording;  // the file, or empty
  std::string playing;    // the script playing, or empty while the input is live
  std::string audio;      // the device, or why there is none
  double fps = 0;         // frames a second lately
  double frameMs = 0;     // app + render + present lately
  bool help = false;
};

// The help's lines: keys and what they do (also in docs/preview.md).
const std::vector<std::pair<const char*, const char*>>& HelpLines();

void DrawSidePanel(const WindowRect& area, const PanelView& view);

}  // namespace sim
