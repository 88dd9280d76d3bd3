/*
 * Turns the recorded stretches into output frames, either offline into a WAV file or live up to
 * the engine clock. Both routes go through MixBlock, which finds the records that overlap a block
 * and has MixStretch add each one into a shared float buffer. The caller zeroes that buffer first
 * and clamps it only after the whole sum. Each frame's clip position is worked out afresh from its
 * time, so nothing carries over between blocks and their size does not affect the sound. The one
 * position remembered between calls is LiveMix's count of frames already given.
 */
#include "platform/audio/audio_mixdown.h"

#include <fmt/format.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kBlockFrames = 4096;
// Output frame k sounds at k / rate; a stretch covers the frames from its start up to, not
// including, its stop. The allowance keeps exact frame boundaries from rounding the wrong way.
constexpr double kFrameAllowance = 1e-7;

// The same rounding serves starts and stops, so two stretches that meet at one time share no frame
// and leave no gap. At 44100 Hz, 0.5 s is frame 22050; a product a hair above that would round up
// to 22051 without the allowance.
long long FirstFrameAtOrAfter(double seconds, int rate) {
  return static_cast<long long>(std::ceil(seconds * rate - kFrameAllowance));
}

float Lerp(const AudioClip& c, long long i0, long long i1, double frac, int channel) {
  const float a = c.samples[static_cast<size_t>(i0) * c.channels + channel];
  const float b = c.samples[static_cast<size_t>(i1) * c.channels + channel];
  return static_cast<float>(a + (b - a) * frac);
}

// Adds one stretch to the block of output frames [first, first + count).
void MixStretch(const SoundRecord& r, double stop, const MixOptions& o, long long first, int count,
                float* out) {
  if (!r.samples) return;
  const AudioClip& c = *r.samples;
  const long long length = c.lengthSamples;
  // An empty or short clip is skipped whole, since the loop below divides by its length and
  // indexes its samples unchecked.
  if (length <= 0 || c.frequency <= 0 || c.channels <= 0 ||
      c.samples.size() < static_cast<size_t>(length) * c.channels)
    return;
  const long long from = std::max(first, FirstFrameAtOrAfter(r.startTime, o.sampleRate));
  const long long to = std::min(first + count, FirstFrameAtOrAfter(stop, o.sampleRate));
  // Each block starts again from the first volume and catches up with the changes at its first
  // frame.
  size_t change = 0;
  float gain = r.volume;
  for (long long k = from; k < to; ++k) {
    const double t = static_cast<double>(k) / o.sampleRate;
    while (change < r.volumeChanges.size() && r.volumeChanges[change].time <= t)
      gain = r.volumeChanges[change++].volume;
    // The clip position follows from the time rather than from a running sum, so no error builds
    // up. With startSample 100 and a 22050 Hz clip, half a second in gives 100 + 11025 = 11125; at
    // 44100 Hz output each frame advances it by 0.5.
    double p = r.startSample + (t - r.startTime) * c.frequency;
    if (r.loop) {
      p = std::fmod(p, static_cast<double>(length));
    } else if (p >= static_cast<double>(length)) {
      // A record can still be marked as sounding after its clip ran out, because the source
      // reports the end later; this keeps the read inside the samples.
      break;
    }
    const auto i0 = std::min(static_cast<long long>(p), length - 1);
    // The last sample blends into the first when looping, which keeps the seam smooth, and into
    // itself otherwise. With length 100 and p = 99.25, a loop takes three quarters of sample 99
    // and a quarter of sample 0.
    const long long i1 = i0 + 1 < length ? i0 + 1 : (r.loop ? 0 : i0);
    const double frac = p - static_cast<double>(i0);
    float* frame = out + (k - first) * o.channels;
    if (o.channels == 1) {
      float sum = 0;
      for (int ch = 0; ch < c.channels; ++ch) sum += Lerp(c, i0, i1, frac, ch);
      frame[0] += gain * sum / static_cast<float>(c.channels);
    } else {
      // Of a clip with more than two channels, only the first two are heard here.
      frame[0] += gain * Lerp(c, i0, i1, frac, 0);
      frame[1] += gain * Lerp(c, i0, i1, frac, c.channels > 1 ? 1 : 0);
    }
  }
}

}  // namespace

void MixBlock(const AudioOutput& output, const MixOptions& options, long long first, int count, float* out) {
  const double now = output.Now();
  const double blockStart = static_cast<double>(first) / options.sampleRate;
  const double blockEnd = static_cast<double>(first + count) / options.sampleRate;
  for (const SoundRecord& r : output.Records()) {
    // stopTime is not set until the stretch ends, so a sounding one is bounded by the clock.
    const double stop = r.Sounding() ? now : r.stopTime;
    if (r.startTime < blockEnd && stop > blockStart) MixStretch(r, stop, options, first, count, out);
  }
}

LiveMix::LiveMix(const AudioOutput& output, MixOptions options) : output_(output), options_(options) {
  // Frames before this moment are never given; a sound already playing is picked up at its current
  // position.
  mixed_ = FirstFrameAtOrAfter(output.Now(), options.sampleRate);
}

int LiveMix::MixUntilNow(std::vector<float>& out) {
  const long long until = FirstFrameAtOrAfter(output_.Now(), options_.sampleRate);
  // Zero when the clock has not reached a new frame; `out` is then left empty.
  const int count = static_cast<int>(std::max<long long>(0, until - mixed_));
  out.assign(static_cast<size_t>(count) * options_.channels, 0.0f);
  // Without kept samples the zeros are still counted and returned, so a sink's timeline keeps pace
  // with the clock.
  if (count > 0 && output_.KeepsSamples()) MixBlock(output_, options_, mixed_, count, out.data());
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  mixed_ = std::max(mixed_, until);
  return count;
}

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
  // With no records the end stays 0 and no frames are written.
  for (const SoundRecord& r : output.Records()) end = std::max(end, r.Sounding() ? output.Now() : r.stopTime);
  const long long frames = FirstFrameAtOrAfter(end, options.sampleRate);

  // In the same directory, so the rename stays within one file system; the process id keeps two
  // runs from sharing a temporary file.
  const fs::path temp = file.parent_path() / fmt::format(".{}.{}.tmp", file.filename().string(), getpid());
  SF_INFO info{};
  info.samplerate = options.sampleRate;
  info.channels = options.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(temp.c_str(), SFM_WRITE, &info);
  if (!sf) return fail(fmt::format("cannot write '{}': {}", file.string(), sf_strerror(nullptr)));

  std::vector<float> block(static_cast<size_t>(kBlockFrames) * options.channels);
  bool ok = true;
  // 10000 frames go out as blocks of 4096, 4096 and 1808; a short write ends the loop.
  for (long long first = 0; first < frames && ok; first += kBlockFrames) {
    const int count = static_cast<int>(std::min<long long>(kBlockFrames, frames - first));
    std::fill(block.begin(), block.end(), 0.0f);
    MixBlock(output, options, first, count, block.data());
    for (float& s : block) s = std::clamp(s, -1.0f, 1.0f);
    ok = sf_writef_float(sf, block.data(), count) == count;
  }
  // Read before sf_close, which frees the handle the message belongs to.
  std::string reason = ok ? "" : sf_strerror(sf);
  // Closing can still fail while writing out what is left, so the file takes its final name only
  // after this.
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
