// A steady-state frame of the real app makes no heap allocation: each state is reached through a
// run session playing the first play's input, warmed up, and 300 frames are counted through a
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
#include <tuple>
#include <vector>

#include "audio/elvarn_voice_manager.h"
#include "character/sorvia_time_line_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/resources/resources.h"
#include "sim/host/app_host.h"
#include "platform/timeline/timeline_player.h"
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class SteadyFrame : public testing::TestWithParam<sim::SteadyState> {};

TEST_P(SteadyFrame, AllocatesNothing) {
  testing_support::TempDir dir;
  std::string error;
  auto run = sim::SteadyStateRun::Start(GetParam(), dir.Path().string(), &error);
  ASSERT_TRUE(run) << error;
  for (int i = 0; i < 60; ++i) run->Step();  // buffers reach their steady size
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 300; ++i) run->Step();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0) << "allocations in 300 frames of " << GetParam().name;
}

// What the character is doing: his timeline, his voice clip and the files resident. Loading either (his idle loop
// turns every few seconds, a voice line is cued) reads and parses a file, which allocates; the
// app releases them again once done, so at most one of each stays resident.
std::tuple<const void*, const void*, std::vector<std::string>> CharacterCue(sim::SteadyStateRun& run) {
  const void* timeline = nullptr;
  const void* voice = nullptr;
  if (auto* t = Ravo::manager::SorviaTimeLineManager::Slot())
    if (auto* d = t->director.Get()) timeline = d->Asset().get();
  if (auto* v = ElvarnVoiceManager::Slot())
    if (auto* s = v->elvarnAudioSource.Get()) voice = s->Clip().get();
  return {timeline, voice, run.Session().Host().Resources().ResidentPaths()};
}

class CharacterFrame : public testing::TestWithParam<sim::SteadyState> {};

TEST_P(CharacterFrame, AllocatesOnlyWhenHisTimelineOrVoiceChanges) {
  testing_support::TempDir dir;
  std::string error;
  auto run = sim::SteadyStateRun::Start(GetParam(), dir.Path().string(), &error);
  ASSERT_TRUE(run) << error;
  for (int i = 0; i < 60; ++i) run->Step();
  int quiet = 0;
  for (int i = 0; i < 300; ++i) {
    const auto before = CharacterCue(*run);
    if (g_backtrace) fprintf(stderr, "=== frame %d\n", i);
    g_allocations = 0;
    g_counting = true;
    run->Step();
    g_counting = false;
    if (CharacterCue(*run) != before) continue;
    ++quiet;
    EXPECT_EQ(g_allocations.load(), 0) << "frame " << i << " of " << GetParam().name << " loaded nothing";
  }
  EXPECT_GT(quiet, 250);  // the loads are the exception
}

INSTANTIATE_TEST_SUITE_P(FirstPlay, CharacterFrame, testing::ValuesIn([] {
                           std::vector<sim::SteadyState> out;
                           for (const sim::SteadyState& s : sim::SteadyStates())
                             if (s.name != "plane_search") out.push_back(s);
                           return out;
                         }()),
                         [](const auto& info) { return std::string(info.param.name); });

// The states whose frames allocate nothing yet (VELKIN_ALLOC_ALL_STATES=1 counts them all). The character's states still load a timeline
// (parsed anew) and a voice (decoded anew) each time his idle loop turns.
std::vector<sim::SteadyState> AllocationFreeStates() {
  std::vector<sim::SteadyState> out;
  for (const sim::SteadyState& s : sim::SteadyStates())
    if (s.name == "plane_search" || std::getenv("VELKIN_ALLOC_ALL_STATES")) out.push_back(s);
  return out;
}

INSTANTIATE_TEST_SUITE_P(FirstPlay, SteadyFrame, testing::ValuesIn(AllocationFreeStates()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
