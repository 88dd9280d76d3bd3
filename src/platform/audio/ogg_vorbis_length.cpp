#include "platform/audio/ogg_vorbis_length.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>
#include <vector>

namespace engine {
namespace {

struct Page {
  const std::uint8_t* header = nullptr;
  const std::uint8_t* body = nullptr;
  size_t segments = 0;
  size_t size = 0;  // header, lacing and body

  std::uint8_t Lacing(size_t i) const { return header[27 + i]; }
  bool Continued() const { return (header[5] & 0x01) != 0; }
  std::int64_t Granule() const {
    std::uint64_t g = 0;
    for (int i = 7; i >= 0; --i) g = (g << 8) | header[6 + i];
    return static_cast<std::int64_t>(g);
  }
};

// The page at `at`, its checksum not checked (OggStreamWhole did).
bool PageAt(std::span<const std::uint8_t> data, size_t at, Page* page) {
  if (data.size() - at < 27 || std::memcmp(data.data() + at, "OggS", 4) != 0) return false;
  page->header = data.data() + at;
  page->segments = page->header[26];
  if (data.size() - at < 27 + page->segments) return false;
  size_t body = 0;
  for (size_t i = 0; i < page->segments; ++i) body += page->Lacing(i);
  page->size = 27 + page->segments + body;
  if (data.size() - at < page->size) return false;
  page->body = page->header + 27 + page->segments;
  return true;
}

// libvorbis's header state, released however the reading ends.
struct VorbisHeaders {
  vorbis_info info;
  vorbis_comment comment;
  VorbisHeaders() {
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~VorbisHeaders() {
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
  VorbisHeaders(const VorbisHeaders&) = delete;
  VorbisHeaders& operator=(const VorbisHeaders&) = delete;
};

ogg_packet Packet(std::vector<std::uint8_t>& bytes, long number) {
  ogg_packet p{};
  p.packet = bytes.data();
  p.bytes = static_cast<long>(bytes.size());
  p.b_o_s = number == 0;
  p.granulepos = -1;
  p.packetno = number;
  return p;
}

}  // namespace

std::optional<OggVorbisLength> ReadOggVorbisLength(std::span<const std::uint8_t> data) {
  VorbisHeaders headers;
  size_t at = 0;
  Page page;
  // The three header packets, which end on a page of their own: audio starts on a fresh page.
  std::vector<std::uint8_t> packet;
  long packets = 0;
  while (packets < 3) {
    if (!PageAt(data, at, &page)) return std::nullopt;
    const std::uint8_t* body = page.body;
    for (size_t i = 0; i < page.segments; ++i) {
      if (packets == 3) return std::nullopt;  // audio on the last header's page
      packet.insert(packet.end(), body, body + page.Lacing(i));
      body += page.Lacing(i);
      if (page.Lacing(i) == 255) continue;
      ogg_packet p = Packet(packet, packets);
      if (vorbis_synthesis_headerin(&headers.info, &headers.comment, &p) != 0) return std::nullopt;
      ++packets;
      packet.clear();
    }
    at += page.size;
  }
  if (!packet.empty()) return std::nullopt;

  // The first audio page: its granule position may not exceed the samples of the packets that end
  // on it, so the stream starts at sample 0 (its end may be cut there, in a one-page stream). A
  // later start is left to the decoder.
  if (!PageAt(data, at, &page) || page.Continued()) return std::nullopt;
  std::int64_t duration = 0;
  long lastBlock = -1;
  const std::uint8_t* body = page.body;
  for (size_t i = 0; i < page.segments; ++i) {
    packet.insert(packet.end(), body, body + page.Lacing(i));
    body += page.Lacing(i);
    if (page.Lacing(i) == 255) continue;
    ogg_packet p = Packet(packet, packets++);
    const long block = vorbis_packet_blocksize(&headers.info, &p);
    if (block >= 0) {
      if (lastBlock != -1) duration += (lastBlock + block) >> 2;
      lastBlock = block;
    }
    packet.clear();
  }
  if (page.Granule() > duration) return std::nullopt;

  // The length is the last page's granule position.
  std::int64_t last = -1;
  for (; at < data.size(); at += page.size) {
    if (!PageAt(data, at, &page)) return std::nullopt;
    last = page.Granule();
  }
  if (last <= 0 || headers.info.channels <= 0 || headers.info.rate <= 0) return std::nullopt;
  return OggVorbisLength{headers.info.channels, static_cast<int>(headers.info.rate), last};
}

}  // namespace engine
