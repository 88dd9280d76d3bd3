// The device profile file.
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "sim/cli/profile_file.h"

// Writes each input over the same scratch file, then applies it to newly made options, so no
// settings carry over.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::WriteInput("profile.json", data, size);
  sim::SimOptions options;
  std::vector<std::string> errors;
  (void)sim::ApplyProfileFile(file.string(), options, errors);
  return 0;
}
