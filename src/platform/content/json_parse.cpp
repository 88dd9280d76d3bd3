/*
 * Parses JSON into either library type and turns the library's exceptions into a message with a
 * line. The normal parse runs first; after a failure the text is read again with FaultLocator just
 * to find the position. Both overloads share one template.
 */
#include "platform/content/json_parse.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Reads the text again only to learn where the parser stopped: the library reports a number
// overflow as out_of_range, which carries no position.
struct FaultLocator : nlohmann::json_sax<nlohmann::json> {
  size_t position = 0;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // The parser calls this for syntax errors and number overflow alike; returning false ends the
  // second reading.
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception&) override {
    position = at;
    return false;
  }
};

std::string WithoutPrefix(std::string what) {
  if (what.starts_with("[json.exception.")) {
    if (auto p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
  }
  return what;
}

template <class J>
bool Parse(std::string_view text, J& out, JsonParseError& error) {
  try {
    // parse throws before the assignment, so a failed call leaves out as it was.
    out = J::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::exception& e) {
    FaultLocator locator;
    nlohmann::json::sax_parse(text.begin(), text.end(), &locator);
    // Keeps the counted range inside the text if the position lies past its end.
    const size_t at = std::min(locator.position, text.size());
    error.line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at ? at - 1 : 0), '\n'));
    error.message = WithoutPrefix(e.what());
    return false;
  }
}

}  // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonParseError& error) {
  return Parse(text, out, error);
}
bool ParseJsonText(std::string_view text, nlohmann::ordered_json& out, JsonParseError& error) {
  return Parse(text, out, error);
}

}  // namespace engine
