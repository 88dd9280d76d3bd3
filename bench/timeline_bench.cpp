// Timeline costs: one hook dispatch (target lookup, component lookup, call), clips fired by a
// playing player per frame, and loading a timeline of about 30 clips (parse and validate).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/timeline/hook_table.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_binding.h"
#include "platform/timeline/timeline_player.h"
#include "platform/timeline/timeline_system.h"

namespace bench {

// Times three stages of a timeline's life: one bound hook call, a looping player's frame, and
// turning text into a validated asset. The small components are the hook targets, and their
// methods only change a field, so the measured cost is mostly the timeline's own. One registration
// function ties operation names to those methods for all the benchmarks. The dispatch and player
// benchmarks share a small object tree and do their parsing before the timed loop, while the
// loading benchmark parses and validates inside it and needs no objects.
enum class EFFECT { SNOW, BEAM, APPEARANCE, GATE };

struct Director : engine::Component {
  long long sum = 0;
  void Finish() { ++sum; }
  void Wake(bool on) { sum += on; }
  void Count(int n) { sum += n; }
};
struct Voice : engine::Component {
  size_t length = 0;
  void PlayVoice(const std::string& name) { length += name.size(); }
};
struct Effects : engine::Component {
  int last = 0;
  void ResumeEffect(EFFECT e) { last = static_cast<int>(e); }
  void Pause(bool stop) { last += stop; }
  void Scale(float f) { last += static_cast<int>(f); }
};
// Other components on the same objects, so that the component lookup has something to skip.
struct Filler : engine::Component {};

}  // namespace bench

template <>
struct engine::EnumNames<bench::EFFECT> {
  // The names stand in the order of the enumerators, so index and value agree: GATE is 3 in both.
  // A new enumerator needs its name at the same place.
  static constexpr std::array<std::string_view, 4> names{"SNOW", "BEAM", "APPEARANCE", "GATE"};
};

