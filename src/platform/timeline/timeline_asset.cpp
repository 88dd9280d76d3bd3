/*
 * Reads timelines from JSON, checks them, and copies or clears assets while keeping their storage.
 * Reader goes through the root object first, since the clips are checked against its duration,
 * then through the lists of clips, gathering issues instead of stopping at the first. Issues hold
 * JSON pointers, which Problem turns into lines using the kept source text or, without one, the
 * file. Reading fails for an unusable root or duration; other issues are reported beside an asset
 * that may lack the clips concerned.
 */
#include "platform/timeline/timeline_asset.h"

#include "platform/content/json_parse.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/json_lines.h"
#include "platform/timeline/clip_storage.h"
#include "platform/resources/json_asset.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Clip times may sit on the end of the timeline up to the clock's tolerance.
constexpr double kEndTolerance = 1e-6;

// A problem found while reading, located by JSON pointer; its line is looked up only after the
// whole document has been read.
struct Issue {
  std::string pointer;
  std::string message;
};

std::string TypeOf(const Json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return "a boolean";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a text";
  if (v.is_array()) return "a list";
  return "an object";
}

}  // namespace

// Fills the asset it refers to, which must outlive it. A failed check records an issue and the
// reading mostly goes on, so one pass can report several mistakes.
struct TimelineAsset::Reader {
  TimelineAsset& asset;
  std::vector<Issue> issues;

  void Fail(std::string pointer, std::string message) {
    issues.push_back({std::move(pointer), std::move(message)});
  }

  // Reports keys that no reader looks at: a misspelt key would otherwise be ignored silently.
  void CheckKeys(const Json& object, const std::string& pointer,
                 std::initializer_list<std::string_view> known) {
    for (auto& [key, value] : object.items()) {
      // JSON has no comment syntax, so a "comment" key may stand in any object checked here.
      if (key == "comment") continue;
      if (std::find(known.begin(), known.end(), key) == known.end())
        Fail(pointer + "/" + Escape(key), fmt::format("unknown key \"{}\"", key));
    }
  }

