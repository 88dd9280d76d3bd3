#pragma once
// A timeline: a duration, what happens at its end, event clips that call hook operations by name and
// activation clips that keep objects active while the playhead is inside them. Read from the JSON
// files under content/TIMELINE/ (the format: docs/timeline.md). Immutable once read, so players and
// the resource cache share one.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/content_problem.h"

namespace engine {

class JsonAsset;
template <class>
class Recycler;

enum class WrapMode { None, Hold, Loop };

struct EventClip {
  double time = 0;
  double duration = 0;    // 0: an instant marker. It fires when the playhead reaches `time` either way.
  // Object path below the player's object; "" (or ".") is that object. "/Name/Child" is a path from
  // the roots of the scene the player plays in (a scene manager), for event clips only.
  std::string target;
  std::string component;  // a component type name as written: qualified or its last part
  std::string operation;
  std::optional<std::string> argument;  // as text; numbers and booleans in the file arrive as text too
  std::string pointer;                  // its JSON pointer, for messages
};

struct ActivationClip {
  double start = 0;
  double end = 0;
  std::string pointer;
};

// Every activation clip of one target object: it is active while the playhead is inside any of them.
struct ActivationTrack {
  std::string target;
  std::vector<ActivationClip> clips;
};

// A clip of the model's animation played by the timeline: from `start`, for `duration` seconds (or
// to the clip's end at its speed), the clip's time running at `speed` from 0, looping or holding its
// last pose. Its weight rises over `blendIn` seconds after the start and falls over `blendOut`
// before the end, blending over the clips before it in the list (and, under the first, over the pose
// the model had when the timeline was assigned).
struct AnimationTrackClip {
  std::string clip;                // the animation's name in the model
  double start = 0;
  std::optional<double> duration;  // absent: to the clip's end
  double speed = 1;
  bool loop = false;
  double blendIn = 0;
  double blendOut = 0;
  // Object path below the player's object holding the model; "": the first found. A timeline poses
  // one model, the one its first animation clip names.
  std::string target;
  std::string pointer;
};

class TimelineAsset {
 public:
  // Null when the text cannot be a timeline (not JSON, not an object, no usable duration); otherwise
  // the asset with every clip that could be read. Problems are added with file, line and pointer;
  // nothing is logged.
  static std::shared_ptr<const TimelineAsset> Parse(std::string_view text, std::string fileName,
                                                    std::vector<ContentProblem>& problems);
  // From a document the resource cache already parsed; named after its resource path.
  static std::shared_ptr<const TimelineAsset> FromJson(const JsonAsset& json,
                                                       std::vector<ContentProblem>& problems);

  const std::string& Name() const { return name_; }  // resource path, or the file name given to Parse
  const std::string& File() const { return file_; }
  double Duration() const { return duration_; }
  WrapMode Wrap() const { return wrap_; }
  const std::vector<EventClip>& Events() const { return events_; }  // by time, ties in file order
  const std::vector<ActivationTrack>& Activations() const { return activations_; }  // by first appearance
  const std::vector<AnimationTrackClip>& Animations() const { return animations_; }  // in file order
  // The model whose clips the animations name ("MODEL/elvarn"), for the content check; may be empty.
  const std::string& Model() const { return model_; }

  // A problem at a place in this asset's file. The line is looked up in the source text, or the
  // file is read again when the asset came from parsed JSON: meant for the error path only.
  ContentProblem Problem(const std::string& pointer, std::string message) const;

  // For the resource cache, which reads timelines into recycled assets (recycler.h).
  // Reads a whole, faultless timeline straight from its text; false (the asset half-written) for
  // anything else, which the document reader then reads and reports.
  bool ReadText(std::string_view text);
  // Reads the parsed document, adding its problems; false when it is not a usable timeline.
  bool ReadJson(const nlohmann::json& root, std::vector<ContentProblem>& problems);
  // Empties the asset, keeping the storage of its clips for the next read.
  void Clear(std::string_view name, std::string_view file);
  // Becomes a copy of `other`, reusing its own storage.
  void CopyFrom(const TimelineAsset& other);

  struct Reader;
  struct TextReader;

 private:
  template <class>
  friend class Recycler;
  TimelineAsset() = default;
  int LineOf(const std::string& pointer) const;

  std::string name_;
  std::string file_;
  std::string source_;  // the text, when parsed from text
  double duration_ = 0;
  WrapMode wrap_ = WrapMode::None;
  std::vector<EventClip> events_;
  std::vector<ActivationTrack> activations_;
  std::vector<AnimationTrackClip> animations_;
  std::string model_;
  // Clips of earlier reads, moved aside with their strings' storage when a read needs fewer.
  std::vector<EventClip> spareEvents_;
  std::vector<ActivationTrack> spareActivations_;
  std::vector<AnimationTrackClip> spareAnimations_;
};

std::string_view WrapModeName(WrapMode mode);
// A target starting with "/": a path from the scene's root objects rather than below the player.
bool IsSceneTarget(std::string_view target);

}  // namespace engine
