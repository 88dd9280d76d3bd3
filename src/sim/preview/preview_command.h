#pragma once
// `velkin-sim play [run options]`: the app in a window, played by hand (docs/preview.md).
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace sim {

struct CommonFlags;

struct PreviewFlags {
  std::string script;          // played in the window first, then the session goes on live
  std::string window;          // WIDTHxHEIGHT; empty: fitted to the desktop
  std::string shots = "out/preview";  // where F writes frames
  bool stats = false;          // print frame times at the end
  bool mute = false;           // no sound
  double quitAfter = 0;        // seconds of app time, then end (0: when the window closes)
};

void AddPreviewFlags(CLI::App& app, PreviewFlags& flags);
// The exit code: 0 when the window was closed, 1 when a check or the script failed, 2 when there is
// no display or the options or the script are bad.
// `args`: the words after the subcommand, which win over a script's options line.
// The window is the preview module's (libvelkin-preview.so, the only part that links SDL), loaded
// here: a headless run starts without SDL's libraries.
int RunPreview(CommonFlags flags, const PreviewFlags& preview, const std::vector<std::string>& args);

// The module's entry point, RunPreview's contract.
using RunPreviewFunction = int (*)(const CommonFlags& flags, const PreviewFlags& preview,
                                   const std::vector<std::string>& args);
inline constexpr const char* kPreviewModule = "libvelkin-preview.so";
inline constexpr const char* kRunPreviewSymbol = "velkin_run_preview";

}  // namespace sim
