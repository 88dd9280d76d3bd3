#pragma once
// Line numbers of the values in a JSON text, by JSON pointer, for error messages.
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

// A JSON pointer token for an object key ("~" → "~0", "/" → "~1").
std::string EscapePointerToken(std::string_view key);

class JsonLines {
 public:
  explicit JsonLines(std::string_view text);
  // The 1-based line where the value at `pointer` starts; the nearest enclosing value's line when
  // the pointer names something absent; 0 for an empty text.
  int LineOf(std::string pointer) const;

 private:
  std::unordered_map<std::string, int> lines_;
};

}  // namespace engine
