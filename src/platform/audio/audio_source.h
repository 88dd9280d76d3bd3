#pragma once
// A sound player on a scene object. The play position is a function of the engine clock, not a
// counter: from the moment Play (or UnPause) was called, it runs at the clip's frequency, so every
// reader in a frame sees the same position whatever the update order, and 30 frames at 30 fps are
// exactly one second of samples.
//
//   Play     from the start (from a position set while stopped, if any); restarts a sounding clip
//   Pause    holds the position; IsPlaying() reads false while paused
//   UnPause  goes on from the held position; does nothing unless paused
//   Stop     silences and rewinds to 0
//
// A clip that is not looping stops by itself at its end and rewinds to 0. Changing the clip stops
// the source. Switching the source off (disabling it, deactivating or destroying its object) stops
// it too. Playing needs a clip with samples and an active, enabled source; otherwise nothing sounds.
//
// What sounds is reported to the current AudioOutput, if there is one (audio_output.h).
#include <memory>

#include "platform/object/component.h"

namespace engine {

struct AudioClip;
template <class C>
class Fields;
enum class SoundEnd;

class AudioSource : public Component {
 public:
  static void DescribeFields(Fields<AudioSource>& f);

  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);
  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to [0, 1]
  bool Loop() const { return loop_; }
  void SetLoop(bool loop);
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  // 0 is heard in 2D, 1 fully in 3D at the object's place. The simulated output mixes in 2D.
  float SpatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float blend);

  void Play();
  void Pause();
  void UnPause();
  void Stop();

  bool IsPlaying() const;
  bool IsPaused() const { return state_ == State::Paused; }
  // Play position in sample frames of the clip (per channel).
  int TimeSamples() const;
  double TimeSeconds() const;
  // Seeks; clamped into the clip. While stopped, this is where the next Play starts.
  void SetTimeSamples(int position);

  // Brings the state up to the clock: a clip that reached its end stops here and is reported.
  // Getters never need it; the current output calls it every frame so that ends are reported in
  // the frame they happen.
  void Settle();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  enum class State { Stopped, Playing, Paused };
  struct Now {
    State state;
    long long position;
    double endedAt;  // clock time the clip ended, when a running clip has stopped by now
  };
  Now Compute() const;
  double Clock() const;
  bool HasSamples() const;
  // Ends what is sounding (reporting why) and sets the state and held position.
  void Halt(State next, long long position, SoundEnd why);
  void Start(long long position);

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  bool loop_ = false;
  bool playOnAwake_ = false;
  float spatialBlend_ = 0;

  State state_ = State::Stopped;
  long long held_ = 0;     // position while stopped or paused; position at anchorTime_ while playing
  double anchorTime_ = 0;  // clock time of held_ while playing
};

}  // namespace engine