  // Escapes a key as JSON Pointer requires: "a/b~c" becomes "a~1b~0c", so the slash within the key
  // is not taken for a step into a child.
  static std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
      if (c == '~')
        out += "~0";
      else if (c == '/')
        out += "~1";
      else
        out += c;
    }
    return out;
  }

  // Returns nothing both for a missing value and for a refused one. An optional field with a wrong
  // value is thus reported, and the caller goes on as if it had been left out.
  std::optional<double> Number(const Json& object, const std::string& pointer, const char* key,
                               bool required) {
    auto it = object.find(key);
    const std::string at = pointer + "/" + key;
    if (it == object.end()) {
      // A missing key has no place of its own, so the issue points at the object that should hold
      // it.
      if (required) Fail(pointer, fmt::format("missing \"{}\"", key));
      return std::nullopt;
    }
    if (!it->is_number()) {
      Fail(at, fmt::format("\"{}\" must be a number of seconds, not {}", key, TypeOf(*it)));
      return std::nullopt;
    }
    const double v = it->get<double>();
    // Zero passes; the callers that need more, for "duration" at the root and for "speed", test
    // for it themselves.
    if (!std::isfinite(v) || v < 0) {
      Fail(at, fmt::format("\"{}\" must not be negative", key));
      return std::nullopt;
    }
    return v;
  }

  std::optional<std::string> Text(const Json& object, const std::string& pointer, const char* key,
                                  bool required) {
    auto it = object.find(key);
    if (it == object.end()) {
      if (required) Fail(pointer, fmt::format("missing \"{}\"", key));
      return std::nullopt;
    }
    if (!it->is_string()) {
      Fail(pointer + "/" + key, fmt::format("\"{}\" must be a text, not {}", key, TypeOf(*it)));
      return std::nullopt;
    }
    return it->get<std::string>();
  }

  // Returns whether the asset can be used, not whether it is free of issues: past the duration
  // check the result is true, whatever the clips' issues.
  bool Root(const Json& root) {
    if (!root.is_object()) {
      Fail("", fmt::format("a timeline must be an object, not {}", TypeOf(root)));
      return false;
    }
    CheckKeys(root, "", {"duration", "wrap", "events", "activations", "animations", "model"});
    auto duration = Number(root, "", "duration", true);
    if (duration && *duration <= 0) {
      Fail("/duration", "\"duration\" must be more than 0 seconds");
      duration.reset();
    }
    // WithinDuration compares clips with duration_, so without a valid one the clips are not read,
    // and their own issues show up only once the duration is mended.
    if (!duration) return false;
    asset.duration_ = *duration;

    // A missing or unknown mode leaves wrap_ as it was before reading.
    if (auto wrap = Text(root, "", "wrap", false)) {
      if (*wrap == "none")
        asset.wrap_ = WrapMode::None;
      else if (*wrap == "hold")
        asset.wrap_ = WrapMode::Hold;
      else if (*wrap == "loop")
        asset.wrap_ = WrapMode::Loop;
      else
        Fail("/wrap", fmt::format("\"wrap\" must be none, hold or loop, not \"{}\"", *wrap));
    }
    if (const Json* events = List(root, "events")) {
      for (size_t i = 0; i < events->size(); ++i) Event((*events)[i], fmt::format("/events/{}", i));
    }
    if (const Json* activations = List(root, "activations")) {
      for (size_t i = 0; i < activations->size(); ++i)
        Activation((*activations)[i], fmt::format("/activations/{}", i));
    }
    if (const Json* animations = List(root, "animations")) {
      for (size_t i = 0; i < animations->size(); ++i) Animation((*animations)[i], fmt::format("/animations/{}", i));
    }
    if (auto model = Text(root, "", "model", false)) asset.model_ = *model;
    // Clips that fire at the same time keep their file order.
    std::stable_sort(asset.events_.begin(), asset.events_.end(),
                     [](const EventClip& a, const EventClip& b) { return a.time < b.time; });
    return true;
  }

  // Null stands for a missing list and for a value of another type, but only the second is
  // reported. The pointer leads into root and is good only as long as root lives.
  const Json* List(const Json& root, const char* key) {
    auto it = root.find(key);
    if (it == root.end()) return nullptr;
    if (!it->is_array()) {
      Fail(std::string("/") + key, fmt::format("\"{}\" must be a list, not {}", key, TypeOf(*it)));
      return nullptr;
    }
    return &*it;
  }

  // "/Name" or "/Name/Child": a scene path; "/" alone names nothing.
  bool SceneTargetWellFormed(const std::string& target, const std::string& pointer) {
    // This refuses "/" alone and a second slash, as in "//Lamp". A target without a leading slash
    // is no scene path and passes.
    if (!IsSceneTarget(target) || (target.size() > 1 && target[1] != '/')) return true;
    Fail(pointer + "/target", fmt::format("\"{}\" is not a scene path: \"/\" and then the root object's name", target));
    return false;
  }

  // Activations and animations act on the player's own objects: only event clips reach the scene.
  bool BelowPlayer(const std::optional<std::string>& target, const std::string& pointer, std::string_view what) {
    // A missing target passes here: whether one is required is settled by the caller's own Text
    // call.
    if (!target || !IsSceneTarget(*target)) return true;
    Fail(pointer + "/target", fmt::format("{} target an object below the player, not the scene path \"{}\"", what, *target));
    return false;
  }

  // Start and length of a clip must lie within the timeline, or the clip could never play whole.
  bool WithinDuration(const std::string& pointer, std::string_view what, double t) {
    // In a 5 s timeline, 5 and 5.0000005 pass and 5.1 is refused.
    if (t <= asset.duration_ + kEndTolerance) return true;
    Fail(pointer, fmt::format("{} ({} s) is after the end of the timeline ({} s)", what, t, asset.duration_));
    return false;
  }

  // Reads and checks every field before deciding, so that one faulty field does not hide another,
  // and appends the clip only if ok has stayed true.
  void Event(const Json& clip, const std::string& pointer) {
    if (!clip.is_object()) {
      Fail(pointer, fmt::format("an event clip must be an object, not {}", TypeOf(clip)));
      return;
    }
    CheckKeys(clip, pointer, {"time", "duration", "target", "component", "operation", "argument"});
    EventClip e;
    e.pointer = pointer;
    auto time = Number(clip, pointer, "time", true);
    auto duration = Number(clip, pointer, "duration", false);
    auto target = Text(clip, pointer, "target", false);
    auto component = Text(clip, pointer, "component", true);
    auto operation = Text(clip, pointer, "operation", true);
    bool ok = time && component && operation;
    if (component && component->empty()) {
      Fail(pointer + "/component", "\"component\" must name a component type");
      ok = false;
    }
    if (operation && operation->empty()) {
      Fail(pointer + "/operation", "\"operation\" must name an operation");
      ok = false;
    }
    if (target && !SceneTargetWellFormed(*target, pointer)) ok = false;
    if (time) ok &= WithinDuration(pointer + "/time", "\"time\"", *time);
    // The end is checked, not the length: in a 5 s timeline a clip at 4 s lasting 2 s ends at 6 s
    // and is refused, though each number alone would fit.
    if (time && duration && !WithinDuration(pointer + "/duration", "the clip's end", *time + *duration))
      ok = false;
    // Null counts as no argument. Booleans and numbers are kept as their JSON text, such as "true"
    // or "2.5", because HookOperation::Convert works from text once the operation's parameter type
    // is known.
    if (auto it = clip.find("argument"); it != clip.end() && !it->is_null()) {
      if (it->is_string())
        e.argument = it->get<std::string>();
      else if (it->is_boolean() || it->is_number())
        e.argument = it->dump();
      else {
        Fail(pointer + "/argument",
             fmt::format("\"argument\" must be a text, a number or a boolean, not {}", TypeOf(*it)));
        ok = false;
      }
    }
    if (!ok) return;
    e.time = *time;
    e.duration = duration.value_or(0);
    e.target = target.value_or("");
    e.component = std::move(*component);
    e.operation = std::move(*operation);
    asset.events_.push_back(std::move(e));
  }

  std::optional<bool> Bool(const Json& object, const std::string& pointer, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (!it->is_boolean()) {
      Fail(pointer + "/" + key, fmt::format("\"{}\" must be true or false, not {}", key, TypeOf(*it)));
      return std::nullopt;
    }
    return it->get<bool>();
  }

  // Only "clip" is required; the other fields have defaults. A refused clip is left out of the
  // asset as a whole.
  void Animation(const Json& clip, const std::string& pointer) {
    if (!clip.is_object()) {
      Fail(pointer, fmt::format("an animation clip must be an object, not {}", TypeOf(clip)));
      return;
    }
    CheckKeys(clip, pointer, {"clip", "start", "duration", "speed", "loop", "blendIn", "blendOut", "target"});
    AnimationTrackClip a;
    a.pointer = pointer;
    auto name = Text(clip, pointer, "clip", true);
    auto start = Number(clip, pointer, "start", false);
    auto duration = Number(clip, pointer, "duration", false);
    auto speed = Number(clip, pointer, "speed", false);
    auto blendIn = Number(clip, pointer, "blendIn", false);
    auto blendOut = Number(clip, pointer, "blendOut", false);
    auto target = Text(clip, pointer, "target", false);
    // BelowPlayer stands first so that a wrong target is reported even when the name is missing;
    // the other way round, && would skip it.
    bool ok = BelowPlayer(target, pointer, "animation clips") && name.has_value();
    if (name && name->empty()) {
      Fail(pointer + "/clip", "\"clip\" must name an animation of the model");
      ok = false;
    }
    // SampleTrackClip divides by the speed to get the length of a clip without a duration, so zero
    // must not get through.
    if (speed && *speed <= 0) {
      Fail(pointer + "/speed", "\"speed\" must be more than 0");
      ok = false;
    }
    a.start = start.value_or(0);
    ok &= WithinDuration(pointer + "/start", "\"start\"", a.start);
    if (duration) ok &= WithinDuration(pointer + "/duration", "the clip's end", a.start + *duration);
    // A 2 s clip with blendIn 1.5 and blendOut 1 is refused: the fades would overlap, and their
    // weights are multiplied. Without a duration the length depends on the model's clip, which is
    // not known here, so the blends go unchecked.
    if (duration && blendIn.value_or(0) + blendOut.value_or(0) > *duration + kEndTolerance) {
      Fail(pointer + "/blendIn", "\"blendIn\" and \"blendOut\" together are longer than the clip");
      ok = false;
    }
    // Read before the return below, so that a wrong type is reported even for a clip already
    // refused.
    a.loop = Bool(clip, pointer, "loop").value_or(false);
    if (!ok) return;
    a.clip = std::move(*name);
    // Left unset when the file gives none; SampleTrackClip then takes the length from the model's
    // clip and the speed.
    a.duration = duration;
    a.speed = speed.value_or(1);
    a.blendIn = blendIn.value_or(0);
    a.blendOut = blendOut.value_or(0);
    a.target = target.value_or("");
    asset.animations_.push_back(std::move(a));
  }

  // Gathers the clips of one target into one track, whatever their places in the file. Tracks
  // stand in the order in which their targets first appear, and clips in file order.
  void Activation(const Json& clip, const std::string& pointer) {
    if (!clip.is_object()) {
      Fail(pointer, fmt::format("an activation clip must be an object, not {}", TypeOf(clip)));
      return;
    }
    CheckKeys(clip, pointer, {"target", "start", "end"});
    auto target = Text(clip, pointer, "target", true);
    auto start = Number(clip, pointer, "start", true);
    auto end = Number(clip, pointer, "end", true);
    if (!target || !start || !end || !BelowPlayer(target, pointer, "activation clips")) return;
    // Equal times pass, so a clip may have no length.
    if (*end < *start) {
      Fail(pointer + "/end", fmt::format("\"end\" {} is before \"start\" {}", *end, *start));
      return;
    }
    // The start is no later than the end by now, so checking the end covers both.
    if (!WithinDuration(pointer + "/end", "\"end\"", *end)) return;
    auto track = std::find_if(asset.activations_.begin(), asset.activations_.end(),
                              [&](const ActivationTrack& t) { return t.target == *target; });
    if (track == asset.activations_.end()) {
      asset.activations_.push_back({*target, {}});
      // push_back may move the tracks and makes the old iterator invalid, so it is taken anew.
      track = asset.activations_.end() - 1;
    }
    track->clips.push_back({*start, *end, pointer});
  }
};

