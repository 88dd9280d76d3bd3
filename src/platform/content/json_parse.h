#pragma once
// Parsing a JSON text without letting any of the JSON library's exceptions out: a syntax error and
// a number that does not fit a double ("1e400") alike come back as a message with the line.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct JsonParseError {
  int line = 0;         // 1-based line of the fault
  std::string message;  // the library's reason, without its "[json.exception...]" prefix
};

bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonParseError& error);
bool ParseJsonText(std::string_view text, nlohmann::ordered_json& out, JsonParseError& error);

}  // namespace engine
