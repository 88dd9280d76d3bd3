/*
 * Poses a model for one moment of a timeline by laying the animation clips over a base pose.
 * Sample binds again when the asset differs from the bound one, starts from the base pose, adds
 * each clip the model has at the time and weight that SampleTrackClip works out, and applies the
 * result. Bind fills clips_ and cursors_ in the order of the asset's tracks, so one index serves
 * all three.
 */
#include "platform/timeline/timeline_animation.h"

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/model/model_animator.h"
#include "platform/model/model_asset.h"
#include "platform/object/object.h"
#include "platform/object/component.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_binding.h"

namespace engine {
namespace {

constexpr double kEps = 1e-6;

ModelAnimator* FindAnimator(Object& owner, const std::string& target) {
  Object* at = target.empty() ? &owner : FindTimelineTarget(owner, target);
  return at ? at->GetComponentInChildren<ModelAnimator>(true) : nullptr;
}

}  // namespace

ClipSample SampleTrackClip(const AnimationTrackClip& track, double clipDuration, double t) {
  ClipSample s;
  if (t < track.start - kEps) return s;
  // Without a duration of its own a clip lasts one pass: 3 s of animation at speed 2 takes 1.5 s
  // of the timeline.
  const double length = track.duration ? *track.duration : clipDuration / track.speed;
  const double end = track.start + length;
  // Past the end the time stays at the clip's end, so the last pose holds at full weight unless a
  // blendOut has brought the weight to 0.
  const double into = std::clamp(t - track.start, 0.0, std::max(length, 0.0));
  double local = into * track.speed;
  if (track.loop && clipDuration > 0) {
    // The end of a whole number of passes shows the clip's last pose, not its first.
    const double wrapped = std::fmod(local, clipDuration);
    // With a 2 s clip, 5 wraps to 1 and 4 gives 2; the second test keeps the very start at 0.
    local = wrapped < kEps && local > kEps ? clipDuration : wrapped;
  } else {
    local = std::min(local, clipDuration);
  }
  s.time = local;
  double w = track.blendIn > 0 ? std::clamp((t - track.start) / track.blendIn, 0.0, 1.0) : 1.0;
  if (track.blendOut > 0) w *= std::clamp((end - t) / track.blendOut, 0.0, 1.0);
  s.weight = static_cast<float>(w);
  return s;
}

void TimelineAnimation::Reset() {
  asset_.reset();
  boundAsset_ = nullptr;
  animator_ = {};
  clips_.clear();
}

void TimelineAnimation::Bind(Object& owner, const std::shared_ptr<const TimelineAsset>& asset) {
  asset_ = asset;
  boundAsset_ = asset.get();
  clips_.clear();
  const auto& tracks = asset->Animations();
  // front() needs at least one track, which Sample has checked before it calls Bind.
  ModelAnimator* animator = FindAnimator(owner, tracks.front().target);
  animator_ = Ref<ModelAnimator>(animator);
  if (!animator || !animator->Model()) {
    // boundAsset_ is already set by now, so the warning comes once per binding and not with every
    // sample.
    Log::Warning("{}: no model below {} to play its animations on", asset->Name(), owner.Path());
    return;
  }
  const ModelAsset& model = *animator->Model();
  for (const AnimationTrackClip& track : tracks) {
    const AnimationClip* clip = model.FindClip(track.clip);
    if (!clip) Log::Warning("{} {}: the model {} has no clip \"{}\"", asset->Name(), track.pointer, model.name, track.clip);
    clips_.push_back(clip);
  }
  cursors_.assign(clips_.size(), {});
  animator->Capture(base_);
  pose_ = base_;
}

void TimelineAnimation::Sample(Object& owner, const std::shared_ptr<const TimelineAsset>& asset, double time) {
  if (!asset || asset->Animations().empty()) {
    if (boundAsset_) Reset();
    return;
  }
  // The weak reference is compared as well as the address, because a new asset may be allocated
  // where a destroyed one stood.
  if (boundAsset_ != asset.get() || asset_.lock() != asset) Bind(owner, asset);
  ModelAnimator* animator = animator_.Get();
  if (!animator) return;
  pose_ = base_;  // same sizes: copies without allocating
  const auto& tracks = asset->Animations();
  for (size_t i = 0; i < tracks.size() && i < clips_.size() && i < cursors_.size(); ++i) {
    if (!clips_[i]) continue;
    const ClipSample s = SampleTrackClip(tracks[i], clips_[i]->duration, time);
    SampleClip(*clips_[i], static_cast<float>(s.time), s.weight, pose_, &cursors_[i]);
  }
  animator->Apply(pose_);
}

}  // namespace engine