std::shared_ptr<const TimelineAsset> TimelineAsset::Parse(std::string_view text, std::string fileName,
                                                          std::vector<ContentProblem>& problems) {
  std::shared_ptr<TimelineAsset> asset(new TimelineAsset());
  // The name is copied here, before the next line moves from fileName.
  asset->name_ = fileName;
  asset->file_ = std::move(fileName);
  Json root;
  if (JsonParseError error; !ParseJsonText(text, root, error)) {
    // Text that does not parse has no pointers to look up, so the line comes from the parser and
    // the pointer stays empty.
    problems.push_back({asset->file_, error.line, "", fmt::format("not valid JSON: {}", error.message)});
    return nullptr;
  }
  // Must be set before the issues become problems: LineOf then searches this text instead of
  // opening file_.
  asset->source_ = std::string(text);
  Reader reader{*asset, {}};
  const bool usable = reader.Root(root);
  for (auto& issue : reader.issues)
    problems.push_back(asset->Problem(issue.pointer, std::move(issue.message)));
  if (!usable) return nullptr;
  return asset;
}

// Keeps no source text, so the file is opened for line numbers, and only if there are problems to
// report.
std::shared_ptr<const TimelineAsset> TimelineAsset::FromJson(const JsonAsset& json,
                                                             std::vector<ContentProblem>& problems) {
  std::shared_ptr<TimelineAsset> asset(new TimelineAsset());
  asset->name_ = json.Path();
  asset->file_ = json.File().string();
  if (!asset->ReadJson(json.Json(), problems)) return nullptr;
  return asset;
}

