#pragma once
// The run options every command that plays the app shares (run, demo, play): the phone, the room,
// the folders, the seed and the outputs, as command-line flags.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/host/sim_options.h"
#include "sim/run/run_media.h"

namespace CLI {
class App;
}

namespace sim {

struct CommonFlags {
  std::string profile;
  std::string platform;
  std::string screen;
  std::string model, system, appVersion;
  std::string camera, photos, storage, ar;
  std::string gallery;  // writable or full
  std::string room;
  std::string data = "out/data";
  bool fresh = false;
  std::string content;
  std::string seed = "1";  // checked by BuildOptions: a whole number that fits 64 bits
  std::string trace;
  std::string frames;
  double frameInterval = 1.0;
  bool realtime = false;
  bool quiet = false;
  bool noLog = false;
  std::string record;  // write what the app was given as an input script
  bool strict = false;  // content errors the app lives through still exit 2
  MediaRequest media;   // --video, --audio, --report
};

void AddCommon(CLI::App& app, CommonFlags& f);
bool BuildOptions(const CommonFlags& f, SimOptions& o, std::vector<std::string>& errors);

// The flags that decide what the app does (the phone, the room, the content, the seed, a fresh
// start, the log), as words of a command line: the "options" line of a recorded session.
std::vector<std::string> AppOptionWords(const CommonFlags& f);
// The same as a script's "options" line, each word quoted where the script language needs it.
std::string OptionsLine(const CommonFlags& f);

// The first lines of a recording: what made it, how to replay it, and the options line.
std::vector<std::string> RecordingHeader(const CommonFlags& f, const std::string& madeBy);

// Reads a script's "options" words into `flags`, then the command line's own words (`args`, as
// typed after the subcommand) over them, so that what the command line says wins. False with
// the reason when the options line holds a word the run does not know.
bool ApplyScriptOptions(const std::vector<std::string>& words, const std::vector<std::string>& args,
                        CommonFlags& flags, std::string* error);

}  // namespace sim
