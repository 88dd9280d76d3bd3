// The input script parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/script/script.h"

// Parses the input bytes as script text and formats each resulting command; errors and text are
// discarded, so just a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<sim::ScriptError> errors;
  sim::Script script = sim::ParseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.script", errors);
  for (const sim::Command& c : script.commands) (void)sim::FormatCommand(c);
  return 0;
}
