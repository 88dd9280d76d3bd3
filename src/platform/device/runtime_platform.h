#pragma once
// The platform the app runs on. The app's own platform value (with its "none") is derived from it.
#include <optional>
#include <string_view>

namespace engine {

enum class RuntimePlatform { Android, Ios, Editor };

// "Android", "iOS", "Editor".
std::string_view RuntimePlatformName(RuntimePlatform platform);
// The names above, compared without regard to case; nothing for any other text.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view name);

}  // namespace engine
