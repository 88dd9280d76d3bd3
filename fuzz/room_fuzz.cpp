// The room file parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/ar/room_loader.h"

// Parses each input in place as text bounded by its size, without a terminating zero.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)sim::ParseRoom(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz_room.json");
  return 0;
}
