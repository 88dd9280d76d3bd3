#pragma once
// Plays a timeline's animation clips (timeline_asset.h) on the model below the player's object: at
// a time of the timeline, the pose is a pure function of that time and of the pose the model had
// when the asset was assigned, so pausing, jumping, looping and evaluating move the model exactly as
// they move the playhead. Sized once per asset; sampling a frame allocates nothing.
#include <memory>
#include <vector>

#include "platform/model/model_pose.h"
#include "platform/object/handle.h"

namespace engine {

class Object;
class TimelineAsset;
class ModelAnimator;
struct AnimationClip;
struct AnimationTrackClip;

// How far into its model clip a timeline clip is at timeline time `t`, and with what weight.
struct ClipSample {
  double time = 0;
  float weight = 0;
};
ClipSample SampleTrackClip(const AnimationTrackClip& track, double clipDuration, double t);

class TimelineAnimation {
 public:
  // Poses the model for `asset` at `time`. A new asset (or a new model) captures the model's pose
  // first, as the one the first clip blends over.
  void Sample(Object& owner, const std::shared_ptr<const TimelineAsset>& asset, double time);
  // Forget the asset: the next one captures the pose anew.
  void Reset();

 private:
  void Bind(Object& owner, const std::shared_ptr<const TimelineAsset>& asset);

  std::weak_ptr<const TimelineAsset> asset_;
  const TimelineAsset* boundAsset_ = nullptr;
  Ref<ModelAnimator> animator_;
  std::vector<const AnimationClip*> clips_;  // per track clip; null where the model lacks it
  std::vector<ClipCursor> cursors_;          // per track
  ModelPose base_, pose_;
};

}  // namespace engine
