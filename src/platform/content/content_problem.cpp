/*
 * Turns a problem into one line of text, with "/" for an empty pointer.
 */
#include "platform/content/content_problem.h"

#include <fmt/format.h>

namespace engine {

std::string ContentProblem::ToString() const {
  return fmt::format("{}:{}: {}: {}", file, line, pointer.empty() ? "/" : pointer, message);
}

}  // namespace engine