namespace {

using namespace engine;

// Clips name an operation by the text given here, which need not be the method's name:
// "PauseAllEffect" runs Pause. Renaming one means changing the clip texts below as well.
void RegisterHooks(HookTable& hooks) {
  hooks.Register<bench::Director>("FinishStandardMotion", &bench::Director::Finish)
      .Register<bench::Director>("SetElvarnWakeFlag", &bench::Director::Wake)
      .Register<bench::Director>("Count", &bench::Director::Count)
      .Register<bench::Voice>("PlayVoice", &bench::Voice::PlayVoice)
      .Register<bench::Effects>("ResumeEffect", &bench::Effects::ResumeEffect)
      .Register<bench::Effects>("PauseAllEffect", &bench::Effects::Pause)
      .Register<bench::Effects>("Scale", &bench::Effects::Scale);
}

// Stricter than a null check: an asset that comes back with even one reported problem also throws,
// so nothing is timed on a half-accepted timeline.
std::shared_ptr<const TimelineAsset> Parse(const std::string& text) {
  std::vector<ContentProblem> problems;
  auto asset = TimelineAsset::Parse(text, "bench.json", problems);
  if (!asset || !problems.empty()) throw std::runtime_error("bench timeline does not parse");
  return asset;
}

// A world object with a few components, an effects child two levels down.
struct World {
  // Declared first and so destroyed last, after the handle and the hook table.
  Engine engine;
  ObjectHandle root;
  std::shared_ptr<HookTable> hooks = std::make_shared<HookTable>();
  World() {
    Log::ClearSinks();
    RegisterHooks(*hooks);
    root = engine.CreateObject("World");
    root->AddComponent<bench::Filler>();
    root->AddComponent<bench::Filler>();
    root->AddComponent<bench::Director>();
    root->AddComponent<bench::Voice>();
    // The inner call runs first and makes "Props" under the root, which gives the path
    // "Props/Effects" that the clips use as their target.
    ObjectHandle fx = engine.CreateObject("Effects", engine.CreateObject("Props", root));
    fx->AddComponent<bench::Filler>();
    fx->AddComponent<bench::Effects>();
  }
};

void DispatchOne(benchmark::State& state, const char* clip) {
  World w;
  // Doubled braces come out as single ones. The clip is an argument, not part of the format, so
  // its own braces stay as written.
  auto asset = Parse(fmt::format(R"({{"duration": 1, "events": [{}]}})", clip));
  auto binding = TimelineBinding::Bind(asset, w.hooks, nullptr);
  Object& from = *w.root.Get();
  // The timeline holds exactly one event, so index 0 picks the clip and its bound counterpart.
  // Both references point into asset and binding, which must outlive the loop.
  const EventClip& e = asset->Events()[0];
  const BoundEvent& b = binding->Events()[0];
  for (auto _ : state) benchmark::DoNotOptimize(Dispatch(from, e, b));
}

void BM_HookDispatchNoArgument(benchmark::State& state) {
  DispatchOne(state, R"({"time": 0, "component": "Director", "operation": "FinishStandardMotion"})");
}
BENCHMARK(BM_HookDispatchNoArgument);

void BM_HookDispatchTextArgument(benchmark::State& state) {
  DispatchOne(state,
              R"({"time": 0, "component": "Voice", "operation": "PlayVoice", "argument": "magic_01"})");
}
BENCHMARK(BM_HookDispatchTextArgument);

void BM_HookDispatchEnumOnAChildPath(benchmark::State& state) {
  DispatchOne(
      state,
      R"({"time": 0, "target": "Props/Effects", "component": "Effects", "operation": "ResumeEffect", "argument": "GATE"})");
}
BENCHMARK(BM_HookDispatchEnumOnAChildPath);

// A looping player that fires 100 clips in every frame: the whole frame's cost per clip.
void BM_PlayerFires100ClipsPerFrame(benchmark::State& state) {
  World w;
  TimelineSystem::Of(w.engine).SetHooks(w.hooks);
  std::string events;
  // 3000 clips spread over one second make 100 per frame at 30 frames a second: the first frame's
  // share is clips 0 to 99. The last lies at 2999/3000, just inside the duration.
  for (int i = 0; i < 3000; ++i) {
    events +=
        fmt::format(R"({}{{"time": {}, "component": "Director", "operation": "Count", "argument": "1"}})",
                    i ? "," : "", i / 3000.0);
  }
  auto& player = w.root->AddComponent<TimelinePlayer>();
  player.SetAsset(Parse(fmt::format(R"({{"duration": 1, "wrap": "loop", "events": [{}]}})", events)));
  player.Play();
  // One untimed frame first, so that the player's first step is not counted.
  w.engine.Step();
  for (auto _ : state) w.engine.Step();
  // Counts clips, not frames, so the reported rate is clips per second. The 100 must follow the
  // clip count above.
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PlayerFires100ClipsPerFrame)->Unit(benchmark::kMicrosecond);

// About what a motion timeline holds: voice cues, effect operations, director hooks, activations.
std::string ThirtyClips() {
  // 8 + 6 + 4 + 4 + 2 events and the 6 activations below make the thirty.
  std::vector<std::string> clips;
  for (int i = 0; i < 8; ++i)
    clips.push_back(fmt::format(
        R"({{"time": {}, "target": "", "component": "Voice", "operation": "PlayVoice", "argument": "voice_{:02}"}})",
        0.5 + i, i));
  // Alternates the two ways to write an enum argument: even clips carry the number "2", odd ones
  // the name "BEAM".
  for (int i = 0; i < 6; ++i)
    clips.push_back(fmt::format(
        R"({{"time": {}, "target": "Props/Effects", "component": "Effects", "operation": "ResumeEffect", "argument": "{}"}})",
        1.25 + i, i % 2 ? "BEAM" : "2"));
  // These clips differ in form from the others: a qualified component name, a duration, and a bare
  // JSON boolean as argument.
  for (int i = 0; i < 4; ++i)
    clips.push_back(fmt::format(
        R"({{"time": {}, "duration": 0.5, "component": "bench::Effects", "operation": "PauseAllEffect", "argument": {}}})",
        2 + i, i % 2 ? "true" : "false"));
  for (int i = 0; i < 4; ++i)
    clips.push_back(
        fmt::format(R"({{"time": {}, "component": "Effects", "operation": "Scale", "argument": "{}"}})",
                    3.5 + i, 0.25 * i));
  clips.push_back(
      R"({"time": 9, "component": "Director", "operation": "SetElvarnWakeFlag", "argument": "True"})");
  clips.push_back(R"({"time": 10, "component": "Director", "operation": "FinishStandardMotion"})");
  std::string events, activations;
  for (size_t i = 0; i < clips.size(); ++i) events += (i ? ",\n    " : "") + clips[i];
  // Windows of one second start 1.5 s apart. The remainder brings Fx0 and Fx1 round twice, without
  // overlap: Fx0 is active from 0 to 1 and from 6 to 7.
  for (int i = 0; i < 6; ++i)
    activations += fmt::format(R"({}{{"target": "Props/Fx{}", "start": {}, "end": {}}})", i ? ",\n    " : "",
                               i % 4, i * 1.5, i * 1.5 + 1);
  return fmt::format(
      "{{\n  \"duration\": 10,\n  \"wrap\": \"none\",\n  \"events\": [\n    {}\n  ],\n  "
      "\"activations\": [\n    {}\n  ]\n}}",
      events, activations);
}

void BM_LoadTimelineOf30Clips(benchmark::State& state) {
  Log::ClearSinks();
  HookTable hooks;
  RegisterHooks(hooks);
  const std::string text = ThirtyClips();
  for (auto _ : state) {
    // Fresh in each iteration, because a problem left over from an earlier one would fail the
    // check below.
    std::vector<ContentProblem> problems;
    auto asset = TimelineAsset::Parse(text, "bench.json", problems);
    // A null asset stops the expression before it is dereferenced.
    const bool valid = asset && Validate(*asset, hooks, problems);
    if (!valid || !problems.empty()) {
      state.SkipWithError("the timeline does not validate");
      break;
    }
    benchmark::DoNotOptimize(asset);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_LoadTimelineOf30Clips)->Unit(benchmark::kMicrosecond);

}  // namespace
