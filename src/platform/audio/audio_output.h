#pragma once
// The simulated speaker: no sound comes out, but every stretch of sound that a source played is
// recorded (which clip, which source, from when to when, from where in the clip, at what volume),
// for the simulator's trace and for tests. With samples kept, the run can be mixed into a WAV file
// afterwards (audio_mixdown.h).
//
// One output at a time, like the engine: sources report to AudioOutput::Current(). Create it after
// the engine and drop it before or with the engine; sources of another engine are ignored.
//
// A record is one unbroken stretch: a pause, a seek, a restart or a change of looping ends it, and
// the next stretch is a new record (UnPause starts mid-clip, see startSample).
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/object/handle.h"

namespace engine {

class Engine;
class AudioSource;
struct AudioClip;

enum class SoundEnd {
  Sounding,  // still playing
  Ended,     // the clip reached its end
  Stopped,   // Stop()
  Paused,    // Pause(); UnPause() starts a new record
  Replaced,  // Play again, another clip, a seek or a change of looping while sounding
  Disabled,  // the source was disabled, or its object deactivated or destroyed
};
const char* SoundEndName(SoundEnd end);

struct VolumeChange {
  double time = 0;
  float volume = 0;
};

struct SoundRecord {
  // Texts kept for the whole process (each distinct one once), so that recording allocates nothing.
  std::string_view clip;    // the clip's name (its resource path)
  std::string_view source;  // object path of the source at the start
  ComponentHandle sourceHandle;
  long long startFrame = 0;
  double startTime = 0;  // engine clock, seconds
  // Set once it ended. The time is exact (a clip ends between frames); the frame is the one in
  // which the end was seen.
  long long stopFrame = -1;
  double stopTime = 0;
  SoundEnd end = SoundEnd::Sounding;
  int startSample = 0;  // position in the clip where this stretch began
  int frequency = 0;
  int channels = 0;
  bool loop = false;
  float volume = 1;                         // at the start
  std::vector<VolumeChange> volumeChanges;  // later changes, in time order
  // The clip's samples, copied when the output keeps them (each distinct clip once). A copy, so
  // that keeping them never holds a clip resident in the resource cache.
  std::shared_ptr<const AudioClip> samples;

  bool Sounding() const { return end == SoundEnd::Sounding; }
  // Volume in effect at a time of the stretch.
  float VolumeAt(double time) const;
};

struct AudioOutputOptions {
  bool keepSamples = false;  // needed for MixDown
};

class AudioOutput {
 public:
  explicit AudioOutput(Engine& engine, AudioOutputOptions options = {});
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  static AudioOutput* Current();

  // Every stretch so far, in the order they started.
  const std::vector<SoundRecord>& Records() const { return records_; }
  // Records of sounds still playing.
  std::vector<const SoundRecord*> Sounding() const;
  bool KeepsSamples() const { return options_.keepSamples; }
  // The engine clock now (the end of the mix for sounds still playing).
  double Now() const;

 private:
  friend class AudioSource;
  // Reports from sources of this output's engine.
  void Started(const AudioSource& source, int startSample);
  void Ended(const AudioSource& source, SoundEnd why, double time);
  void VolumeChanged(const AudioSource& source, float volume);

  void SettleSources();
  std::shared_ptr<const AudioClip> CopyOf(const std::shared_ptr<AudioClip>& clip);

  Engine& engine_;
  AudioOutputOptions options_;
  std::vector<SoundRecord> records_;
  struct Open {
    ComponentHandle source;
    size_t record;
  };
  std::vector<Open> open_;  // sounding sources, in the order they started
  std::vector<ComponentHandle> settling_;  // SettleSources' list of the sources it settles
  std::string path_;                        // Started's source path, reused
  Open* FindOpen(const AudioSource& source);
  struct KeptClip {
    std::weak_ptr<AudioClip> from;
    std::shared_ptr<const AudioClip> copy;
  };
  std::unordered_map<std::string, std::vector<KeptClip>> kept_;
  std::shared_ptr<int> alive_;  // the engine hook outlives us; it checks this first
};

}  // namespace engine
