#include "platform/audio/audio_output.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"

namespace engine {
namespace {

// Records name clips and sources by views of these texts, which live as long as the process: a
// record copied out stays valid after its output is gone. A run names a few dozen, stored in
// blocks made ahead, so that a name seen for the first time costs no allocation either.
class Texts {
 public:
  Texts() {
    blocks_.reserve(16);
    texts_.reserve(1024);
    blocks_.push_back(std::make_unique<char[]>(kBlock));
  }
  std::string_view Intern(std::string_view text) {
    std::lock_guard lock(mutex_);
    for (std::string_view t : texts_)
      if (t == text) return t;
    if (used_ + text.size() > kBlock) {
      blocks_.push_back(std::make_unique<char[]>(std::max(kBlock, text.size())));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    text.copy(at, text.size());
    used_ += text.size();
    return texts_.emplace_back(at, text.size());
  }

 private:
  static constexpr size_t kBlock = 64 << 10;
  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::string_view> texts_;
  size_t used_ = 0;
};

std::string_view Interned(std::string_view text) {
  static auto* texts = new Texts();
  return texts->Intern(text);
}

// Records are kept for the whole run: room for some hours of play (the pages are touched only as
// records are written) before the list grows.
constexpr size_t kRecordsReserved = 4096;
AudioOutput* g_current = nullptr;
}  // namespace

const char* SoundEndName(SoundEnd end) {
  switch (end) {
    case SoundEnd::Sounding:
      return "sounding";
    case SoundEnd::Ended:
      return "ended";
    case SoundEnd::Stopped:
      return "stopped";
    case SoundEnd::Paused:
      return "paused";
    case SoundEnd::Replaced:
      return "replaced";
    case SoundEnd::Disabled:
      return "disabled";
  }
  return "?";
}

float SoundRecord::VolumeAt(double time) const {
  float v = volume;
  for (const auto& c : volumeChanges) {
    if (c.time > time) break;
    v = c.volume;
  }
  return v;
}

AudioOutput::AudioOutput(Engine& engine, AudioOutputOptions options)
    : engine_(engine), options_(options), alive_(std::make_shared<int>(0)) {
  if (g_current) throw std::logic_error("only one audio output may exist at a time");
  g_current = this;
  records_.reserve(kRecordsReserved);
  Interned({});  // the names' first block, made now
  // Before the component updates, so a clip that ran out is reported in the frame it did.
  engine.AddPhaseHook(Phase::Update, [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) SettleSources();
  });
}

AudioOutput::~AudioOutput() {
  if (g_current == this) g_current = nullptr;
}

AudioOutput* AudioOutput::Current() {
  return g_current;
}

double AudioOutput::Now() const {
  return engine_.GetTime().Seconds();
}

std::vector<const SoundRecord*> AudioOutput::Sounding() const {
  std::vector<const SoundRecord*> out;
  for (const auto& o : open_) out.push_back(&records_[o.record]);
  return out;
}

AudioOutput::Open* AudioOutput::FindOpen(const AudioSource& source) {
  for (auto& o : open_)
    if (o.source == source.Handle()) return &o;
  return nullptr;
}

void AudioOutput::Started(const AudioSource& source, int startSample) {
  if (&source.GetEngine() != &engine_) return;
  // A source reports its end before it starts again; this only guards the bookkeeping.
  if (FindOpen(source)) Ended(source, SoundEnd::Replaced, Now());
  const auto& clip = source.Clip();
  SoundRecord r;
  r.clip = Interned(clip->name);
  source.GetObject().PathInto(path_);
  r.source = Interned(path_);
  r.sourceHandle = source.Handle();
  r.startFrame = engine_.GetTime().FrameCount();
  r.startTime = Now();
  r.startSample = startSample;
  r.frequency = clip->frequency;
  r.channels = clip->channels;
  r.loop = source.Loop();
  r.volume = source.Volume();
  if (options_.keepSamples) r.samples = CopyOf(clip);
  open_.push_back({source.Handle(), records_.size()});
  records_.push_back(std::move(r));
}

void AudioOutput::Ended(const AudioSource& source, SoundEnd why, double time) {
  Open* o = FindOpen(source);
  if (!o) return;
  SoundRecord& r = records_[o->record];
  r.end = why;
  r.stopTime = time;
  r.stopFrame = engine_.GetTime().FrameCount();
  open_.erase(open_.begin() + (o - open_.data()));
}

void AudioOutput::VolumeChanged(const AudioSource& source, float volume) {
  Open* o = FindOpen(source);
  if (!o) return;
  SoundRecord& r = records_[o->record];
  const double now = Now();
  // Within one frame only the last value is heard.
  if (!r.volumeChanges.empty() && r.volumeChanges.back().time == now) {
    r.volumeChanges.back().volume = volume;
  } else if (r.startTime == now && r.volumeChanges.empty()) {
    r.volume = volume;
  } else {
    r.volumeChanges.push_back({now, volume});
  }
}

void AudioOutput::SettleSources() {
  // Every frame: the list is a member so that its room is reused.
  settling_.clear();
  for (const auto& o : open_) settling_.push_back(o.source);
  for (const auto& h : settling_) {
    if (auto* s = dynamic_cast<AudioSource*>(h.Get())) {
      s->Settle();
      continue;
    }
    // Gone without a word (it cannot, while we are current); close the record all the same.
    for (auto& o : open_)
      if (o.source == h) {
        records_[o.record].end = SoundEnd::Disabled;
        records_[o.record].stopTime = Now();
        records_[o.record].stopFrame = engine_.GetTime().FrameCount();
      }
    std::erase_if(open_, [&](const Open& o) { return o.source == h; });
  }
}

std::shared_ptr<const AudioClip> AudioOutput::CopyOf(const std::shared_ptr<AudioClip>& clip) {
  auto& kept = kept_[clip->name];
  for (auto& k : kept)
    if (k.from.lock() == clip) return k.copy;
  // The same file loaded again after a release: one copy serves both. A clip decoded on use is
  // known by its file's bytes (its copy keeps them beside the samples).
  auto same = [&](const AudioClip& copy) {
    if (copy.frequency != clip->frequency || copy.channels != clip->channels ||
        copy.lengthSamples != clip->lengthSamples)
      return false;
    if (clip->encoded && clip->samples.empty()) return copy.encoded && *copy.encoded == *clip->encoded;
    return copy.samples == clip->samples;
  };
  for (auto& k : kept)
    if (same(*k.copy)) {
      k.from = clip;
      return k.copy;
    }
  auto copy = std::make_shared<AudioClip>(*clip);
  if (std::string why; !DecodeSamples(*copy, &why)) Log::Error("{}: {}; it plays as silence", clip->name, why);
  kept.push_back({clip, copy});
  return copy;
}

}  // namespace engine
