// A story file: the content check's reading of it, and the JSON reading the app does.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_files.h"
#include "platform/content/json_parse.h"
#include "sim/cli/run_hooks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::WriteInput("STORY/fuzz.json", data, size);
  std::vector<engine::ContentProblem> problems;
  sim::CheckStoryFile(file, problems);
  nlohmann::json j;
  engine::JsonParseError error;
  (void)engine::ParseJsonText(std::string_view(reinterpret_cast<const char*>(data), size), j, error);
  return 0;
}
