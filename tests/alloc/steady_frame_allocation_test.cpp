// A steady-state frame of the real app makes no heap allocation, not even one in which the
// character loads his next timeline or cues a voice line: each state is reached through a run
// session playing the first play's input, warmed up, and 300 frames are counted through a
// replaced global operator new. VELKIN_ALLOC_BACKTRACE=1 prints where each counted one was made.
// The run session's trace and checks after each frame are the simulator's and are not counted.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "character/sorvia_time_line_manager.h"
#include "platform/audio/audio_output.h"
#include "platform/resources/resources.h"
#include "platform/timeline/timeline_player.h"
#include "sim/host/app_host.h"
#include "sim/run/steady_states.h"
#include "support/temp_dir.h"

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<bool> g_counting{false};
const bool g_backtrace = std::getenv("VELKIN_ALLOC_BACKTRACE") != nullptr;
thread_local bool t_inBacktrace = false;

void Note() {
  if (!g_counting.load(std::memory_order_relaxed)) return;
  ++g_allocations;
  if (!g_backtrace || t_inBacktrace) return;
  t_inBacktrace = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  static const char kLine[] = "--- allocation\n";
  (void)!write(2, kLine, sizeof kLine - 1);
  backtrace_symbols_fd(frames, n, 2);
  t_inBacktrace = false;
}
}  // namespace

// The deletes below pair with the operator new here, which takes its memory from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  Note();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The library's temporary buffers (stable_sort) come from the nothrow form: it must pair with the
// deletes here too.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  Note();
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// What the character has done so far: how many timelines his director was given and how many
// voice lines sounded. Loading either reads and parses a file again (the app releases each once
// done), which must not allocate either.
struct CharacterCues {
  const void* timeline = nullptr;
  int timelines = 0;
  size_t voices = 0;
};

void Look(sim::SteadyStateRun& run, CharacterCues& cues) {
  const void* timeline = nullptr;
  if (auto* t = Ravo::manager::SorviaTimeLineManager::Slot())
    if (auto* d = t->director.Get()) timeline = d->Asset().get();
  if (timeline != cues.timeline) ++cues.timelines;
  cues.timeline = timeline;
  cues.voices = 0;
  for (const engine::SoundRecord& r : run.Session().Host().Audio().Records())
    if (r.clip.starts_with("VOICE/") && r.startSample == 0) ++cues.voices;
}

class SteadyFrame : public testing::TestWithParam<sim::SteadyState> {};

TEST_P(SteadyFrame, AllocatesNothing) {
  testing_support::TempDir dir;
  std::string error;
  auto run = sim::SteadyStateRun::Start(GetParam(), dir.Path().string(), &error);
  ASSERT_TRUE(run) << error;
  for (int i = 0; i < 60; ++i) run->Step();  // buffers reach their steady size
  CharacterCues cues;
  Look(*run, cues);
  cues.timelines = 0;
  const size_t voicesBefore = cues.voices;
  long long total = 0;
  std::string frames;  // the frames that allocated, with their counts
  for (int i = 0; i < 300; ++i) {
    if (g_backtrace) fprintf(stderr, "=== frame %d\n", i);
    g_allocations = 0;
    g_counting = true;
    run->Step();
    g_counting = false;
    if (const long long n = g_allocations.load()) frames += " " + std::to_string(i) + ":" + std::to_string(n);
    total += g_allocations.load();
    Look(*run, cues);
  }
  EXPECT_EQ(total, 0) << "allocations in 300 frames of " << GetParam().name << " (frame:count" << frames << ")";
  if (GetParam().name == "plane_search") return;
  // The frames counted include his loads, and the loads stay real: released again once done.
  EXPECT_GT(cues.timelines, 0) << "no timeline loaded in " << GetParam().name;
  EXPECT_GT(cues.voices, voicesBefore) << "no voice cued in " << GetParam().name;
  for (const std::string& prefix : {"TIMELINE/", "VOICE/"})
    EXPECT_LE(run->Session().Host().Resources().ResidentPaths(prefix).size(), 1u) << prefix;
}

INSTANTIATE_TEST_SUITE_P(FirstPlay, SteadyFrame, testing::ValuesIn(sim::SteadyStates()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
