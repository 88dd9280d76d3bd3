/*
 * Plays the mixed sound through SDL's queueing audio interface instead of a callback. Open()
 * starts the audio subsystem, opens a device in the mix's own rate, channel count and 32-bit float
 * format, queues a short silence and starts playback. Play() then appends each mix, first emptying
 * the queue if too much sound is waiting. The rate and channel count kept from Open() turn seconds
 * and frames into bytes, so callers must pass interleaved samples in that same layout.
 */
#include "sim/preview/sdl_audio_sink.h"

#include <SDL.h>
#include <fmt/format.h>

#include <vector>

namespace sim {
namespace {

// At 44100 Hz this is 2205 frames of silence. It gives the device something to play until the
// first mixes arrive, at the price of the same delay on the sound.
constexpr double kLeadSeconds = 0.05;  // queued ahead of the speaker at the start
constexpr double kMaxQueued = 0.25;    // beyond this the queue is cut back to the lead

}  // namespace

// Each failing step undoes the ones before it, so null leaves no device open and no subsystem
// reference held. Once the sink object exists, its destructor takes over that duty.
std::unique_ptr<SdlAudioSink> SdlAudioSink::Open(const engine::MixOptions& mix, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = fmt::format("no audio: {}", SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  // The callback stays null from the zero initialisation, which is what makes SDL accept
  // SDL_QueueAudio() for this device.
  want.freq = mix.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(mix.channels);
  want.samples = 1024;
  // The last argument allows no changes to the wanted format, so SDL converts where the hardware
  // differs and Play() can go on sending the mix's format.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    *error = fmt::format("no audio device: {}", SDL_GetError());
    // SDL counts the starts of a subsystem, so this gives back only the reference taken above. The
    // error text is read first, while it still describes the failed open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioSink> sink(new SdlAudioSink());
  sink->device_ = device;
  sink->channels_ = mix.channels;
  sink->rate_ = mix.sampleRate;
  sink->description_ = fmt::format("{} Hz, {} channels, audio driver {}", have.freq, have.channels,
                                   SDL_GetCurrentAudioDriver());
  // The cast cuts to whole frames before the channels are multiplied in, so the lead cannot end
  // inside a frame. For 44100 Hz stereo: 2205 frames, 4410 floats, 17640 bytes.
  std::vector<float> lead(static_cast<size_t>(kLeadSeconds * mix.sampleRate) * mix.channels, 0.0f);
  SDL_QueueAudio(device, lead.data(), static_cast<Uint32>(lead.size() * sizeof(float)));
  // SDL opens devices paused. Starting only after the lead is queued means the device finds the
  // silence waiting.
  SDL_PauseAudioDevice(device, 0);
  return sink;
}

// The device must be closed before the subsystem goes. The second call balances the start made in
// Open().
SdlAudioSink::~SdlAudioSink() {
  if (device_) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioSink::Play(const float* samples, int frames) {
  // The size of one sample for every channel together: 8 bytes for stereo.
  const Uint32 bytesPerFrame = static_cast<Uint32>(channels_ * sizeof(float));
  const Uint32 queued = SDL_GetQueuedAudioSize(device_);
  // For 44100 Hz stereo the limit is 0.25 * 44100 * 8 = 88200 bytes. A queue this long means sound
  // is made faster than it is played, and it would be heard ever later behind the picture.
  if (queued > kMaxQueued * rate_ * bytesPerFrame) {
    // Counted in frames, not in single channel values: 96000 stereo bytes waiting add 12000. It
    // must be worked out before the queue is cleared, from the size read above.
    dropped_ += queued / bytesPerFrame;
    SDL_ClearQueuedAudio(device_);
  }
  SDL_QueueAudio(device_, samples, static_cast<Uint32>(frames) * bytesPerFrame);
}

}  // namespace sim
