#pragma once
// Where the user is in the experience of an AR scene. Readers compare the values numerically: above
// PLANE_SEARCH the world is placed, 5 to 7 a motion is running.
#include <array>
#include <string_view>

#include "platform/content/field_codecs.h"

namespace Ravo::manager {

enum class SORVIA_STATE : int {
  STORY = 0,
  FAIRY_MAGIC = 1,
  PLANE_SEARCH = 2,
  VELKIN_SUMMON = 3,
  VELKIN_MOTION_SELECT = 4,
  VELKIN_PLAYING_MOTION = 5,
  VELKIN_WHISPER = 6,
  VELKIN_RETURN = 7,
  MAX = 8,
};

enum class AR_MODE : int { NONMARKER = 0, MARKER = 1 };

inline bool operator<(SORVIA_STATE a, SORVIA_STATE b) { return static_cast<int>(a) < static_cast<int>(b); }
inline bool operator>(SORVIA_STATE a, SORVIA_STATE b) { return b < a; }
inline bool operator<=(SORVIA_STATE a, SORVIA_STATE b) { return !(b < a); }
inline bool operator>=(SORVIA_STATE a, SORVIA_STATE b) { return !(a < b); }
// A motion is running (5 to 7).
inline bool IsMotionState(SORVIA_STATE s) {
  return s >= SORVIA_STATE::VELKIN_PLAYING_MOTION && s <= SORVIA_STATE::VELKIN_RETURN;
}

}  // namespace Ravo::manager

template <>
struct engine::EnumNames<Ravo::manager::SORVIA_STATE> {
  static constexpr std::array<std::string_view, 9> names{
      "STORY", "FAIRY_MAGIC", "PLANE_SEARCH", "VELKIN_SUMMON", "VELKIN_MOTION_SELECT",
      "VELKIN_PLAYING_MOTION", "VELKIN_WHISPER", "VELKIN_RETURN", "MAX"};
};
template <>
struct engine::EnumNames<Ravo::manager::AR_MODE> {
  static constexpr std::array<std::string_view, 2> names{"NONMARKER", "MARKER"};
};

namespace Ravo::manager {
inline std::string_view Name(SORVIA_STATE s) {
  const auto i = static_cast<size_t>(s);
  return i < engine::EnumNames<SORVIA_STATE>::names.size() ? engine::EnumNames<SORVIA_STATE>::names[i] : "?";
}
inline std::string_view Name(AR_MODE m) { return m == AR_MODE::MARKER ? "MARKER" : "NONMARKER"; }
}  // namespace Ravo::manager
