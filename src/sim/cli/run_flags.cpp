/*
 * Takes a run's flags from the command line to SimOptions, and back to text for a recording.
 * AddCommon binds the options to a CommonFlags, most of them as plain words, and BuildOptions
 * later parses those words and layers them over the device defaults and the profile file. In the
 * other direction, AppOptionWords lists the flags that were set, OptionsLine quotes them into one
 * line, and RecordingHeader puts that line into a script. ApplyScriptOptions reads such words
 * back, and has to run before BuildOptions for them to count.
 */
#include "sim/cli/run_flags.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

#include <fmt/format.h>

#include "sim/cli/media_options.h"
#include "sim/cli/profile_file.h"

namespace sim {

// The app keeps references into f, so f must outlive the parse. ApplyScriptOptions registers the
// same set, which lets a script's options line use the names known on the command line.
void AddCommon(CLI::App& app, CommonFlags& f) {
  app.add_option("--profile", f.profile, "device profile file (JSON; see docs/simulator.md)");
  app.add_option("--platform", f.platform, "android, ios or editor (default android)");
  app.add_option("--screen", f.screen, "screen size WIDTHxHEIGHT in pixels (default 1080x1920)");
  app.add_option("--model", f.model, "device model name");
  app.add_option("--system", f.system, "operating system description");
  app.add_option("--app-version", f.appVersion, "the app's version string");
  app.add_option("--camera", f.camera, "camera permission: granted, refused, grants-when-asked, ...");
  app.add_option("--photos", f.photos, "photo library / gallery permission (as --camera)");
  app.add_option("--storage", f.storage, "Android storage permission (as --camera)");
  app.add_option("--gallery", f.gallery, "the gallery: writable, or full (every save fails)");
  app.add_option("--ar", f.ar, "AR support: supported, fatal, package-missing, unsupported-config");
  app.add_option("--room", f.room, "room file (default content/rooms/living_room.json)");
  app.add_option("--data", f.data, "data folder: key-value store, photos, app files (default out/data)");
  app.add_flag("--fresh", f.fresh, "start from an empty data folder (otherwise progress carries over)");
  app.add_option("--content", f.content, "content folder (default: the built-in one)");
  app.add_option("--seed", f.seed, "seed for every random draw (default 1)");
  app.add_option("--trace", f.trace, "write the trace as JSON Lines to this file");
  app.add_option("--frames", f.frames, "write rendered frames (PNG) and a contact sheet into this folder");
  app.add_option("--frame-interval", f.frameInterval, "seconds of app time between rendered frames (default 1)");
  app.add_flag("--realtime", f.realtime, "pace the run to the wall clock");
  app.add_flag("--quiet", f.quiet, "print only the summary, not the trace");
  app.add_flag("--no-log", f.noLog, "leave the app's log switch as the app sets it");
  app.add_option("--record", f.record, "write what the app was given as an input script that replays the run");
  app.add_flag("--strict", f.strict, "exit 2 when the app met any content error, even one it lived through");
  AddMediaOptions(app, f.media);
}

// Later layers win: defaults for the platform, then the profile, then single flags. With "camera":
// "refused" in the profile and --camera granted, the camera ends up granted. Errors are gathered,
// not thrown, so one call can report several bad flags. The result is false if the list holds any
// error, including one that was there before the call.
bool BuildOptions(const CommonFlags& f, SimOptions& o, std::vector<std::string>& errors) {
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  std::string error;
  // Parsed ahead of the profile because DeviceProfile::For needs a platform to choose its
  // defaults.
  if (!f.platform.empty() && !ParsePlatform(f.platform, platform, error)) errors.push_back("--platform: " + error);
  o.device = DeviceProfile::For(platform, f.data);
  if (!f.profile.empty()) ApplyProfileFile(f.profile, o, errors);
  // The profile may have changed the platform, so the flag is applied again. A word that does not
  // parse was already reported above and is passed over here.
  if (!f.platform.empty() && ParsePlatform(f.platform, platform, error)) o.device.platform = platform;
  o.device.dataFolder = f.data;
  // An empty value means the flag was not given, and the answer from the defaults or the profile
  // stands.
  auto consent = [&](const std::string& flag, const std::string& value, Consent& out) {
    if (!value.empty() && !ParseConsent(value, out, error)) errors.push_back(flag + ": " + error);
  };
  consent("--camera", f.camera, o.device.camera);
  consent("--photos", f.photos, o.device.photos);
  if (!f.storage.empty()) {
    Consent c;
    // A map entry is added only for a valid answer; without one, SyncArWithDevice falls back on
    // the photos permission.
    if (ParseConsent(f.storage, c, error)) o.device.otherAndroidPermissions[kAndroidWriteStorage] = c;
    else errors.push_back("--storage: " + error);
  }
  if (!f.gallery.empty() && !ParseGallery(f.gallery, o.device.galleryWritable, error))
    errors.push_back("--gallery: " + error);
  if (!f.ar.empty() && !ParseArSupport(f.ar, o.ar.availability, error)) errors.push_back("--ar: " + error);
  if (!f.screen.empty() && !ParseScreen(f.screen, o.screenWidth, o.screenHeight, error))
    errors.push_back("--screen: " + error);
  if (!f.model.empty()) o.device.deviceModel = f.model;
  if (!f.system.empty()) o.device.operatingSystem = f.system;
  if (!f.appVersion.empty()) o.device.appVersion = f.appVersion;
  // Must follow the camera, photos and storage flags, or the AR settings would be derived from
  // answers that a flag then replaces.
  SyncArWithDevice(o);
  o.room = f.room;
  o.fresh = f.fresh;
  o.contentDir = f.content;
  if (!ParseSeed(f.seed, o.seed, error)) errors.push_back("--seed: " + error);
  // NaN compares false with everything, so "<= 0" alone would let it through; isfinite stops both
  // NaN and infinity.
  if (!std::isfinite(f.frameInterval) || f.frameInterval <= 0)
    errors.push_back(fmt::format("--frame-interval: expected a positive number of seconds, found {}", f.frameInterval));
  o.logEnabled = !f.noLog;
  // Sound samples are kept only when one of the requested media needs them.
  o.keepAudioSamples = f.media.NeedsSound();
  return errors.empty();
}

// Options that say where a run writes or how it is shown, such as --data, --trace, --frames and
// --quiet, are not listed, so a recording does not carry them into its replay.
std::vector<std::string> AppOptionWords(const CommonFlags& f) {
  // The flags that take a value, in the order the line gives them; an empty one is left out.
  static constexpr std::pair<const char*, std::string CommonFlags::*> kValued[] = {
      {"--profile", &CommonFlags::profile}, {"--platform", &CommonFlags::platform},
      {"--screen", &CommonFlags::screen},   {"--model", &CommonFlags::model},
      {"--system", &CommonFlags::system},   {"--app-version", &CommonFlags::appVersion},
      {"--camera", &CommonFlags::camera},   {"--photos", &CommonFlags::photos},
      {"--storage", &CommonFlags::storage}, {"--gallery", &CommonFlags::gallery},
      {"--ar", &CommonFlags::ar},           {"--room", &CommonFlags::room},
      {"--content", &CommonFlags::content}, {"--seed", &CommonFlags::seed},
  };
  std::vector<std::string> w;
  // Pointers to members let one loop read the fields; a new text flag that should survive into
  // recordings needs its own row in the table.
  for (const auto& [flag, member] : kValued) {
    if ((f.*member).empty()) continue;
    w.push_back(flag);
    w.push_back(f.*member);
  }
  // Switches have no value, so the name alone is added, and only when the switch is on.
  if (f.fresh) w.push_back("--fresh");
  if (f.noLog) w.push_back("--no-log");
  return w;
}

// Words with a space, tab, quote, #, semicolon or backslash are wrapped in quotes, with quotes and
// backslashes escaped. The model My Phone gives: options --model "My Phone".
std::string OptionsLine(const CommonFlags& f) {
  std::string options = "options";
  for (const std::string& w : AppOptionWords(f)) {
    const bool plain = !w.empty() && w.find_first_of(" \t\"#;\\") == std::string::npos;
    std::string quoted = "\"";
    for (char c : w) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    options += " " + (plain ? w : quoted + "\"");
  }
  return options;
}

std::vector<std::string> RecordingHeader(const CommonFlags& f, const std::string& madeBy) {
  char when[64] = "";
  const std::time_t now = std::time(nullptr);
  // gmtime matches the literal "UTC" in the format, and the 20 characters it makes for a
  // four-digit year fit the buffer.
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
  std::vector<std::string> header = {
      "# Recorded by " + madeBy + ", " + when + ".",
      "# Replay it headless: velkin-sim run THIS-FILE [--trace FILE] (flags given there win over the options line).",
      OptionsLine(f),
  };
  // Without --fresh the run depends on what was in the data folder, which the script does not
  // contain, so the header says so.
  if (!f.fresh)
    header.push_back("# Not a fresh start: the app began with the progress in " + f.data + " at the time.");
  return header;
}

// Parses both sources into the same flags, script first, so that the command line overrides it. A
// script line with --camera refused --model A and a command line with --camera granted give a
// granted camera and model A. If a parse fails, flags may already hold values from the script.
bool ApplyScriptOptions(const std::vector<std::string>& words, const std::vector<std::string>& args,
                        CommonFlags& flags, std::string* error) {
  auto parse = [&](std::vector<std::string> given, bool positional, const char* what) {
    CLI::App app;
    app.allow_extras(positional);  // the command line also holds the script and the command's own flags
    AddCommon(app, flags);
    // CLI11 takes words from the back of the vector it is given, so they must be handed over in
    // reverse order.
    std::reverse(given.begin(), given.end());
    try {
      app.parse(given);
    } catch (const CLI::ParseError& e) {
      if (error) *error = std::string(what) + ": " + e.what();
      return false;
    }
    return true;
  };
  return parse(words, false, "the script's options line") && parse(args, true, "the command line");
}

}  // namespace sim
