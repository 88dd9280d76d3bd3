#pragma once
// A pull reader over a JSON text that builds nothing: the caller walks objects and arrays and takes
// the values it wants, skipping the rest (still checked as JSON). It is made for the plain GLB reader,
// so it is strict on purpose: anything it does not read exactly as the general JSON reader would (an
// escape in a string, a number out of range, an integer where a fraction stands, nesting deeper
// than it allows) marks the text as failed, and the caller hands the file to the general reader.
//
// Once failed, every call returns an empty value and every loop ends, so callers check Failed()
// once at the end.
//
//   if (c.EnterObject()) while (c.NextMember(key)) { key == "a" ? use(c.Int()) : c.Skip(); }
//   if (c.EnterArray()) while (c.NextElement()) { ... read one value ... }
#include <cstdint>
#include <string_view>

namespace engine::gltf {

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool Failed() const { return failed_; }
  void Fail();

  bool EnterObject() { return Enter('{'); }  // consumes '{'; fails on any other value
  bool NextMember(std::string_view& key);   // the next key and its ':'; false at the closing '}'
  bool EnterArray() { return Enter('['); }   // consumes '['
  bool NextElement();                       // true while another element follows; false at ']'

  std::string_view String();  // the characters between the quotes; one with an escape fails
  int Int();                  // an integer that fits 32 bits
  std::uint64_t Unsigned();   // a non-negative integer
  double Number();            // any number, rounded as a correctly rounding reader does
  bool Bool();
  void Skip();                // any one value
  bool AtEnd();               // nothing but white space is left

 private:
  enum class Last { Open, Value, Comma, Colon };
  bool SkipSpace();  // false at the end of the text
  bool Enter(char open);
  bool Another(char close);
  std::string_view ScanString();
  std::string_view ScanNumber(bool& integer);
  void SkipValue(int depth);

  const char* p_;
  const char* end_;
  Last last_ = Last::Comma;
  bool failed_ = false;
};

}  // namespace engine::gltf
