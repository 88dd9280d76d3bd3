/*
 * Escapes text in one pass, byte by byte, so a multi-byte character becomes several %XX groups and
 * malformed UTF-8 is escaped like the rest.
 */
#include "ui/uri_escape.h"

namespace Ravo::utility {
namespace {
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}
}  // namespace

std::string EscapeUriData(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Worst case, three characters per input byte, so the appends never reallocate.
  out.reserve(utf8.size() * 3);
  for (char ch : utf8) {
    // Where char is signed, bytes from 0x80 up are negative and c >> 4 would index before kHex; as
    // unsigned, 0xE3 gives 14 and 3, "%E3".
    const auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

}  // namespace Ravo::utility
