#pragma once
// Rich-text markup of UI texts: <b>, <i>, <color=...>, <size=N> and their closing tags. A tag that
// parses is never drawn; one that does not (unknown name, bad value, no closing '>') stays text.
// Invalid UTF-8 becomes U+FFFD.
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

struct TextStyle {
  bool bold = false;
  glm::vec4 color{1.0f};
  float size = 32.0f;  // pixels
};

struct StyledChar {
  char32_t code = 0;
  TextStyle style;
};

// The base style applies outside all tags. A <color> replaces the colour, its alpha multiplied
// by the base alpha so that a fading element fades its coloured words too.
std::vector<StyledChar> ParseRichText(std::string_view utf8, const TextStyle& base);

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", ...).
std::optional<glm::vec4> ParseTextColor(std::string_view value);

}  // namespace engine
