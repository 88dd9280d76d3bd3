/*
 * Gives each progress flag a printable name through a table indexed by the flag's value.
 */
#pragma once
// The progress flags kept in the device's key-value store.
#include <array>
#include <string_view>

#include "platform/content/field_codecs.h"

namespace Ravo::manager {

enum class DATA_KEY : int {
  TUTORIAL_COMPLETE = 0,
  ALLACTION_PLAY = 1,
  FIRSTPLAY_COMPLETE = 2,
  MARKERMODE_FIRSTPLAY = 3,
};

}  // namespace Ravo::manager

template <>
struct engine::EnumNames<Ravo::manager::DATA_KEY> {
  // The order must follow the enumerator values, because Name() uses the value as the index.
  static constexpr std::array<std::string_view, 4> names{"TUTORIAL_COMPLETE", "ALLACTION_PLAY", "FIRSTPLAY_COMPLETE",
                                                         "MARKERMODE_FIRSTPLAY"};
};

namespace Ravo::manager {
inline std::string_view Name(DATA_KEY k) {
  // A negative value wraps to a huge unsigned one, so a single comparison covers both ends: 3
  // gives MARKERMODE_FIRSTPLAY, 4 and -1 give "?".
  const auto i = static_cast<size_t>(k);
  return i < engine::EnumNames<DATA_KEY>::names.size() ? engine::EnumNames<DATA_KEY>::names[i] : "?";
}
}  // namespace Ravo::manager
