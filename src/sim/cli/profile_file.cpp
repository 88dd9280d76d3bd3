/*
 * Turns the words and JSON keys that describe a simulated phone, and the run's seed, into option
 * values. Each Parse function takes one word, writes its output only once the word is accepted,
 * and otherwise fills the error and returns false; the caller adds where the word came from.
 * ApplyProfileFile runs these parsers over a JSON file, so a profile and a flag accept the same
 * words. SyncArWithDevice derives AR settings from the device's permissions, so it must run after
 * the profile and the flags have been applied.
 */
#include "sim/cli/profile_file.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/json_lines.h"
#include "platform/content/json_parse.h"

namespace sim {

// "refused" and "denied" mean the same. The three "when-asked" answers are kept apart from Granted
// and Denied because they describe a permission that is still undecided when the run starts.
bool ParseConsent(const std::string& w, Consent& out, std::string& error) {
  if (w == "granted") out = Consent::Granted;
  else if (w == "refused" || w == "denied") out = Consent::Denied;
  else if (w == "grants-when-asked") out = Consent::GrantsWhenAsked;
  else if (w == "refuses-when-asked") out = Consent::RefusesWhenAsked;
  else if (w == "dismisses-when-asked") out = Consent::DismissesWhenAsked;
  else {
    error = fmt::format("\"{}\" is not a permission answer (granted, refused, grants-when-asked, "
                        "refuses-when-asked, dismisses-when-asked)", w);
    return false;
  }
  return true;
}

bool ParsePlatform(const std::string& w, engine::RuntimePlatform& out, std::string& error) {
  if (w == "android") out = engine::RuntimePlatform::Android;
  else if (w == "ios") out = engine::RuntimePlatform::Ios;
  else if (w == "editor") out = engine::RuntimePlatform::Editor;
  else {
    error = fmt::format("\"{}\" is not a platform (android, ios, editor)", w);
    return false;
  }
  return true;
}

bool ParseArSupport(const std::string& w, ArAvailability& out, std::string& error) {
  if (w == "supported") out = ArAvailability::Supported;
  else if (w == "fatal") out = ArAvailability::FatalError;
  else if (w == "package-missing") out = ArAvailability::PackageNotAvailable;
  else if (w == "unsupported-config") out = ArAvailability::ConfigurationNotSupported;
  else {
    error = fmt::format("\"{}\" is not an AR support value (supported, fatal, package-missing, unsupported-config)", w);
    return false;
  }
  return true;
}

bool ParseScreen(const std::string& w, int& width, int& height, std::string& error) {
  int a = 0, b = 0;
  char x = 0, rest = 0;
  // The fourth conversion is there to catch trailing text: "1080x1920" fills three fields and
  // passes, "1080x1920p" fills four and is refused, and "1080" fills one. Zero and negative sizes
  // fall to the lower limit of 16.
  if (std::sscanf(w.c_str(), "%d%c%d%c", &a, &x, &b, &rest) != 3 || (x != 'x' && x != 'X') || a < 16 || b < 16 ||
      a > 8192 || b > 8192) {
    error = fmt::format("\"{}\" is not a screen size (WIDTHxHEIGHT, 16 to 8192 pixels each)", w);
    return false;
  }
  width = a;
  height = b;
  return true;
}

bool ParseGallery(const std::string& w, bool& writable, std::string& error) {
  if (w != "writable" && w != "full") {
    error = fmt::format("\"{}\" is not a gallery state (writable, full)", w);
    return false;
  }
  writable = w == "writable";
  return true;
}

// Rebuilds the AR permissions from the device's, clearing the old list first, so calling it again
// does not add the storage permission twice.
void SyncArWithDevice(SimOptions& options) {
  // Only a permission already granted counts; a camera that grants when asked starts as false
  // here.
  options.ar.cameraPermission = options.device.camera == Consent::Granted;
  options.ar.androidPermissions.clear();
  auto storage = options.device.otherAndroidPermissions.find(kAndroidWriteStorage);
  const Consent photos = options.device.photos;
  // An explicit storage answer wins over the photos answer, which is used only when the map has no
  // storage entry. With photos granted and storage refused, the permission is left out; with
  // photos granted and no storage entry, it is added.
  if ((storage != options.device.otherAndroidPermissions.end() && storage->second == Consent::Granted) ||
      (storage == options.device.otherAndroidPermissions.end() && photos == Consent::Granted))
    options.ar.androidPermissions.push_back(kAndroidWriteStorage);
  options.ar.grantRequestedPermissions = photos == Consent::GrantsWhenAsked;
}

namespace {

// The phone's own tracking limits: {"maxSpeed": m/s, "maxTurnDegreesPerSecond": deg/s,
// "minFeaturePoints": count}, each optional.
void ReadTracking(const nlohmann::json& value, TrackingLimits& out, const std::function<void(const std::string&)>& fail) {
  // Problems go to fail and the reading goes on, so one bad limit does not keep the others from
  // being applied. A limit not named in the object keeps its earlier value.
  if (!value.is_object()) {
    fail("expected an object with maxSpeed, maxTurnDegreesPerSecond, minFeaturePoints");
    return;
  }
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string name = it.key();
    const nlohmann::json& v = it.value();
    if (name == "maxSpeed" || name == "maxTurnDegreesPerSecond") {
      // Checked as a double before the value is narrowed to float. Values above 1e6 are refused
      // along with zero and negative ones.
      if (!v.is_number() || !(v.get<double>() > 0.0) || v.get<double>() > 1e6) {
        fail(name + ": expected a number above 0");
        continue;
      }
      (name == "maxSpeed" ? out.maxSpeed : out.maxTurnDegreesPerSecond) = v.get<float>();
    } else if (name == "minFeaturePoints") {
      // The range is tested on the wide integer, so the later get<int>() cannot overflow. A number
      // written with a fraction, such as 50.0, is not an integer to the JSON library and is
      // refused.
      if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 100000) {
        fail(name + ": expected a whole number from 0 to 100000");
        continue;
      }
      out.minFeaturePoints = v.get<int>();
    } else {
      fail(name + ": unknown (maxSpeed, maxTurnDegreesPerSecond, minFeaturePoints)");
    }
  }
}

}  // namespace

