/*
 * Turns marked-up UTF-8 into a flat list of characters, each carrying its complete style. The text
 * is first decoded to code points, then scanned once: a tag that StyleStack accepts changes the
 * styles in force and is skipped, and everything else is emitted with the style current at that
 * point. Colour values go through ParseTextColor, which also serves callers outside the markup.
 */
#include "platform/render/rich_text.h"

#include <utf8.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>

namespace engine {
namespace {

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};

constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Changes ASCII letters only and keeps the length, so offsets found in the lowered copy also hold
// in the original.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return out;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

std::optional<float> ParseSize(std::string_view v) {
  v = Unquote(v);
  // The suffix goes only when something precedes it: "24px" becomes 24, while a bare "px" is left
  // whole and fails as a number.
  if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") v.remove_suffix(2);
  float value = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
  // The whole value must be a number, so "24pt" is refused. Writing the test as !(value > 0) also
  // refuses NaN, and the upper bound refuses infinity.
  if (ec != std::errc() || end != v.data() + v.size() || !(value > 0) || value > 10000) return std::nullopt;
  return value;
}

// The styles in force, one stack per tag kind so that </color> pops a colour even when a <size>
// opened after it is still open (the markup is forgiving, like most engines').
class StyleStack {
 public:
  explicit StyleStack(const TextStyle& base) : base_(base) {}

  TextStyle Current() const {
    TextStyle s = base_;
    // The count lets bold tags nest, and a base style that is already bold stays bold whatever the
    // tags do.
    s.bold = base_.bold || bold_ > 0;
    if (!colors_.empty()) s.color = colors_.back();
    if (!sizes_.empty()) s.size = sizes_.back();
    return s;
  }

  // True when the tag was understood and consumed.
  bool Apply(std::string_view tag) {
    std::string lower = Lower(tag);
    if (lower == "b") return ++bold_, true;
    // Clamped at zero so that a stray closing tag does not cancel the next opening one.
    if (lower == "/b") return bold_ = std::max(0, bold_ - 1), true;
    if (lower == "i" || lower == "/i") return true;  // no italic face: read and dropped
    if (lower == "/color") return Pop(colors_), true;
    if (lower == "/size") return Pop(sizes_), true;
    if (lower.rfind("color=", 0) == 0) {
      auto c = ParseTextColor(Unquote(tag.substr(6)));
      if (!c) return false;
      // Scaled by the base alpha alone, not by an enclosing colour tag: with a base alpha of 0.5,
      // "#FF000080" gives 128/255 * 0.5, about 0.25, at any nesting depth.
      c->w *= base_.color.w;
      colors_.push_back(*c);
      return true;
    }
    if (lower.rfind("size=", 0) == 0) {
      auto size = ParseSize(tag.substr(5));
      if (!size) return false;
      sizes_.push_back(*size);
      return true;
    }
    return false;
  }

 private:
  template <class T>
  static void Pop(std::vector<T>& v) {
    // A closing tag with nothing open is still consumed, just without effect.
    if (!v.empty()) v.pop_back();
  }

  TextStyle base_;
  int bold_ = 0;
  std::vector<glm::vec4> colors_;
  std::vector<float> sizes_;
};

std::u32string DecodeUtf8(std::string_view utf8) {
  std::string valid;
  valid.reserve(utf8.size());
  // Repairing comes first because utf8to32 throws on invalid input.
  utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(valid), 0xFFFD);
  std::u32string out;
  out.reserve(valid.size());
  utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
  return out;
}

}  // namespace

std::optional<glm::vec4> ParseTextColor(std::string_view value) {
  if (!value.empty() && value.front() == '#') {
    std::string_view hex = value.substr(1);
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    int digits[8];
    for (size_t i = 0; i < hex.size(); ++i) {
      digits[i] = HexDigit(hex[i]);
      if (digits[i] < 0) return std::nullopt;
    }
    glm::vec4 c{1.0f};
    const bool shortForm = hex.size() <= 4;
    const size_t channels = shortForm ? hex.size() : hex.size() / 2;
    for (size_t i = 0; i < channels; ++i) {
      // Multiplying by 17 repeats the hex digit: "#f80" gives 255, 136, 0, the same as "#ff8800".
      // Alpha keeps its initial 1 when the value has no fourth channel.
      int v = shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
      c[static_cast<int>(i)] = static_cast<float>(v) / 255.0f;
    }
    return c;
  }
  std::string lower = Lower(value);
  for (const auto& named : kNamedColors) {
    if (named.name == lower) {
      return glm::vec4((named.rgb >> 16 & 0xff) / 255.0f, (named.rgb >> 8 & 0xff) / 255.0f,
                       (named.rgb & 0xff) / 255.0f, 1.0f);
    }
  }
  return std::nullopt;
}

std::vector<StyledChar> ParseRichText(std::string_view utf8, const TextStyle& base) {
  std::u32string text = DecodeUtf8(utf8);
  StyleStack styles(base);
  std::vector<StyledChar> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'<') {
      // Stopping at either bracket keeps a lone '<' from swallowing a later tag: in "1<2 <b>x" the
      // first '<' meets another '<' and stays text, and <b> is then tried by itself.
      size_t close = text.find_first_of(U"<>", i + 1);
      if (close != std::u32string::npos && text[close] == U'>') {
        // Tag names and values are ASCII; anything else makes it plain text.
        std::string tag;
        bool ascii = true;
        for (size_t k = i + 1; k < close && ascii; ++k) {
          ascii = text[k] < 0x80;
          tag.push_back(static_cast<char>(text[k]));
        }
        if (ascii && styles.Apply(tag)) {
          // Lands on the '>', which the loop's own increment then steps over.
          i = close;
          continue;
        }
      }
    }
    out.push_back({text[i], styles.Current()});
  }
  return out;
}

}  // namespace engine
