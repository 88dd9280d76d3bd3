/*
 * Maps each JSON pointer to the line where its value starts, in one recursive pass over the text.
 * Scanner fills the map it is given by reference while JsonLines is constructed, so the text is
 * not needed afterwards. Pointers are built with EscapePointerToken, the same function FieldNode
 * uses, so that lookups match.
 */
#include "platform/content/json_lines.h"

namespace engine {
namespace {

// A forgiving scanner: it only needs to agree with a real parser on well-formed text.
class Scanner {
 public:
  Scanner(std::string_view text, std::unordered_map<std::string, int>& out) : s_(text), out_(out) {}

  void Run() {
    Skip();
    Value("", 0);
  }

 private:
  void Skip() {
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '\n') ++line_;
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') break;
      ++i_;
    }
  }
  std::string String() {
    std::string out;
    ++i_;  // opening quote
    while (i_ < s_.size() && s_[i_] != '"') {
      // Skipping the backslash and taking the next character as it is keeps an escaped quote from
      // ending the string.
      if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
      if (s_[i_] == '\n') ++line_;
      out += s_[i_++];
    }
    ++i_;
    return out;
  }
  void Value(const std::string& pointer, int depth) {
    // The depth limit bounds the recursion. An empty text returns here before anything is
    // recorded, which is why LineOf then gives 0.
    if (depth > 512 || i_ >= s_.size()) return;
    out_.emplace(pointer, line_);
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      Skip();
      while (i_ < s_.size() && s_[i_] != '}') {
        if (s_[i_] != '"') break;
        const std::string key = String();
        Skip();
        if (i_ < s_.size() && s_[i_] == ':') ++i_;
        Skip();
        Value(pointer + "/" + EscapePointerToken(key), depth + 1);
        Skip();
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          Skip();
        }
      }
      ++i_;
    } else if (c == '[') {
      ++i_;
      Skip();
      int index = 0;
      while (i_ < s_.size() && s_[i_] != ']') {
        const size_t before = i_;
        Value(pointer + "/" + std::to_string(index++), depth + 1);
        Skip();
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          Skip();
        }
        // Value can return without advancing, as on a stray "}" or past the depth limit; without
        // this break the loop would not end.
        if (i_ == before) break;
      }
      ++i_;
    } else if (c == '"') {
      String();
    } else {
      while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']' && s_[i_] != '\n' &&
             s_[i_] != ' ' && s_[i_] != '\r' && s_[i_] != '\t')
        ++i_;
    }
  }

  std::string_view s_;
  std::unordered_map<std::string, int>& out_;
  size_t i_ = 0;
  int line_ = 1;
};

}  // namespace

std::string EscapePointerToken(std::string_view key) {
  std::string out;
  // One pass, so the "~" of an inserted escape is not escaped again: "a/b~" becomes "a~1b~0".
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

JsonLines::JsonLines(std::string_view text) { Scanner(text, lines_).Run(); }

int JsonLines::LineOf(std::string pointer) const {
  for (;;) {
    auto it = lines_.find(pointer);
    if (it != lines_.end()) return it->second;
    const size_t slash = pointer.rfind('/');
    if (slash == std::string::npos) return 0;
    // Drops the last token and retries: "/a/b/3", then "/a/b", then "/a", then "".
    pointer.resize(slash);
  }
}

}  // namespace engine