// Keys are applied one by one and a bad one is reported without ending the loop, so on false the
// options may already hold the good keys. An unreadable file, broken JSON or a top level that is
// not an object returns before anything is applied.
bool ApplyProfileFile(const std::string& path, SimOptions& options, std::vector<std::string>& errors) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors.push_back(fmt::format("{}: cannot be read", path));
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  nlohmann::json j;
  if (engine::JsonParseError error; !engine::ParseJsonText(text, j, error)) {
    errors.push_back(fmt::format("{}:{}: not valid JSON: {}", path, error.line, error.message));
    return false;
  }
  engine::JsonLines lines(text);
  // The caller may pass a list that already has errors; comparing sizes at the end makes the
  // result speak for this file alone.
  const size_t before = errors.size();
  // The line is that of the top-level key. A bad maxSpeed is thus reported at the line of
  // "tracking", with maxSpeed named in the message.
  auto fail = [&](const std::string& key, const std::string& message) {
    errors.push_back(fmt::format("{}:{}: \"{}\": {}", path, lines.LineOf("/" + key), key, message));
  };
  if (!j.is_object()) {
    errors.push_back(fmt::format("{}:1: a profile is a JSON object", path));
    return false;
  }
  // Reports a value that is not a string and leaves out as it was, so callers that need no further
  // parsing can ignore the result.
  auto text_of = [&](const std::string& key, std::string& out) {
    if (!j[key].is_string()) {
      fail(key, "expected text");
      return false;
    }
    out = j[key].get<std::string>();
    return true;
  };
  for (auto& [key, value] : j.items()) {
    std::string w, error;
    if (key == "platform") {
      if (text_of(key, w) && !ParsePlatform(w, options.device.platform, error)) fail(key, error);
    } else if (key == "screen") {
      // Both numbers are put back into the "1080x1920" form so that ParseScreen applies the same
      // limits as it does for a flag.
      if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() || !value[1].is_number_integer()) {
        fail(key, "expected [width, height] in pixels");
      } else if (!ParseScreen(fmt::format("{}x{}", value[0].get<long long>(), value[1].get<long long>()),
                              options.screenWidth, options.screenHeight, error)) {
        fail(key, error);
      }
    } else if (key == "model") {
      text_of(key, options.device.deviceModel);
    } else if (key == "system") {
      text_of(key, options.device.operatingSystem);
    } else if (key == "graphicsApi") {
      text_of(key, options.device.graphicsApi);
    } else if (key == "appVersion") {
      text_of(key, options.device.appVersion);
    } else if (key == "camera") {
      if (text_of(key, w) && !ParseConsent(w, options.device.camera, error)) fail(key, error);
    } else if (key == "photos") {
      if (text_of(key, w) && !ParseConsent(w, options.device.photos, error)) fail(key, error);
    } else if (key == "storage") {
      Consent c;
      if (text_of(key, w)) {
        // The map entry is made only for a valid answer, because SyncArWithDevice treats a missing
        // entry as "follow photos".
        if (ParseConsent(w, c, error)) options.device.otherAndroidPermissions[kAndroidWriteStorage] = c;
        else fail(key, error);
      }
    } else if (key == "gallery") {
      if (text_of(key, w) && !ParseGallery(w, options.device.galleryWritable, error)) fail(key, error);
    } else if (key == "ar") {
      if (text_of(key, w) && !ParseArSupport(w, options.ar.availability, error)) fail(key, error);
    } else if (key == "tracking") {
      const std::string name = key;  // a lambda may not name a structured binding (clang)
      ReadTracking(value, options.ar.tracking, [&](const std::string& message) { fail(name, message); });
    } else {
      // A misspelled key is an error, so it cannot be silently ignored.
      fail(key, "unknown key (platform, screen, model, system, graphicsApi, appVersion, camera, photos, storage, gallery, ar, tracking)");
    }
  }
  return errors.size() == before;
}

bool ParseSeed(const std::string& word, std::uint64_t& out, std::string& error) {
  const bool digits = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // All three tests must hold: digits only, no overflow, and the whole word used.
  // 18446744073709551615 is accepted, while one more is out of range for 64 bits and is refused.
  if (!digits || ec != std::errc() || end != word.data() + word.size()) {
    error = fmt::format("expected a whole number from 0 to {}, found \"{}\"", UINT64_MAX, word);
    return false;
  }
  out = value;
  return true;
}

}  // namespace sim