// Appends to the lists without emptying them, so an asset that is used again must go through Clear
// first. file_ must be set before the call, since the problems name it and may need it for their
// lines.
bool TimelineAsset::ReadJson(const nlohmann::json& root, std::vector<ContentProblem>& problems) {
  Reader reader{*this, {}};
  const bool usable = reader.Root(root);
  for (auto& issue : reader.issues) problems.push_back(Problem(issue.pointer, std::move(issue.message)));
  return usable;
}

void TimelineAsset::Clear(std::string_view name, std::string_view file) {
  name_.assign(name);
  file_.assign(file);
  source_.clear();
  duration_ = 0;
  wrap_ = WrapMode::None;
  // Resizing to 0 moves the clips into the spare list, from which a later CopyFrom can take them
  // back with their strings' buffers.
  ResizeKept(events_, spareEvents_, 0);
  ResizeKept(activations_, spareActivations_, 0);
  ResizeKept(animations_, spareAnimations_, 0);
  model_.clear();
}

void TimelineAsset::CopyFrom(const TimelineAsset& other) {
  if (&other == this) return;
  name_ = other.name_;
  file_ = other.file_;
  source_ = other.source_;
  duration_ = other.duration_;
  wrap_ = other.wrap_;
  // std::copy assigns to elements that must already exist, so the list is sized first. Going from
  // 5 events to 3 sets two aside; going back to 5 takes them from the spares, and the assignment
  // overwrites their old values.
  ResizeKept(events_, spareEvents_, other.events_.size());
  std::copy(other.events_.begin(), other.events_.end(), events_.begin());
  ResizeKept(activations_, spareActivations_, other.activations_.size());
  for (size_t i = 0; i < activations_.size(); ++i) {
    activations_[i].target = other.activations_[i].target;
    activations_[i].clips = other.activations_[i].clips;
  }
  ResizeKept(animations_, spareAnimations_, other.animations_.size());
  std::copy(other.animations_.begin(), other.animations_.end(), animations_.begin());
  model_ = other.model_;
}

// Returns 0 when there is no kept source and the file cannot be opened. Each call searches the
// text anew, and without a kept source also reads the file anew.
int TimelineAsset::LineOf(const std::string& pointer) const {
  if (!source_.empty()) return JsonLines(source_).LineOf(pointer);
  std::ifstream in(file_, std::ios::binary);
  if (!in) return 0;
  std::ostringstream ss;
  ss << in.rdbuf();
  return JsonLines(ss.str()).LineOf(pointer);
}

ContentProblem TimelineAsset::Problem(const std::string& pointer, std::string message) const {
  return {file_, LineOf(pointer), pointer, std::move(message)};
}

// The test for emptiness must come first, as front() needs a character.
bool IsSceneTarget(std::string_view target) { return !target.empty() && target.front() == '/'; }

// These are the same words that Root accepts for "wrap"; a value outside the enumeration gives
// "none".
std::string_view WrapModeName(WrapMode mode) {
  switch (mode) {
    case WrapMode::None:
      return "none";
    case WrapMode::Hold:
      return "hold";
    case WrapMode::Loop:
      return "loop";
  }
  return "none";
}

}  // namespace engine
