#pragma once
// Plays one timeline asset on the engine clock, advanced in the timelines phase of each frame while
// its object is active and it is enabled.
//
// Firing: an event clip fires once each time the playhead reaches its time while playing: several
// in one frame fire in time order; a loop fires them again on every pass. SetTime moves the
// playhead without firing what it jumps over (a clip exactly at the new time fires on the next
// advance, as clips at 0 do after Play). Hooks may pause, set the time, stop or assign another asset
// to this very player: a pause stops the frame's firing (the rest follows after Resume), the others
// drop what the old playhead had left to fire.
//
// Activation: each object named by activation clips is active only while the playhead is inside
// one of its clips (start inclusive, end exclusive; with wrap hold, held at the end inclusive).
// The player writes an object's active flag when that changes, so an object switched off by other
// code stays off until its next clip starts; Evaluate writes every object's state. When the asset
// is replaced or the player stopped, objects it holds active are switched off.
//
// End: wrap none stops (not playing, playhead at the end), hold stays at the end and keeps playing,
// loop goes on from the start.
#include <memory>
#include <string>
#include <vector>

#include "platform/object/component.h"

namespace engine {

template <class C>
class Fields;
class TimelineAsset;
class TimelineBinding;
class TimelineAnimation;
struct ActivationTrack;

enum class PlayState { Paused, Playing };

class TimelinePlayer : public Component {
 public:
  // Scene-file fields.
  bool playOnAwake = false;  // play the asset when created
  std::string assetPath;     // "asset": loaded through the timeline system's loader when created
  static void DescribeFields(Fields<TimelinePlayer>& f);

  // Assigns (or with null clears) the asset: playhead at 0, playing or paused as before, nothing
  // fired or activated until the next advance or Evaluate.
  void SetAsset(std::shared_ptr<const TimelineAsset> asset);
  std::shared_ptr<const TimelineAsset> Asset() const;

  // Clamped to [0, duration]; fires nothing.
  void SetTime(double seconds);
  double Time() const { return time_; }
  double Duration() const;
  // Writes the activation state at the current time; fires nothing.
  void Evaluate();

  // From the current time; from 0 when the playhead is at the end (wrap none or hold).
  void Play();
  void Pause();
  // From the current time, wherever it is.
  void Resume();
  // Not playing, playhead at 0, the objects it holds active switched off.
  void Stop();
  bool IsPlaying() const { return playing_; }
  TimelinePlayer();
  ~TimelinePlayer() override;
  PlayState State() const { return playing_ ? PlayState::Playing : PlayState::Paused; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class TimelineSystem;
  void Advance(double now);
  // Poses the model at the current time from the asset's animation clips (none: nothing moves).
  void SampleAnimation();
  // Fires unfired clips up to `to` (all remaining when `toEnd`); false when interrupted.
  bool FireUpTo(const TimelineBinding& binding, double to, bool toEnd, unsigned serial);
  // A hook paused, disabled, jumped, stopped or replaced the asset.
  bool Interrupted(unsigned serial) const;
  void Jump(double seconds);
  void Anchor();
  // Writes changed (or, forced, all) activation states; false when a woken component replaced the
  // asset or moved the playhead.
  bool ApplyActivation(const TimelineBinding& binding, bool force);
  void ReleaseActivation();
  bool Inside(const ActivationTrack& track) const;
  void BindIfStale();
  double Now() const;

  std::shared_ptr<const TimelineBinding> binding_;
  double time_ = 0;
  bool playing_ = false;
  bool holding_ = false;  // at the end with wrap hold: nothing left to fire until a jump
  size_t next_ = 0;       // the first event clip not yet fired on this pass
  // The clock moves the playhead from here: time = anchorTime_ + (now - anchorClock_).
  double anchorTime_ = 0;
  double anchorClock_ = 0;
  unsigned serial_ = 0;  // changes on every jump and new asset; an advance in progress stops then
  std::unique_ptr<TimelineAnimation> animation_;
  std::vector<signed char> applied_;  // per activation track: -1 not written yet, 0 off, 1 on
};

}  // namespace engine
