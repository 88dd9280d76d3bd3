// The frame loop's steady-state cost: per-frame subscribers, running tweens, subject delivery.
// Heap allocations are counted through a replaced global operator new.
#include <benchmark/benchmark.h>

#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/loop/streams.h"
#include "platform/tween/tween.h"


static void BM_FrameWith1000SubscribersAnd1000Tweens(benchmark::State& state) {
  engine::Log::ClearSinks();
  engine::Engine e;
  std::vector<engine::Subscription> subs;
  long long sum = 0;
  for (int i = 0; i < 1000; ++i) subs.push_back(engine::EveryUpdate().Subscribe([&sum](long long f) { sum += f; }));
  std::vector<float> values(1000);
  for (int i = 0; i < 1000; ++i) {
    float* v = &values[i];
    // Long enough never to finish during the run: a steady state.
    engine::Tweens::Float([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1e9);
  }
  e.Step();
  long long before = g_allocations;
  long long frames = 0;
  for (auto _ : state) {
    e.Step();
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(g_allocations - before) / static_cast<double>(frames);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FrameWith1000SubscribersAnd1000Tweens)->Unit(benchmark::kMicrosecond);

static void BM_SubjectDeliveryToOneSubscriber(benchmark::State& state) {
  engine::Subject<int> s;
  long long sum = 0;
  auto sub = s.Subscribe([&sum](const int& v) { sum += v; });
  for (auto _ : state) {
    s.OnNext(1);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SubjectDeliveryToOneSubscriber);
