/*
 * Registers options on a CLI11 app that write straight into the caller's MediaRequest; an option
 * left out of the command line keeps the value already there.
 */
#include "sim/cli/media_options.h"

#include <CLI/CLI.hpp>

#include "sim/run/run_media.h"

namespace sim {

// Options hold references into r, so r must outlive the parsing of app. Range checks fail during
// that parse.
void AddMediaOptions(CLI::App& app, MediaRequest& r) {
  app.add_option("--video", r.video, "write the run as a film: H.264 and the sound as AAC, in an MP4 file");
  app.add_option("--video-fps", r.videoFps, "frames a second of the film, 1 to 30 (default 30: every frame)")
      ->check(CLI::Range(1, 30));
  app.add_option("--video-scale", r.videoScale, "the film's size as a share of the screen (default 0.5)")
      ->check(CLI::Range(0.05, 1.0));
  app.add_option("--audio", r.audio, "write the run's sound as a WAV file");
  app.add_option("--report", r.report,
                 "write a page of the run into this folder (index.html: time line, frames, trace; frames are "
                 "rendered into it unless --frames is given)");
}

}  // namespace sim
