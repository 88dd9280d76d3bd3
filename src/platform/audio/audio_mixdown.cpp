#include "platform/audio/audio_mixdown.h"

#include <fmt/format.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr double kBlockSeconds = 0.1;

}  // namespace

bool MixDown(const AudioOutput& output, const fs::path& file, const MixOptions& options, std::string* error) {
  auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (!output.KeepsSamples())
    return fail(
        fmt::format("cannot mix into '{}': the audio output did not keep the samples", file.string()));
  if (options.channels < 1 || options.channels > 2 || options.sampleRate < 1000 ||
      options.sampleRate > 384000)
    return fail(fmt::format("cannot mix into '{}': {} channels at {} Hz is not a mix we write", file.string(),
                            options.channels, options.sampleRate));

  double end = 0;
  for (const SoundRecord& r : output.Records()) end = std::max(end, r.Sounding() ? output.Now() : r.stopTime);

  const fs::path temp = file.parent_path() / fmt::format(".{}.{}.tmp", file.filename().string(), getpid());
  SF_INFO info{};
  info.samplerate = options.sampleRate;
  info.channels = options.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(temp.c_str(), SFM_WRITE, &info);
  if (!sf) return fail(fmt::format("cannot write '{}': {}", file.string(), sf_strerror(nullptr)));

  AudioMixer mixer(output, options);
  const long long frames = mixer.FrameAt(end);
  std::vector<float> block;
  bool ok = true;
  for (int i = 1; mixer.Position() < frames && ok; ++i) {
    const int count = mixer.MixUntil(std::min(end, i * kBlockSeconds), block);
    ok = sf_writef_float(sf, block.data(), count) == count;
  }
  std::string reason = ok ? "" : sf_strerror(sf);
  if (sf_close(sf) != 0 && ok) {
    ok = false;
    reason = "closing the file failed";
  }
  std::error_code ec;
  if (ok) {
    fs::rename(temp, file, ec);
    if (ec) {
      ok = false;
      reason = ec.message();
    }
  }
  if (!ok) {
    fs::remove(temp, ec);
    return fail(fmt::format("cannot write '{}': {}", file.string(), reason));
  }
  return true;
}

}  // namespace engine
