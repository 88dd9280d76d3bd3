/*
 * Watches one run of the app for broken invariants. The constructor subscribes to the trace, and
 * See turns its events into a remembered error and a model of the store: pending_ for writes since
 * the last flush, stored_ for what a flush reported stored. AfterFrame checks the error, state,
 * resident assets and sound pools, and returns the first fault. AfterRun opens the store file anew
 * and compares it with the model, so it belongs after the last frame, once the host has let go of
 * the file.
 */
#include "sim/monkey/invariants.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "audio/audio_manager.h"
#include "core/sorvia_state_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/resources/resources.h"
#include "platform/storage/key_value_store.h"
#include "sim/host/app_host.h"
#include "sim/trace/trace.h"

namespace sim {
namespace {

using Ravo::manager::AudioManager;
using Ravo::manager::SORVIA_STATE;

// InvariantName and the monkey's IsInvariant search for this exact shape, so the word "invariant "
// and the colon after the name must stay.
std::string Fail(std::string_view name, const std::string& what) { return fmt::format("invariant {}: {}", name, what); }

bool AnyPlaying(const std::vector<engine::Ref<engine::AudioSource>>& list) {
  for (const auto& ref : list)
    if (const engine::AudioSource* s = ref.Get(); s && s->IsPlaying()) return true;
  return false;
}

// The value as the store reads it back, in the form the trace wrote it.
std::optional<std::string> ReadBack(engine::KeyValueStore& store, const std::string& key, const std::string& kind) {
  if (!store.HasKey(key)) return std::nullopt;
  if (kind == "set-int") {
    // Asking with two different defaults tells a stored INT32_MIN from a value that is no integer:
    // the stored one comes back both times, while the other follows the default and gives 0 the
    // second time.
    constexpr std::int32_t kOther = INT32_MIN;
    const std::int32_t v = store.GetInt(key, kOther);
    if (v == kOther && store.GetInt(key, 0) == 0) return "(not an integer)";
    return fmt::format("{}", v);
  }
  const float v = store.GetFloat(key, NAN);
  return std::isnan(v) ? std::string("(not a float)") : fmt::format("{}", v);
}

}  // namespace

// "invariant one-timeline: 2 timelines resident" gives "invariant one-timeline"; text before the
// word is dropped too. A failure without the word is returned whole, so it still compares equal to
// itself.
std::string InvariantName(const std::string& failure) {
  const size_t at = failure.find("invariant ");
  if (at == std::string::npos) return failure;
  const size_t end = failure.find(':', at);
  return failure.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The file's path is copied now because AfterRun needs it when the host no longer exists.
Invariants::Invariants(AppHost& host, Trace& trace)
    : host_(&host), trace_(trace), storeFile_(host.Store().File()) {
  for (const TraceEvent& e : trace_.Events()) See(e);  // the start-up's, where the trace keeps them
  sink_ = trace_.AddSink([this](const TraceEvent& e) { See(e); });
}

Invariants::~Invariants() { trace_.RemoveSink(sink_); }

void Invariants::See(const TraceEvent& e) {
  // Later errors are dropped until AfterFrame has taken this one, so the report names the first
  // cause.
  if (e.kind == "error" && !error_) error_ = e.text;
  if (e.kind != "store") return;
  // "set-int KEY = VALUE", "set-float KEY = VALUE", "delete KEY", "delete-all", "flush = OUTCOME"
  const size_t space = e.text.find(' ');
  const std::string kind = e.text.substr(0, space);
  std::string rest = space == std::string::npos ? "" : e.text.substr(space + 1);
  std::string value;
  // Splits at the last " = ", so a key being set may itself contain one. "set-int A = 1" leaves
  // the key A and the value 1.
  if (const size_t eq = rest.rfind(" = "); eq != std::string::npos) {
    value = rest.substr(eq + 3);
    rest.resize(eq);
  }
  if (kind == "set-int" || kind == "set-float") {
    pending_[rest] = std::pair{kind, value};
  } else if (kind == "delete") {
    pending_[rest] = std::nullopt;
  } else if (kind == "delete-all") {
    // Earlier pending writes are void after a delete-all, but stored_ must stay as it is until a
    // flush succeeds; the flag carries the clearing over to that flush.
    pending_.clear();
    clearedPending_ = true;
  } else if (kind == "flush" && e.text == "flush = stored") {
    // The clearing goes first because what is in pending_ was written after the delete-all and
    // must survive it. A flush with another outcome does not come here, and its writes wait for
    // the next one.
    if (clearedPending_) stored_.clear();
    for (auto& [key, entry] : pending_) {
      if (entry) stored_[key] = *entry;
      else stored_.erase(key);
    }
    pending_.clear();
    clearedPending_ = false;
  }
}

// Counts silent frames in a row: the first gives 1 and is let pass, the second gives 2 and
// compares the pools with their set sizes. Any playing source starts the count again at 0.
std::optional<std::string> Invariants::CheckPools() {
  AudioManager* audio = AudioManager::Slot();
  if (!audio) return std::nullopt;
  const bool playing = AnyPlaying(audio->SeAudioSourceList) || AnyPlaying(audio->SoundAudioSourceList);
  silentFrames_ = playing ? 0 : silentFrames_ + 1;
  // A temporary source leaves the pool in the frame after it falls silent.
  if (silentFrames_ < 2) return std::nullopt;
  if (audio->SeAudioSourceList.size() != audio->SESourceCount ||
      audio->SoundAudioSourceList.size() != audio->SoundSourceCount) {
    return Fail("audio-pools", fmt::format("nothing plays, yet the pools hold {} effect and {} music sources (sizes {} and {})",
                                           audio->SeAudioSourceList.size(), audio->SoundAudioSourceList.size(),
                                           audio->SESourceCount, audio->SoundSourceCount));
  }
  return std::nullopt;
}

std::optional<std::string> Invariants::AfterFrame() {
  // Taking the error out reports it once and makes room for the next.
  if (error_) {
    const std::string what = *error_;
    error_.reset();
    return Fail("no-unhandled-error", what);
  }

  if (auto* states = Ravo::manager::SorviaStateManager::Slot()) {
    const int s = static_cast<int>(states->SorviaState);
    if (s < 0 || s >= static_cast<int>(SORVIA_STATE::MAX)) return Fail("state-in-range", fmt::format("the state is {}", s));
  }
  // What is resident changes in few frames: the others keep what the last look found.
  const engine::Resources& resources = host_->Resources();
  // The generation is noted only after a clean look, so a broken state is found again on the next
  // frame even if nothing was loaded or freed since.
  if (const std::uint64_t generation = resources.ResidencyGeneration(); generation != residencyChecked_) {
    if (std::optional<std::string> broken = CheckResident()) return broken;
    residencyChecked_ = generation;
  }
  return CheckPools();
}

std::optional<std::string> Invariants::CheckResident() const {
  const std::vector<std::string> timelines = host_->Resources().ResidentPaths("TIMELINE/");
  const std::vector<std::string> voices = host_->Resources().ResidentPaths("VOICE/");
  // One timeline together with one voice clip is fine; the limit holds for each kind by itself.
  if (timelines.size() <= 1 && voices.size() <= 1) return std::nullopt;
  std::string list = fmt::format("{}", fmt::join(timelines, ", "));
  if (!voices.empty()) list += fmt::format("{}{}", list.empty() ? "" : ", ", fmt::join(voices, ", "));
  if (timelines.size() > 1) return Fail("one-timeline", fmt::format("{} timelines resident: {}", timelines.size(), list));
  return Fail("one-voice-clip", fmt::format("{} voice clips resident: {}", voices.size(), list));
}

// Reads the stored values back through a fresh store object, not the one the app used. A wrong
// value takes precedence over errors logged on the way.
std::optional<std::string> Invariants::AfterRun() {
  std::vector<std::string> errors;
  const bool logWasOn = engine::Log::Enabled();
  // With the log off, errors from opening the store might not reach the sink below, so it is
  // switched on here and put back afterwards.
  engine::Log::SetEnabled(true);
  const int sink = engine::Log::AddSink([&errors](engine::LogLevel level, std::string_view message) {
    if (level == engine::LogLevel::Error) errors.emplace_back(message);
  });
  std::optional<std::string> failure;
  {
    // The store lives just for this block, so it is closed while the sink still listens, and
    // errors from closing count as well.
    std::unique_ptr<engine::KeyValueStore> store = engine::KeyValueStore::Open(storeFile_);
    for (const auto& [key, entry] : stored_) {
      const auto& [kind, value] = entry;
      const std::optional<std::string> read = ReadBack(*store, key, kind);
      if (read == value) continue;
      // The closing flush may have stored a later value, or a delete, of the same key.
      if (auto later = pending_.find(key); later != pending_.end()) {
        // With "1" stored and "2" pending, both 1 and 2 are accepted, but an absent key is not.
        // For a pending delete, absence is accepted.
        if (!later->second ? !read : read == later->second->second) continue;
      } else if (clearedPending_ && !read) {
        continue;
      }
      failure = Fail("store-keeps-flushed", fmt::format("{}: {} was stored as {}, reads back as {}", storeFile_.string(), key,
                                                       value, read.value_or("absent")));
      break;
    }
  }
  // The sink holds a reference to the local errors list, so it must be gone before this method
  // returns.
  engine::Log::RemoveSink(sink);
  engine::Log::SetEnabled(logWasOn);
  // Logged errors matter only when something was reported stored; a run that never flushed may
  // leave no file to open.
  if (!failure && !stored_.empty() && !errors.empty())
    failure = Fail("store-reopens", fmt::format("{}: {}", storeFile_.string(), errors.front()));
  return failure;
}

}  // namespace sim
