/*
 * Extends a mix of the recorded sounds step by step, remembering where it stopped and which
 * records can still matter. MixUntil cuts the new frames into blocks, and MixBlock takes up
 * records added since the last block, adds the live ones into the buffer and drops those that are
 * finished. Time must be asked for in rising order, and no further than the output's clock: a
 * sounding record is mixed only up to now, and frames once given are not revisited.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_output.h"

namespace engine {
namespace {

constexpr int kBlockFrames = 4096;
// Output frame k sounds at origin + k / rate; a stretch covers the frames from its start up to,
// not including, its stop. The allowance keeps exact frame boundaries from rounding the wrong way.
constexpr double kFrameAllowance = 1e-7;

float Lerp(const AudioClip& c, long long i0, long long i1, double frac, int channel) {
  const float a = c.samples[static_cast<size_t>(i0) * c.channels + channel];
  const float b = c.samples[static_cast<size_t>(i1) * c.channels + channel];
  return static_cast<float>(a + (b - a) * frac);
}

}  // namespace

AudioMixer::AudioMixer(const AudioOutput& output, MixOptions options, double origin)
    : output_(output), options_(options), origin_(origin) {}

// With an origin of 2 s and 44100 Hz, 2.5 s is frame 22050. Times before the origin give negative
// frames.
long long AudioMixer::FrameAt(double seconds) const {
  return static_cast<long long>(std::ceil((seconds - origin_) * options_.sampleRate - kFrameAllowance));
}

int AudioMixer::MixUntil(double until, std::vector<float>& out) {
  // An earlier time than the last one gives no frames and does not move the position back.
  const long long end = std::max(next_, FrameAt(until));
  const int count = static_cast<int>(end - next_);
  out.assign(static_cast<size_t>(count) * options_.channels, 0.0f);
  for (int done = 0; done < count; done += kBlockFrames)
    MixBlock(next_ + done, std::min(kBlockFrames, count - done), out.data() + static_cast<size_t>(done) * options_.channels);
  next_ = end;
  // Clamped after every block is summed, so loud sounds that cancel each other are not cut one by
  // one.
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
  return count;
}

void AudioMixer::MixBlock(long long first, int count, float* out) {
  const auto& records = output_.Records();
  // Records are only appended, so an index stays valid even when the list's storage moves.
  for (; recordsSeen_ < records.size(); ++recordsSeen_) live_.push_back(recordsSeen_);
  const double now = output_.Now();
  const MixOptions& o = options_;
  // The predicate does the mixing as well as the choice of what to drop; it runs exactly once for
  // each live record, so none is added twice.
  std::erase_if(live_, [&](size_t index) {
    const SoundRecord& r = records[index];
    const double stop = r.Sounding() ? now : r.stopTime;
    // A sound that began before the origin or in an earlier block is entered midway, as its
    // position is computed from its own start time.
    const long long from = std::max(first, FrameAt(r.startTime));
    const long long to = std::min(first + count, FrameAt(stop));
    if (r.samples && r.samples->lengthSamples > 0 && r.samples->frequency > 0 && r.samples->channels > 0 &&
        r.samples->samples.size() >= static_cast<size_t>(r.samples->lengthSamples) * r.samples->channels) {
      const AudioClip& c = *r.samples;
      const long long length = c.lengthSamples;
      // Changes are replayed from the start in each block, so no gain has to be stored per live
      // record.
      size_t change = 0;
      float gain = r.volume;
      for (long long k = from; k < to; ++k) {
        const double t = origin_ + static_cast<double>(k) / o.sampleRate;
        while (change < r.volumeChanges.size() && r.volumeChanges[change].time <= t)
          gain = r.volumeChanges[change++].volume;
        double p = r.startSample + (t - r.startTime) * c.frequency;
        if (r.loop) {
          p = std::fmod(p, static_cast<double>(length));
        } else if (p >= static_cast<double>(length)) {
          // Past the clip's end there is nothing to read, even if the source has not yet reported
          // that it ended.
          break;
        }
        const auto i0 = std::min(static_cast<long long>(p), length - 1);
        // For a looping clip of 1000 samples, index 999 is followed by 0; without looping it is
        // followed by itself, so the last value is held.
        const long long i1 = i0 + 1 < length ? i0 + 1 : (r.loop ? 0 : i0);
        const double frac = p - static_cast<double>(i0);
        float* frame = out + (k - first) * o.channels;
        if (o.channels == 1) {
          float sum = 0;
          for (int ch = 0; ch < c.channels; ++ch) sum += Lerp(c, i0, i1, frac, ch);
          frame[0] += gain * sum / static_cast<float>(c.channels);
        } else {
          frame[0] += gain * Lerp(c, i0, i1, frac, 0);
          frame[1] += gain * Lerp(c, i0, i1, frac, c.channels > 1 ? 1 : 0);
        }
      }
    }
    // A finished stretch whose last frame is behind this block is done with.
    return !r.Sounding() && FrameAt(r.stopTime) <= first + count;
  });
}

}  // namespace engine
