/*
 * Plays one bound timeline on its object: a playhead follows the engine clock, firing the event
 * clips it passes and switching activation targets on and off. Time is derived from an anchor, a
 * playhead time paired with a clock reading, so starting, moving or resuming the playhead anchors
 * it again. Hooks and SetActive can call back into the player in the middle of Advance; Jump
 * raises serial_, which the loops compare to stop once their state is out of date. next_ is the
 * first event not yet fired, and applied_ holds the last state set for each track.
 */
#include "platform/timeline/timeline_player.h"

#include <algorithm>
#include <cmath>

#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/timeline/timeline_animation.h"
#include "platform/timeline/timeline_binding.h"
#include "platform/timeline/timeline_system.h"

namespace engine {
namespace {

// Running times are compared with durations and clip times up to the clock's tolerance.
constexpr double kEps = 1e-6;
// A looping timeline far shorter than a frame would otherwise fire without end in one frame.
constexpr int kMaxPassesPerFrame = 64;

void LogProblems(const std::vector<ContentProblem>& problems) {
  for (auto& p : problems) Log::Error("{}", p.ToString());
}

}  // namespace

void TimelinePlayer::DescribeFields(Fields<TimelinePlayer>& f) {
  f.Add("playOnAwake", &TimelinePlayer::playOnAwake).Add("asset", &TimelinePlayer::assetPath);
}

TimelinePlayer::TimelinePlayer() = default;
TimelinePlayer::~TimelinePlayer() = default;

// ---------------------------------------------------------------- control

void TimelinePlayer::SetAsset(std::shared_ptr<const TimelineAsset> asset) {
  // Has to run while binding_ and applied_ still describe the old asset.
  ReleaseActivation();
  if (!asset) {
    binding_.reset();
    applied_.clear();
    playing_ = false;
    Jump(0);
    return;
  }
  std::vector<ContentProblem> problems;
  auto binding = TimelineBinding::Bind(asset, TimelineSystem::Of(GetEngine()).SharedHooks(), &problems);
  LogProblems(problems);
  // -1 equals neither 0 nor 1, so the next ApplyActivation treats each track as changed.
  applied_.assign(asset->Activations().size(), -1);
  binding_ = std::move(binding);
  // playing_ is left as it was, so a running player carries on with the new timeline from 0.
  Jump(0);
}

std::shared_ptr<const TimelineAsset> TimelinePlayer::Asset() const {
  return binding_ ? binding_->AssetPtr() : nullptr;
}

double TimelinePlayer::Duration() const {
  return binding_ ? binding_->Asset().Duration() : 0;
}

void TimelinePlayer::SetTime(double seconds) {
  if (!binding_) return;
  // NaN would pass through std::clamp unchanged. Infinity also becomes 0, not the end.
  if (!std::isfinite(seconds)) seconds = 0;
  Jump(std::clamp(seconds, 0.0, Duration()));
}

void TimelinePlayer::Evaluate() {
  if (!binding_) return;
  auto binding = binding_;
  // Forced, so targets that other code has switched since are set again. No events fire here.
  if (ApplyActivation(*binding, true)) SampleAnimation();
}

void TimelinePlayer::SampleAnimation() {
  if (!binding_ || binding_->Asset().Animations().empty()) return;
  if (!animation_) animation_ = std::make_unique<TimelineAnimation>();
  animation_->Sample(GetObject(), binding_->AssetPtr(), time_);
}

void TimelinePlayer::Play() {
  if (!binding_ || playing_) return;
  // Play at the end starts over, where Resume would leave the playhead. A looping timeline wraps
  // in Advance instead.
  if (time_ >= Duration() - kEps && binding_->Asset().Wrap() != WrapMode::Loop) Jump(0);
  playing_ = true;
  Anchor();
  // The model takes the pose at once: a frame drawn before the next timelines phase (a player
  // started late in a frame, or on an object made this frame) shows it posed, not at rest.
  SampleAnimation();
}

void TimelinePlayer::Pause() {
  playing_ = false;
}

void TimelinePlayer::Resume() {
  if (!binding_ || playing_) return;
  playing_ = true;
  Anchor();
}

void TimelinePlayer::Stop() {
  playing_ = false;
  ReleaseActivation();
  Jump(0);
}

void TimelinePlayer::Jump(double seconds) {
  time_ = seconds;
  holding_ = false;
  next_ = 0;
  // The search needs events sorted by time. With clips at 1, 2 and 3, a jump to 2 gives next_ = 1.
  if (binding_) {
    const auto& events = binding_->Asset().Events();
    // Clips before the new time count as passed; one at the new time (within tolerance) is still to come.
    next_ = static_cast<size_t>(
        std::partition_point(events.begin(), events.end(),
                             [&](const EventClip& e) { return e.time < seconds - kEps; }) -
        events.begin());
  }
  // Raised even when the time does not change, so an Advance further up the stack still notices
  // the jump.
  ++serial_;
  Anchor();
}

void TimelinePlayer::Anchor() {
  anchorTime_ = time_;
  anchorClock_ = Now();
}

double TimelinePlayer::Now() const {
  return GetEngine().GetTime().Seconds();
}

// ---------------------------------------------------------------- lifecycle

void TimelinePlayer::OnCreate() {
  // An asset set before creation wins over the path from the fields.
  if (!assetPath.empty() && !binding_) {
    if (auto asset = TimelineSystem::Of(GetEngine()).Load(assetPath)) SetAsset(std::move(asset));
  }
  if (playOnAwake) Play();
}

void TimelinePlayer::OnEnable() {
  TimelineSystem::Of(GetEngine()).Add(Handle());
  // Time stood still while disabled.
  if (playing_) Anchor();
}

void TimelinePlayer::OnDisable() {
  if (auto* system = TimelineSystem::Find(GetEngine())) system->Remove(Handle());
}

// ---------------------------------------------------------------- advancing

void TimelinePlayer::BindIfStale() {
  const auto& hooks = TimelineSystem::Of(GetEngine()).SharedHooks();
  // Binding again leaves next_, applied_ and serial_ alone: the asset is the same, so its indices
  // still hold.
  if (&binding_->Hooks() == hooks.get() && binding_->HooksVersion() == hooks->Version()) return;
  std::vector<ContentProblem> problems;
  binding_ = TimelineBinding::Bind(binding_->AssetPtr(), hooks, &problems);
  LogProblems(problems);
}

void TimelinePlayer::Advance(double now) {
  if (!playing_ || !binding_ || holding_) return;
  BindIfStale();
  auto binding = binding_;  // hooks may replace the asset; the clips being fired stay alive
  const unsigned serial = serial_;
  const TimelineAsset& asset = binding->Asset();
  const double duration = asset.Duration();
  // Anchored at time 2 with the clock at 10, now = 10.5 gives 2.5. The max keeps the playhead from
  // moving back.
  const double to = std::max(time_, anchorTime_ + (now - anchorClock_));

  if (to < duration - kEps) {
    time_ = to;
    // Activation goes before events, so a clip firing at a track's start finds the object already
    // switched on.
    if (!ApplyActivation(*binding, false)) return;
    FireUpTo(*binding, to, false, serial);
    return;
  }

  time_ = duration;
  switch (asset.Wrap()) {
    case WrapMode::None:
      // The early return leaves playing_ alone, so a hook that restarted the timeline is not
      // stopped here.
      if (!ApplyActivation(*binding, false) || !FireUpTo(*binding, duration, true, serial)) return;
      playing_ = false;
      return;
    case WrapMode::Hold:
      if (!ApplyActivation(*binding, false) || !FireUpTo(*binding, duration, true, serial)) return;
      // playing_ stays true while holding; Jump is what ends the hold.
      holding_ = true;
      return;
    case WrapMode::Loop: {
      if (!FireUpTo(*binding, duration, true, serial)) return;  // the rest of this pass
      // With duration 2 and to = 7, rest is 5: two whole passes fire (5, 3, 1) and the next pass
      // starts at 1.
      double rest = to - duration;
      for (int pass = 0; rest >= duration - kEps; ++pass) {
        if (pass == kMaxPassesPerFrame) {
          // Past the cap the remaining whole passes are dropped with their events, but the
          // position within the loop is kept.
          rest = std::fmod(rest, duration);
          break;
        }
        next_ = 0;
        if (!FireUpTo(*binding, duration, true, serial)) return;
        rest -= duration;
      }
      next_ = 0;
      // The end counts as reached within kEps, so rest can be slightly negative.
      time_ = std::clamp(rest, 0.0, duration);
      anchorTime_ = time_;
      // Uses `now`, the reading `to` was computed from, where Anchor() would read the clock again.
      anchorClock_ = now;
      if (!ApplyActivation(*binding, false)) return;
      FireUpTo(*binding, time_, false, serial);
      return;
    }
  }
}

bool TimelinePlayer::FireUpTo(const TimelineBinding& binding, double to, bool toEnd, unsigned serial) {
  const auto& events = binding.Asset().Events();
  const auto& bound = binding.Events();
  while (next_ < events.size() && (toEnd || events[next_].time - kEps <= to)) {
    // Advanced before the call, because a hook that jumps sets next_ itself and a later increment
    // would skip a clip.
    const size_t i = next_++;
    Dispatch(GetObject(), events[i], bound[i]);
    if (Interrupted(serial)) return false;
  }
  return true;
}

bool TimelinePlayer::Interrupted(unsigned serial) const {
  // serial_ reveals a jump or new asset, playing_ a Pause, and the last test an object or
  // component switched off.
  return serial_ != serial || !playing_ || !IsActiveAndEnabled();
}

// ---------------------------------------------------------------- activation

bool TimelinePlayer::Inside(const ActivationTrack& track) const {
  const auto& asset = binding_->Asset();
  const bool heldAtEnd = asset.Wrap() == WrapMode::Hold && time_ >= asset.Duration() - kEps;
  for (auto& clip : track.clips) {
    if (clip.start > time_ + kEps) continue;
    // The end is exclusive: a clip from 1 to 3 is on at 1 and off at 3. Under Hold, one reaching
    // the duration stays on at the end.
    if (time_ < clip.end - kEps || (heldAtEnd && clip.end >= asset.Duration() - kEps)) return true;
  }
  return false;
}

bool TimelinePlayer::ApplyActivation(const TimelineBinding& binding, bool force) {
  const unsigned serial = serial_;
  const auto& tracks = binding.Asset().Activations();
  for (size_t k = 0; k < tracks.size(); ++k) {
    const signed char desired = Inside(tracks[k]) ? 1 : 0;
    if (!force && applied_[k] == desired) continue;
    // Recorded before the lookup, so a missing target is warned about once per change, not on each
    // frame.
    applied_[k] = desired;
    Object* target = FindTimelineTarget(GetObject(), tracks[k].target);
    if (!target) {
      Log::Warning("{} {}: no object \"{}\" below {}", binding.Asset().Name(),
                   tracks[k].clips.front().pointer, tracks[k].target, GetObject().Path());
      continue;
    }
    target->SetActive(desired != 0);
    // Components woken by the switch may have replaced the asset or moved the playhead.
    if (serial_ != serial) return false;
  }
  return true;
}

void TimelinePlayer::ReleaseActivation() {
  if (!binding_) return;
  auto binding = binding_;
  // Targets are gathered as handles before any is switched, since a SetActive can destroy a later
  // one or re-enter the player.
  std::vector<ObjectHandle> release;
  const auto& tracks = binding->Asset().Activations();
  for (size_t k = 0; k < tracks.size() && k < applied_.size(); ++k) {
    // Undoes just the tracks last switched on; 0 and -1 are left alone.
    if (applied_[k] != 1) continue;
    applied_[k] = 0;
    if (Object* target = FindTimelineTarget(GetObject(), tracks[k].target))
      release.push_back(target->Handle());
  }
  for (auto& h : release)
    if (Object* o = h.Get()) o->SetActive(false);
}

}  // namespace engine
