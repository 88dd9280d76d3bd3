/*
 * Registers the options of the play subcommand and hands a session to the preview module, which is
 * looked up at run time rather than linked.
 */
#include "sim/preview/preview_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "sim/cli/run_flags.h"
#include "sim/modules/shared_module.h"

namespace sim {

// CLI11 keeps references to these fields and fills them when it parses, so f must outlive the
// parsing.
void AddPreviewFlags(CLI::App& app, PreviewFlags& f) {
  app.add_option("--script", f.script, "play this script (a recording) in the window first, then go on by hand");
  app.add_option("--window", f.window, "window size WIDTHxHEIGHT (default: fitted to the desktop)");
  app.add_option("--shots", f.shots, "folder for the frames F writes (default out/preview)");
  app.add_flag("--stats", f.stats, "print the frame times (app, render, present) at the end");
  app.add_flag("--mute", f.mute, "no sound");
  app.add_option("--quit-after", f.quitAfter, "end after this many seconds of app time");
}

int RunPreview(CommonFlags flags, const PreviewFlags& preview, const std::vector<std::string>& args) {
  std::string error;
  // A failed lookup gives null with the reason in error, and exit code 2.
  auto run = reinterpret_cast<RunPreviewFunction>(FindModuleSymbol(kPreviewModule, kRunPreviewSymbol, &error));
  if (!run) {
    std::fprintf(stderr, "velkin-sim play: %s\n", error.c_str());
    return 2;
  }
  return run(flags, preview, args);
}

}  // namespace sim
