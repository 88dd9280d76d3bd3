/*
 * Converts platform values to names and back through one table indexed by the enum's number, so
 * the table must keep the enum's order.
 */
#include "platform/device/runtime_platform.h"

#include <array>
#include <cctype>

namespace engine {
namespace {
constexpr std::array<std::string_view, 3> kNames{"Android", "iOS", "Editor"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // std::tolower is undefined for most negative values, so a char is made unsigned first.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) {
  return kNames[static_cast<size_t>(platform)];
}

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (SameIgnoringCase(name, kNames[i])) return static_cast<RuntimePlatform>(i);
  return std::nullopt;
}

}  // namespace engine
