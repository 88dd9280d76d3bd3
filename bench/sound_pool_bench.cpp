// The sound pools under load: one interface sound per frame (the pool is reused), and bursts that
// overlap so temporary sources come and go, on the real title content.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "audio/audio_manager.h"
#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "sim/host/app_host.h"

namespace {

std::unique_ptr<sim::AppHost> TitleHost(const char* name) {
  sim::SimOptions o;
  o.device =
      sim::DeviceProfile::For(engine::RuntimePlatform::Android,
                              std::filesystem::temp_directory_path() / (std::string("velkin-bench-") + name));
  o.fresh = true;
  o.logEnabled = false;
  std::string error;
  auto host = sim::AppHost::Create(o, &error);
  if (host) host->Step();
  return host;
}

// A frame in which one effect starts. "ok" lasts 0.16 s, so about five overlap: the pool of three
// plus temporary sources that come and go in the steady state.
void BM_EffectEveryFrame(benchmark::State& state) {
  engine::Log::ClearSinks();
  auto host = TitleHost("sound-pool");
  auto* audio = Ravo::manager::AudioManager::Slot();
  if (!audio) {
    state.SkipWithError("no audio manager");
    return;
  }
  for (auto _ : state) {
    audio->PlaySE(Ravo::manager::SE::SE_OK);
    host->Step();
  }
  state.counters["sources_at_end"] = static_cast<double>(audio->SeAudioSourceList.size());
}
BENCHMARK(BM_EffectEveryFrame);

// Ten effects in one frame, then frames until they fall silent and the pool is back to its size.
void BM_BurstOfTenEffects(benchmark::State& state) {
  engine::Log::ClearSinks();
  auto host = TitleHost("sound-burst");
  auto* audio = Ravo::manager::AudioManager::Slot();
  if (!audio) {
    state.SkipWithError("no audio manager");
    return;
  }
  const size_t pool = audio->SeAudioSourceList.size();
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) audio->PlaySE(Ravo::manager::SE::SE_CANCEL);
    while (audio->SeAudioSourceList.size() > pool) host->Step();
  }
}
BENCHMARK(BM_BurstOfTenEffects)->Unit(benchmark::kMicrosecond);

}  // namespace
