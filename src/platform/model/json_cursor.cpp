/*
 * Reads JSON in place through two pointers, with one failure flag and one note of the last token
 * taken. Entering a container, scanning a string and scanning a number each move the pointer and
 * update that note, which Another checks to decide whether a comma or a closing bracket may come
 * next. Numbers are first checked against the JSON grammar and then converted. Skip goes through
 * the same calls, so what the caller ignores is checked as strictly as what it reads.
 */
#include "platform/model/json_cursor.h"

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <limits>

namespace engine::gltf {
namespace {

constexpr int kMaxDepth = 64;  // far deeper than a glTF document goes; keeps Skip's recursion short

// The default range fits any continuation byte; Utf8Length narrows it for the second byte after
// certain lead bytes.
bool Continuation(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) { return c >= lo && c <= hi; }

// The length of the well-formed UTF-8 sequence at p (lead byte 0x80 or above), or 0.
int Utf8Length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  const std::ptrdiff_t left = end - p;
  // Lead bytes 0xC0 and 0xC1 match no branch, since they could only start overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && Continuation(p[1]) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // After 0xE0 a second byte below 0xA0 would be an overlong form, and after 0xED one above 0x9F
    // would encode a surrogate (U+D800 to U+DFFF).
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return left >= 3 && Continuation(p[1], lo, hi) && Continuation(p[2]) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    // The same for four bytes: 0xF0 needs at least 0x90 to avoid an overlong form, and 0xF4 at
    // most 0x8F to stay within U+10FFFF.
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return left >= 4 && Continuation(p[1], lo, hi) && Continuation(p[2]) && Continuation(p[3]) ? 4 : 0;
  }
  return 0;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The bytes among eight of a string that need a closer look (a quote, a backslash, a control or
// a non-ASCII byte) as the high bit of each; the lowest one set is exact. Bit tricks on one word:
// names are most of a document's strings.
std::uint64_t Unplain(const unsigned char* p) {
  static_assert(std::endian::native == std::endian::little, "the first byte of the word is its lowest");
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;
  // Subtracting one from a zero byte borrows and sets its high bit. The borrow can also flag a
  // 0x01 byte just above it, but it only travels upwards, so the lowest flag stays exact.
  auto zeroByte = [&](std::uint64_t x) { return (x - kOnes) & ~x & kHigh; };
  const std::uint64_t control = (w - 0x20 * kOnes) & ~w & kHigh;  // a byte below 0x20
  return (w & kHigh) | control | zeroByte(w ^ ('"' * kOnes)) | zeroByte(w ^ ('\\' * kOnes));
}

}  // namespace

void JsonCursor::Fail() {
  failed_ = true;
  // With nothing left to read, the bounds checks in the scanning code stop on their own.
  p_ = end_;
}

bool JsonCursor::SkipSpace() {
  while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  return p_ < end_;
}

bool JsonCursor::Enter(char open) {
  if (failed_) return false;
  if (!SkipSpace() || *p_ != open) return Fail(), false;
  ++p_;
  last_ = Last::Open;
  return true;
}

// Before the next member or element: true when one follows (its comma consumed), false at the
// container's end (consumed) or on a fault.
bool JsonCursor::Another(char close) {
  if (failed_ || !SkipSpace()) return Fail(), false;
  if (*p_ == close) {
    // A comma or colon just before the bracket means a missing value, so "[1,]" fails here while
    // "[]" and "[1]" pass.
    if (last_ != Last::Open && last_ != Last::Value) return Fail(), false;
    ++p_;
    // A closed container counts as a value of the one around it, which is why a single note is
    // enough at any depth.
    last_ = Last::Value;
    return false;
  }
  if (last_ == Last::Value) {
    if (*p_ != ',') return Fail(), false;
    ++p_;
    last_ = Last::Comma;
  } else if (last_ != Last::Open) {
    return Fail(), false;
  }
  return true;
}

bool JsonCursor::NextMember(std::string_view& key) {
  if (!Another('}')) return false;
  key = ScanString();
  if (failed_ || !SkipSpace() || *p_ != ':') return Fail(), false;
  ++p_;
  // Replaces the Value left by scanning the key; otherwise a member whose value was never read
  // would pass as complete.
  last_ = Last::Colon;
  return true;
}

bool JsonCursor::NextElement() { return Another(']'); }

std::string_view JsonCursor::ScanString() {
  if (failed_ || !SkipSpace() || *p_ != '"') return Fail(), std::string_view();
  const auto* p = reinterpret_cast<const unsigned char*>(p_ + 1);
  const auto* end = reinterpret_cast<const unsigned char*>(end_);
  const auto* start = p;
  while (true) {
    // Eight bytes at a time while that many remain, then byte by byte, so the word load never runs
    // past the text.
    if (end - p >= 8) {
      const std::uint64_t look = Unplain(p);
      if (look == 0) {
        p += 8;
        continue;
      }
      // Each flag is bit 7 of its byte, so a first flag at bit 31 gives 31 / 8 = 3 plain bytes to
      // step over.
      p += std::countr_zero(look) / 8;
    } else if (p == end) {
      break;
    }
    if (*p == '"') break;
    if (*p == '\\' || *p < 0x20) return Fail(), std::string_view();
    if (*p < 0x80) {
      ++p;
    } else {
      const int n = Utf8Length(p, end);
      if (n == 0) return Fail(), std::string_view();
      p += n;
    }
  }
  // Reaching the end means the closing quote never came.
  if (p == end) return Fail(), std::string_view();
  p_ = reinterpret_cast<const char*>(p + 1);
  last_ = Last::Value;
  // The view points into the source text, so it is valid only as long as that text is.
  return {reinterpret_cast<const char*>(start), static_cast<size_t>(p - start)};
}

std::string_view JsonCursor::String() { return ScanString(); }

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
std::string_view JsonCursor::ScanNumber(bool& integer) {
  integer = true;
  if (failed_ || !SkipSpace()) return Fail(), std::string_view();
  const char* start = p_;
  const char* p = p_;
  if (p < end_ && *p == '-') ++p;
  if (p == end_ || !Digit(*p)) return Fail(), std::string_view();
  // A leading zero stands alone: "01" scans as 0, and the leftover 1 fails at the next comma or
  // bracket check.
  if (*p == '0') {
    ++p;
  } else {
    while (p < end_ && Digit(*p)) ++p;
  }
  if (p < end_ && *p == '.') {
    integer = false;
    ++p;
    if (p == end_ || !Digit(*p)) return Fail(), std::string_view();
    while (p < end_ && Digit(*p)) ++p;
  }
  if (p < end_ && (*p == 'e' || *p == 'E')) {
    integer = false;
    ++p;
    if (p < end_ && (*p == '+' || *p == '-')) ++p;
    if (p == end_ || !Digit(*p)) return Fail(), std::string_view();
    while (p < end_ && Digit(*p)) ++p;
  }
  p_ = p;
  last_ = Last::Value;
  return {start, static_cast<size_t>(p - start)};
}

int JsonCursor::Int() {
  bool integer = false;
  const std::string_view s = ScanNumber(integer);
  std::int64_t v = 0;
  if (failed_ || !integer) return Fail(), 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Parsing into 64 bits first lets the range test catch values such as 3000000000, which fit
  // there but not in an int.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return Fail(), 0;
  return static_cast<int>(v);
}

std::uint64_t JsonCursor::Unsigned() {
  bool integer = false;
  const std::string_view s = ScanNumber(integer);
  std::uint64_t v = 0;
  // A successful scan holds at least one digit, so front() is valid once failed_ has been checked.
  // "-0" is refused too.
  if (failed_ || !integer || s.front() == '-') return Fail(), 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return Fail(), 0;
  return v;
}

double JsonCursor::Number() {
  bool integer = false;
  const std::string_view s = ScanNumber(integer);
  double v = 0;
  if (failed_) return 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number that fits the grammar but not a double, such as 1e999, fails here.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return Fail(), 0;
  return v;
}

bool JsonCursor::Bool() {
  if (failed_ || !SkipSpace()) return Fail(), false;
  for (const std::string_view word : {std::string_view("true"), std::string_view("false")}) {
    if (static_cast<size_t>(end_ - p_) >= word.size() && std::memcmp(p_, word.data(), word.size()) == 0) {
      p_ += word.size();
      last_ = Last::Value;
      return word[0] == 't';
    }
  }
  return Fail(), false;
}

void JsonCursor::Skip() { SkipValue(0); }

void JsonCursor::SkipValue(int depth) {
  if (failed_ || !SkipSpace()) return Fail();
  // The outermost value has depth 0, so values nested 64 levels inside it still pass and the next
  // level fails.
  if (depth > kMaxDepth) return Fail();
  std::string_view key;
  bool integer = false;
  switch (*p_) {
    case '{':
      // The switch only peeked at the bracket; this call consumes it and sets last_ for the loop.
      EnterObject();
      while (NextMember(key)) SkipValue(depth + 1);
      return;
    case '[':
      EnterArray();
      while (NextElement()) SkipValue(depth + 1);
      return;
    case '"':
      ScanString();
      return;
    case 't':
    case 'f':
      Bool();
      return;
    case 'n':
      if (end_ - p_ >= 4 && std::memcmp(p_, "null", 4) == 0) {
        p_ += 4;
        last_ = Last::Value;
        return;
      }
      return Fail();
    default:
      ScanNumber(integer);
      return;
  }
}

// Fail also leaves the pointer at the end, so failed_ must be tested for a broken text not to look
// finished.
bool JsonCursor::AtEnd() { return !failed_ && !SkipSpace(); }

}  // namespace engine::gltf
