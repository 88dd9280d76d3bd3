#include "platform/audio/ogg_headers.h"

#include <fmt/format.h>

#include <array>
#include <cstring>

namespace engine {
namespace {

// Ogg's page checksum: CRC-32, polynomial 0x04c11db7, no reflection, starting at 0.
std::uint32_t OggCrc(std::span<const std::uint8_t> page) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  std::uint32_t crc = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    const std::uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];  // the checksum field counts as zero
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
  }
  return crc;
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
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += page[27 + i];
    const size_t size = 27 + segments + body;
    if (at + size > data.size()) return Fail(why, fmt::format("the Ogg stream ends within a header page (at byte {})", at));
    if (OggCrc(data.subspan(at, size)) != Le32(page + 22))
      return Fail(why, fmt::format("an Ogg header page fails its checksum (at byte {})", at));
    const std::uint32_t pageSerial = Le32(page + 14);
    if (first) serial = pageSerial;
    if (pageSerial == serial) {
      size_t offset = at + 27 + segments;
      for (size_t i = 0; i < segments && packets < needed; ++i) {
        const size_t length = page[27 + i];
        if (packets == 0 && packet.size() < 16)
          packet.append(reinterpret_cast<const char*>(data.data() + offset), std::min<size_t>(length, 16 - packet.size()));
        offset += length;
        inPacket = length == 255;
        if (!inPacket) {
          if (packets == 0) {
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
