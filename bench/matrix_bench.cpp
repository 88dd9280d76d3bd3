// `velkin-sim matrix` over every flow and the demo on every shipped profile, four runs at once, as
// a four-core machine would play it.
#include "sim/matrix/device_matrix.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void BM_MatrixEveryFlowShippedProfiles(benchmark::State& state) {
  const std::filesystem::path content = VELKIN_TEST_CONTENT;
  sim::MatrixOptions options;
  options.scripts = {VELKIN_FLOWS_DIR, content / "scripts" / "demo"};
  options.profiles = {content / "profiles"};
  options.content = content;
  options.data = std::filesystem::temp_directory_path() / "velkin-matrix-bench";
  options.simulator = VELKIN_SIM_BINARY;
  options.jobs = static_cast<unsigned>(state.range(0));
  size_t cells = 0;
  for (auto _ : state) {
    const sim::MatrixResult result = sim::RunMatrix(options);
    if (sim::MatrixExitCode(result) != 0) state.SkipWithError(sim::FormatMatrix(result).c_str());
    cells = result.cells.size();
  }
  state.counters["runs"] = static_cast<double>(cells);
  std::error_code ec;
  std::filesystem::remove_all(options.data, ec);
}
BENCHMARK(BM_MatrixEveryFlowShippedProfiles)->Arg(4)->ArgName("jobs")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
