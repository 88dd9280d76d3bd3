// A steady-state frame of the real app makes no heap allocation, not even one in which the
// character loads his next timeline or cues a voice line: each state is reached through a run
// session playing the first play's input, warmed up, and 300 frames are counted through a
// replaced global operator new and, outside the sanitizer build, the C allocator's malloc, calloc
// and realloc. VELKIN_ALLOC_BACKTRACE=1 prints where each counted one was made.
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
std::atomic<long long> g_mallocs{0};  // made by the C allocator directly (by libraries), not through new
std::atomic<bool> g_counting{false};
thread_local bool t_inNew = false;
const bool g_backtrace = std::getenv("VELKIN_ALLOC_BACKTRACE") != nullptr;
thread_local bool t_inBacktrace = false;

void Note(std::atomic<long long>& count = g_allocations) {
  if (!g_counting.load(std::memory_order_relaxed) || t_inBacktrace) return;
  ++count;
  if (!g_backtrace) return;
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
  t_inNew = true;
  void* p = std::malloc(n ? n : 1);
  t_inNew = false;
  if (p) return p;
  throw std::bad_alloc();
}
// The library's temporary buffers (stable_sort) come from the nothrow form: it must pair with the
// deletes here too.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  Note();
  t_inNew = true;
  void* p = std::malloc(n ? n : 1);
  t_inNew = false;
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// The C allocator is counted too (libraries such as the audio decoder call it directly), by
// standing in front of the C library's own. The sanitizers replace it themselves: not there.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
  if (!t_inNew) Note(g_mallocs);
  return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
  Note(g_mallocs);
  return __libc_calloc(count, n);
}
void* realloc(void* p, std::size_t n) {
  Note(g_mallocs);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}
#endif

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
    g_mallocs = 0;
    g_counting = true;
    run->Step();
    g_counting = false;
    const long long n = g_allocations.load() + g_mallocs.load();
    if (n) frames += " " + std::to_string(i) + ":" + std::to_string(g_allocations.load()) + "+" + std::to_string(g_mallocs.load());
    total += n;
    Look(*run, cues);
  }
  EXPECT_EQ(total, 0) << "allocations in 300 frames of " << GetParam().name << " (frame:new+malloc" << frames << ")";
  if (GetParam().name == "plane_search") return;
  // The frames counted include his loads, and the loads stay real: released again once done.
  EXPECT_GT(cues.timelines, 0) << "no timeline loaded in " << GetParam().name;
  EXPECT_GT(cues.voices, voicesBefore) << "no voice cued in " << GetParam().name;
  for (const char* prefix : {"TIMELINE/", "VOICE/"})
    EXPECT_LE(run->Session().Host().Resources().ResidentPaths(prefix).size(), 1u) << prefix;
}

INSTANTIATE_TEST_SUITE_P(FirstPlay, SteadyFrame, testing::ValuesIn(sim::SteadyStates()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
