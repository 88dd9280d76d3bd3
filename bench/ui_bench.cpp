// The UI hit test over 300 elements: a HUD-like tree (panels holding buttons with labels) on two
// canvases. A miss walks every element; "AllTargets" makes the labels raycast targets too, the
// worst case; the hit finds a panel of the lower canvas, after the whole upper one was walked.
#include <benchmark/benchmark.h>

#include <glm/vec2.hpp>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_raycast.h"
#include "platform/ui/ui_rect.h"

namespace {

engine::ObjectHandle Element(engine::Engine& e, engine::ObjectHandle parent, glm::vec2 at, glm::vec2 size) {
  engine::ObjectHandle h = e.CreateObject("E", parent);
  auto& r = h->AddComponent<engine::UiRect>();
  r.SetAnchoredPosition(at);
  r.SetSize(size);
  return h;
}

// 2 canvases x 10 panels x (1 panel image + 7 buttons with a label) = 300 elements.
void BuildHud(engine::Engine& e, bool labelsAreTargets) {
  for (int c = 0; c < 2; ++c) {
    engine::ObjectHandle canvas = e.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>().sortOrder = c;
    for (int p = 0; p < 10; ++p) {
      engine::ObjectHandle panel = Element(e, canvas, {-400 + 80 * p, -800 + 40 * c}, {70, 300});
      panel->AddComponent<engine::Image>();
      for (int b = 0; b < 7; ++b) {
        engine::ObjectHandle button = Element(e, panel, {0, -120 + 40 * b}, {60, 30});
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>();
        engine::ObjectHandle label = Element(e, button, {0, 0}, {50, 20});
        label->AddComponent<engine::Text>().SetRaycastTarget(labelsAreTargets);  // usually not
      }
    }
  }
}

void RunHitTest(benchmark::State& state, glm::vec2 point, bool expectHit, bool labelsAreTargets = false) {
  engine::Log::ClearSinks();
  engine::Engine e;
  BuildHud(e, labelsAreTargets);
  e.Step();
  int elements = 0;
  engine::ForEachUiGraphic(e.Screen(), [&](const engine::UiDrawItem&) { ++elements; });
  if (elements != 300 || static_cast<bool>(engine::RaycastUi(point, e.Screen())) != expectHit) {
    state.SkipWithError("unexpected scene");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine::RaycastUi(point, e.Screen()));
  state.counters["elements"] = elements;
}

void BM_UiHitTestMiss300(benchmark::State& state) {
  RunHitTest(state, {1000, 1800}, false);
}
void BM_UiHitTestMiss300AllTargets(benchmark::State& state) {
  RunHitTest(state, {1000, 1800}, false, true);
}
// Under the upper canvas, which is walked whole: the lower canvas's last panel, below its buttons.
void BM_UiHitTestHitLow300(benchmark::State& state) {
  RunHitTest(state, {860, 12}, true);
}

}  // namespace

BENCHMARK(BM_UiHitTestMiss300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiHitTestMiss300AllTargets)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiHitTestHitLow300)->Unit(benchmark::kMicrosecond);
