#pragma once
// The platform the app runs on, as PlatformChecker reports it. NONE until the checker has run.
#include <array>
#include <string_view>

#include "platform/content/field_codecs.h"

namespace Ravo::manager {

enum class PLATFORM : int { NONE = 0, IOS = 1, ANDROID = 2, EDITOR = 3 };

}  // namespace Ravo::manager

template <>
struct engine::EnumNames<Ravo::manager::PLATFORM> {
  static constexpr std::array<std::string_view, 4> names{"NONE", "IOS", "ANDROID", "EDITOR"};
};
