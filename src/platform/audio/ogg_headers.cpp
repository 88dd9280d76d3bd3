/*
 * Checks the pages of an Ogg file held in memory by walking from one page header to the next. The
 * segment table gives a page's size, and the checksum is then computed over that span. One walk
 * stops once the first stream's header packets are complete, the other goes on to the end of the
 * data. Both confirm that a page lies wholly within the data before reading its body, so the
 * offset never passes the end.
 */
#include "platform/audio/ogg_headers.h"

#include <fmt/format.h>

#include <array>
#include <cstring>

namespace engine {
namespace {

// Ogg's page checksum: CRC-32, polynomial 0x04c11db7, no reflection, starting at 0, over the page
// with its checksum field taken as zero. Eight bytes a step (slicing by eight): a whole file's
// pages are checked as it loads.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

// Table 0 holds the remainder of one byte, and table k that of the same byte followed by k zero
// bytes. The static is built once, on the first call.
const CrcTables& OggCrcTables() {
  static const CrcTables tables = [] {
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[0][i] = r;
    }
    for (int k = 1; k < 8; ++k)
      for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
  }();
  return tables;
}

std::uint32_t CrcUpdate(std::uint32_t crc, const std::uint8_t* p, size_t n) {
  const CrcTables& t = OggCrcTables();
  for (; n >= 8; p += 8, n -= 8) {
    // The register is 32 bits wide, so it mixes with the first four bytes and the other four index
    // their tables directly. The first byte uses table 7 because seven bytes follow it.
    crc ^= (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    crc = t[7][crc >> 24] ^ t[6][(crc >> 16) & 0xff] ^ t[5][(crc >> 8) & 0xff] ^ t[4][crc & 0xff] ^ t[3][p[4]] ^
          t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; n > 0; ++p, --n) crc = (crc << 8) ^ t[0][((crc >> 24) ^ *p) & 0xff];
  return crc;
}

std::uint32_t OggCrc(std::span<const std::uint8_t> page) {
  // Called with whole pages: at least their 27-byte header.
  constexpr std::uint8_t kZeros[4] = {0, 0, 0, 0};
  std::uint32_t crc = CrcUpdate(0, page.data(), 22);
  // The zeros have to be fed in, not skipped: they still shift the register.
  crc = CrcUpdate(crc, kZeros, 4);
  return CrcUpdate(crc, page.data() + 26, page.size() - 26);
}

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }

bool Fail(std::string* why, std::string message) {
  if (why) *why = std::move(message);
  return false;
}

}  // namespace

bool OggHeadersWhole(std::span<const std::uint8_t> data, std::string* why) {
  if (data.size() < 4 || std::memcmp(data.data(), "OggS", 4) != 0) return true;
  size_t at = 0;
  std::uint32_t serial = 0;
  bool first = true;
  int needed = 1, packets = 0;
  std::string packet;  // the first packet's opening bytes, to tell the codec
  bool inPacket = false;
  while (packets < needed) {
    if (at + 27 > data.size()) return Fail(why, fmt::format("the Ogg stream ends within its headers (at byte {})", at));
    const std::uint8_t* page = data.data() + at;
    if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0)
      return Fail(why, fmt::format("no Ogg page where one should start (at byte {})", at));
    const size_t segments = page[26];
    if (at + 27 + segments > data.size()) return Fail(why, "the Ogg stream ends within a page header");
    // Lacing values add up to the body length: 255 and 45 make 300 bytes.
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += page[27 + i];
    const size_t size = 27 + segments + body;
    if (at + size > data.size()) return Fail(why, fmt::format("the Ogg stream ends within a header page (at byte {})", at));
    if (OggCrc(data.subspan(at, size)) != Le32(page + 22))
      return Fail(why, fmt::format("an Ogg header page fails its checksum (at byte {})", at));
    const std::uint32_t pageSerial = Le32(page + 14);
    if (first) serial = pageSerial;
    // Pages of other interleaved streams must pass the checksum too, but their packets are not
    // counted.
    if (pageSerial == serial) {
      size_t offset = at + 27 + segments;
      for (size_t i = 0; i < segments && packets < needed; ++i) {
        const size_t length = page[27 + i];
        if (packets == 0 && packet.size() < 16)
          packet.append(reinterpret_cast<const char*>(data.data() + offset), std::min<size_t>(length, 16 - packet.size()));
        offset += length;
        // A value of 255 means the packet goes on, possibly on the next page, and a smaller one
        // ends it. A 300-byte packet is laced 255, 45, and a 510-byte one 255, 255, 0.
        inPacket = length == 255;
        if (!inPacket) {
          if (packets == 0) {
            // Until the first packet ends, one packet is asked for; its opening bytes raise that
            // to the codec's count.
            if (packet.compare(0, 7, "\x01vorbis") == 0) needed = 3;
            else if (packet.compare(0, 8, "OpusHead") == 0) needed = 2;
          }
          ++packets;
        }
      }
    }
    first = false;
    at += size;
  }
  return true;
}

bool OggStreamWhole(std::span<const std::uint8_t> data) {
  size_t at = 0;
  std::uint32_t serial = 0;
  bool ended = false;
  while (at < data.size()) {
    // A page after the one marked as the end fails here. Empty data skips the loop and returns
    // false.
    if (ended || data.size() - at < 27) return false;
    const std::uint8_t* page = data.data() + at;
    if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0) return false;
    const size_t segments = page[26];
    if (data.size() - at < 27 + segments) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += page[27 + i];
    const size_t size = 27 + segments + body;
    if (data.size() - at < size || OggCrc(data.subspan(at, size)) != Le32(page + 22)) return false;
    if (at == 0) serial = Le32(page + 14);
    else if (Le32(page + 14) != serial) return false;
    ended = (page[5] & 0x04) != 0;  // end of stream
    at += size;
  }
  return ended;
}

}  // namespace engine
