#pragma once
// One problem found in a content file, with its place, as the content check reports it.
#include <string>

namespace engine {

struct ContentProblem {
  std::string file;
  int line = 0;  // 0 when unknown
  std::string pointer;
  std::string message;
  std::string ToString() const;  // "file:line: pointer: message"
};

}  // namespace engine
