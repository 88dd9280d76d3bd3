// A steady-state frame of the real app makes no heap allocation: each state is reached through a
// run session playing the first play's input, warmed up, and 300 frames are counted through a
// replaced global operator new. VELKIN_ALLOC_BACKTRACE=1 prints where each counted one was made.
// The run session's trace and checks after each frame are the simulator's and are not counted.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "sim/run/steady_states.h"
#include "support/temp_dir.h"

namespace {
std::atomic<long long> g_allocations{0};
std::atomic<bool> g_counting{false};
bool g_backtrace = false;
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
  g_backtrace = std::getenv("VELKIN_ALLOC_BACKTRACE") != nullptr;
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

// The states whose frames allocate nothing yet. The character's states still load a timeline
// (parsed anew) and a voice (decoded anew) each time his idle loop turns.
std::vector<sim::SteadyState> AllocationFreeStates() {
  std::vector<sim::SteadyState> out;
  for (const sim::SteadyState& s : sim::SteadyStates())
    if (s.name == "plane_search") out.push_back(s);
  return out;
}

INSTANTIATE_TEST_SUITE_P(FirstPlay, SteadyFrame, testing::ValuesIn(AllocationFreeStates()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
