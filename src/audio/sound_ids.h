#pragma once
// Sound effects (clips under "SE/") and music (clips under "SOUND/").
#include <array>
#include <string_view>

#include "platform/content/field_codecs.h"

namespace Ravo::manager {

enum class SE : int { SE_OK = 0, SE_CANCEL = 1, CAMERA = 2 };
enum class SOUND : int { SOUND_TITLE = 0 };

}  // namespace Ravo::manager

template <>
struct engine::EnumNames<Ravo::manager::SE> {
  static constexpr std::array<std::string_view, 3> names{"SE_OK", "SE_CANCEL", "CAMERA"};
};
template <>
struct engine::EnumNames<Ravo::manager::SOUND> {
  static constexpr std::array<std::string_view, 1> names{"SOUND_TITLE"};
};
