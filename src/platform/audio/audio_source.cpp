/*
 * Plays a clip without a running counter: a source stores a state, a held position and the clock
 * time at which it last started, and Compute derives the present from them. Settle turns a clip
 * that has run out into a stored stop. The controls settle first, then Halt and Start change the
 * state and report each stretch to the current AudioOutput, if there is one. A seek or a loop
 * change while playing is therefore a halt followed by a start.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"
#include "platform/content/fields.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"

namespace engine {
namespace {
// Elapsed time is a difference of frame-derived clock values, exact to far better than a millionth
// of a sample; without the allowance, 1/30 s × 44100 Hz could floor to 1469.
constexpr double kSampleAllowance = 1e-6;
}  // namespace

void AudioSource::DescribeFields(Fields<AudioSource>& f) {
  f.Add("clip", &AudioSource::clip_)
      .Add("volume", &AudioSource::volume_)
      .Add("loop", &AudioSource::loop_)
      .Add("playOnAwake", &AudioSource::playOnAwake_)
      .Add("spatialBlend", &AudioSource::spatialBlend_);
}

double AudioSource::Clock() const {
  return GetEngine().GetTime().Seconds();
}

// Compute relies on this before it divides by the frequency and takes a remainder by the length.
bool AudioSource::HasSamples() const {
  return clip_ && clip_->lengthSamples > 0 && clip_->frequency > 0;
}

// While playing, held_ is the position at anchorTime_; otherwise it is the position itself.
// Nothing is stored here, so queries are right even before the source is settled.
AudioSource::Now AudioSource::Compute() const {
  if (state_ != State::Playing || !HasSamples()) return {state_, held_, 0};
  const long long length = clip_->lengthSamples;
  const double frequency = clip_->frequency;
  const double ran = std::floor((Clock() - anchorTime_) * frequency + kSampleAllowance);
  const long long position = held_ + std::max(0LL, static_cast<long long>(ran));
  // Held at 300 in a clip of 1000 samples, with 2500 run since, gives 2800 and so position 800.
  if (loop_) return {State::Playing, position % length, 0};
  if (position < length) return {State::Playing, position, 0};
  // The end is computed, not observed: started at 2.0 s from sample 22050 of 44100 at 44100 Hz, it
  // ended at 2.5 s however late it is noticed.
  return {State::Stopped, 0, anchorTime_ + static_cast<double>(length - held_) / frequency};
}

bool AudioSource::IsPlaying() const {
  return Compute().state == State::Playing;
}

int AudioSource::TimeSamples() const {
  return static_cast<int>(Compute().position);
}

double AudioSource::TimeSeconds() const {
  return HasSamples() ? static_cast<double>(Compute().position) / clip_->frequency : 0;
}

// Calling it again is harmless, since the first call leaves the source stopped.
void AudioSource::Settle() {
  if (state_ != State::Playing) return;
  const Now now = Compute();
  if (now.state == State::Playing) return;
  state_ = State::Stopped;
  held_ = 0;
  if (auto* out = AudioOutput::Current()) out->Ended(*this, SoundEnd::Ended, now.endedAt);
}

// Settling first means a clip that already ran out is reported as Ended at its exact time, and
// `why` is used only for a sound that was really cut short.
void AudioSource::Halt(State next, long long position, SoundEnd why) {
  Settle();
  const bool sounding = state_ == State::Playing;
  state_ = next;
  held_ = position;
  if (sounding)
    if (auto* out = AudioOutput::Current()) out->Ended(*this, why, Clock());
}

// The clip, loop and volume must be set before this, because the output reads them from the source
// for the new record.
void AudioSource::Start(long long position) {
  state_ = State::Playing;
  held_ = position;
  anchorTime_ = Clock();
  if (auto* out = AudioOutput::Current()) out->Started(*this, static_cast<int>(position));
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("cannot play the audio source on '{}': it is not active and enabled", GetObject().Path());
    return;
  }
  if (!HasSamples()) return;  // nothing to hear, as with a clip that failed to load
  Settle();
  // A stopped source starts where a seek left it; a playing or paused one starts over. Read before
  // Halt clears held_.
  const long long from = state_ == State::Stopped ? held_ : 0;
  Halt(State::Stopped, 0, SoundEnd::Replaced);
  Start(from);
}

void AudioSource::Pause() {
  // A clip that has run out becomes stopped here, so it cannot be paused at its end.
  Settle();
  if (state_ != State::Playing) return;
  Halt(State::Paused, Compute().position, SoundEnd::Paused);
}

void AudioSource::UnPause() {
  if (state_ != State::Paused || !IsActiveAndEnabled()) return;
  Start(held_);
}

void AudioSource::Stop() {
  Halt(State::Stopped, 0, SoundEnd::Stopped);
}

void AudioSource::SetTimeSamples(int position) {
  const long long last = HasSamples() ? clip_->lengthSamples - 1 : 0;
  // In a clip of 1000 samples, 5000 becomes 999 and -3 becomes 0.
  const long long to = std::clamp<long long>(position, 0, last);
  Settle();
  if (state_ != State::Playing) {
    // A paused source stays paused and UnPause goes on from here; a stopped one uses it at the
    // next Play.
    held_ = to;
    return;
  }
  Halt(State::Stopped, 0, SoundEnd::Replaced);
  Start(to);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (clip == clip_) return;
  // Halted before the swap, so the old stretch is measured against the old clip's length and rate.
  // The new clip waits for Play.
  Halt(State::Stopped, 0, SoundEnd::Replaced);
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (volume == volume_) return;
  // Keeps a volume change from being recorded on a clip that is already over.
  Settle();
  volume_ = volume;
  if (state_ == State::Playing)
    if (auto* out = AudioOutput::Current()) out->VolumeChanged(*this, volume_);
}

void AudioSource::SetLoop(bool loop) {
  if (loop == loop_) return;
  Settle();
  if (state_ != State::Playing) {
    loop_ = loop;
    return;
  }
  // The position so far counts under the old setting; from here on under the new one.
  const long long at = Compute().position;
  // The flag changes between the two calls: Halt still settles under the old setting, and Start
  // records the new one.
  Halt(State::Stopped, 0, SoundEnd::Replaced);
  loop_ = loop;
  Start(at);
}

void AudioSource::SetSpatialBlend(float blend) {
  spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
}

void AudioSource::OnCreate() {
  // Values from a scene file are taken as the setters would take them.
  volume_ = std::clamp(volume_, 0.0f, 1.0f);
  spatialBlend_ = std::clamp(spatialBlend_, 0.0f, 1.0f);
}

void AudioSource::OnEnable() {
  // Applies each time the source is enabled, not just the first.
  if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
  // This also drops a pause, so UnPause does nothing after the source is enabled again.
  Halt(State::Stopped, 0, SoundEnd::Disabled);
}

}  // namespace engine
