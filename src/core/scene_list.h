#pragma once
// The scenes a transition can load, and their names in the content.
#include <array>
#include <string_view>

#include "platform/content/field_codecs.h"

namespace Ravo::manager {

enum class SCENE_LIST : int { TITLE = 0, GAME = 1, MARKER = 2, ARKITREMOTE = 3 };

}  // namespace Ravo::manager

template <>
struct engine::EnumNames<Ravo::manager::SCENE_LIST> {
  static constexpr std::array<std::string_view, 4> names{"TITLE", "GAME", "MARKER", "ARKITREMOTE"};
};
