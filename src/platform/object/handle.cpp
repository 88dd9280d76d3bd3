#include "platform/object/handle.h"

#include <atomic>

namespace engine {

std::uint32_t NextGeneration() {
  static std::atomic<std::uint32_t> counter{0};
  std::uint32_t g = ++counter;
  if (g == 0) g = ++counter;  // 0 means "never valid"
  return g;
}

}  // namespace engine
