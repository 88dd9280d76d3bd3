#pragma once
// A text on a canvas: a rich-text string (tags such as <color=#fff> and <b> are markup, not
// characters), its size in UI units and its alignment in the rect.
#include <array>
#include <string>
#include <string_view>

#include "platform/ui/graphic.h"

namespace engine {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::array<std::string_view, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                         "LowerLeft",  "LowerCenter",  "LowerRight"};
};

class Text final : public Graphic {
 public:
  Text() { color = {0, 0, 0, 1}; }

  std::string text;
  int fontSize = 14;
  TextAlignment alignment = TextAlignment::UpperLeft;

  static void DescribeFields(Fields<Text>& f) {
    DescribeGraphicFields(f);
    f.Add("text", &Text::text).Add("fontSize", &Text::fontSize).Add("alignment", &Text::alignment);
  }
};

}  // namespace engine
