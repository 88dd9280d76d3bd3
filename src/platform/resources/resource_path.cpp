#include "platform/resources/resource_path.h"

namespace engine {

std::string ResourcePathError(std::string_view path) {
  if (path.empty()) return "the path is empty";
  if (path.find('\0') != std::string_view::npos) return "the path contains a NUL character";
  if (path.find('\\') != std::string_view::npos) return "the path contains a backslash";
  if (path.front() == '/') return "the path is absolute";
  size_t start = 0;
  for (;;) {
    size_t end = path.find('/', start);
    std::string_view segment = path.substr(start, end == std::string_view::npos ? end : end - start);
    if (segment.empty()) return "the path has an empty segment";
    if (segment == "..") return "the path has a '..' segment";
    if (segment == ".") return "the path has a '.' segment";
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
}

}  // namespace engine
