#pragma once
// RFC 3986 percent-encoding of text as URI data: every byte of the UTF-8 text other than the
// unreserved characters (letters, digits, "-", ".", "_", "~") becomes %XX in upper-case hex, so a
// line feed is %0A and a space %20 (never "+").
#include <string>
#include <string_view>

namespace Ravo::utility {

std::string EscapeUriData(std::string_view utf8);

}  // namespace Ravo::utility
