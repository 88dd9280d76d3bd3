// The key-value store: the cost of one flush of six entries under each journal and sync setting,
// of a read, and of opening the store. Flushes wait on the disk, so they are timed on the wall clock.
// The files go to $VELKIN_BENCH_DIR, else the system's temporary folder; sync figures only mean
// something there if it is a real disk (not tmpfs).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/storage/key_value_store.h"

namespace {

using engine::KeyValueStore;
using engine::StoreJournal;
using engine::StoreSettings;
using engine::StoreSync;

class BenchFolder {
 public:
  BenchFolder() {
    const char* root = std::getenv("VELKIN_BENCH_DIR");
    std::string pattern =
        ((root != nullptr ? std::filesystem::path(root) : std::filesystem::temp_directory_path()) /
         "store-bench-XXXXXX")
            .string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path File() const { return path_ / "save.db"; }
  bool Ok() const { return !path_.empty(); }

 private:
  std::filesystem::path path_;
};

// The six entries the app keeps: four flags and two volume levels.
void SetSix(KeyValueStore& store, std::int32_t counter) {
  store.SetInt("tutorial_comp", counter & 1);
  store.SetInt("allaction_play", counter & 1);
  store.SetInt("firstplay_comp", counter & 1);
  store.SetInt("markermode_fp", counter & 1);
  store.SetFloat("seVolume", static_cast<float>(counter % 100) / 100.0f);
  store.SetFloat("voiceVolume", 1.0f);
}

void BM_FlushSixEntries(benchmark::State& state) {
  StoreSettings settings{state.range(0) != 0 ? StoreJournal::Wal : StoreJournal::Delete,
                         state.range(1) != 0 ? StoreSync::Full : StoreSync::Normal};
  state.SetLabel(std::string(settings.journal == StoreJournal::Wal ? "WAL" : "DELETE") + "+" +
                 (settings.sync == StoreSync::Full ? "FULL" : "NORMAL"));
  BenchFolder folder;
  if (!folder.Ok()) {
    state.SkipWithError("cannot make a folder for the store");
    return;
  }
  auto store = KeyValueStore::Open(folder.File(), settings);
  std::int32_t counter = 0;
  for (auto _ : state) {
    SetSix(*store, ++counter);
    if (!store->Flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_FlushSixEntries)
    ->ArgNames({"wal", "full"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A store holding the six entries, flushed, with `pending` of them also changed since.
template <int kPending>
void BM_GetIntPresent(benchmark::State& state) {
  BenchFolder folder;
  auto store = KeyValueStore::Open(folder.File());
  SetSix(*store, 1);
  store->Flush();
  if (kPending != 0) store->SetInt("firstplay_comp", 0);
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("firstplay_comp"));
}
BENCHMARK(BM_GetIntPresent<0>)->Name("BM_GetIntPresent/stored");
BENCHMARK(BM_GetIntPresent<1>)->Name("BM_GetIntPresent/pending");

void BM_GetIntAbsent(benchmark::State& state) {
  BenchFolder folder;
  auto store = KeyValueStore::Open(folder.File());
  SetSix(*store, 1);
  store->Flush();
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("absent_key", -1));
}
BENCHMARK(BM_GetIntAbsent);

// Opening an existing store with its six entries, checks included, and closing it again.
void BM_OpenAndClose(benchmark::State& state) {
  BenchFolder folder;
  SetSix(*KeyValueStore::Open(folder.File()), 1);
  for (auto _ : state) benchmark::DoNotOptimize(KeyValueStore::Open(folder.File()));
}
BENCHMARK(BM_OpenAndClose)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
