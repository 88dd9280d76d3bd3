/*
 * Checks resource paths and makes them printable. The check looks for faults of the whole path
 * first, then walks the segments, and returns the first fault it meets.
 */
#include "platform/resources/resource_path.h"

#include <fmt/format.h>

namespace engine {

std::string ResourcePathError(std::string_view path) {
  if (path.empty()) return "the path is empty";
  if (path.find('\0') != std::string_view::npos) return "the path contains a NUL character";
  if (path.find('\\') != std::string_view::npos) return "the path contains a backslash";
  if (path.front() == '/') return "the path is absolute";
  size_t start = 0;
  for (;;) {
    size_t end = path.find('/', start);
    // "SE/ok" gives "SE", then "ok" from index 3; "SE/" gives an empty last segment, so a trailing
    // slash is refused.
    std::string_view segment = path.substr(start, end == std::string_view::npos ? end : end - start);
    if (segment.empty()) return "the path has an empty segment";
    if (segment == "..") return "the path has a '..' segment";
    if (segment == ".") return "the path has a '.' segment";
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

std::string PrintablePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and pass unchanged.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      out += fmt::format("\\x{:02x}", byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace engine
