// The timeline parser, and the validation of its events against the app's hooks.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/timeline/hook_table.h"
#include "platform/timeline/timeline_asset.h"
#include "platform/timeline/timeline_binding.h"
#include "sim/host/hooks_setup.h"

// Parses the input as a timeline and, when that yields an asset, validates it against a hook table
// which the first call builds and later calls reuse; problems from both steps gather in one list
// that is then dropped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::HookTable* hooks = [] {
    auto* table = new engine::HookTable();
    sim::RegisterAllHooks(*table);
    return table;
  }();
  std::vector<engine::ContentProblem> problems;
  auto asset = engine::TimelineAsset::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", problems);
  if (asset) engine::Validate(*asset, *hooks, problems);
  return 0;
}
