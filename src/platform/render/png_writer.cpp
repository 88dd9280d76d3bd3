#include "platform/render/png_writer.h"

#include <fmt/format.h>
#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/loop/worker_pool.h"
#include "platform/render/deflate_ends.h"
#include "platform/render/png_filter.h"
#include "platform/render/texture.h"
#include "platform/storage/atomic_file.h"

namespace engine {
namespace {

constexpr int kMaxSide = 16384;  // keeps every IDAT chunk well under its 2^31 - 1 limit

// libdeflate's fastest level; level 2 costs twice the time for about 5% less.
constexpr int kCompressionLevel = 1;

// A stripe's worth of filtered bytes: large enough that the cut costs nothing in size (each stripe
// starts with an empty window and its own codes), small enough to keep every core busy.
constexpr size_t kMinStripeBytes = 96 * 1024;

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// CMF: deflate with a 32 KiB window; FLG: the fastest level, no dictionary, the check bits.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};

void PutU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// A chunk's CRC covers its type and data, which sit together starting 4 bytes into the chunk.
void SealChunk(std::uint8_t* chunk, std::uint32_t dataLength) {
  std::uint32_t crc = libdeflate_crc32(0, chunk + 4, dataLength + 4);
  PutU32(chunk + 8 + dataLength, crc);
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};


// The Adler-32 of two pieces joined, from theirs and the second one's length (as zlib combines them).
std::uint32_t CombineAdler32(std::uint32_t first, std::uint32_t second, size_t secondLength) {
  constexpr std::uint32_t kBase = 65521;
  const auto rem = static_cast<std::uint32_t>(secondLength % kBase);
  std::uint32_t sum1 = first & 0xffff;
  std::uint32_t sum2 = static_cast<std::uint32_t>((static_cast<std::uint64_t>(rem) * sum1) % kBase);
  sum1 += (second & 0xffff) + kBase - 1;
  sum2 += (first >> 16) + (second >> 16) + kBase - rem;
  if (sum1 >= kBase) sum1 -= kBase;
  if (sum1 >= kBase) sum1 -= kBase;
  if (sum2 >= 2 * kBase) sum2 -= 2 * kBase;
  if (sum2 >= kBase) sum2 -= kBase;
  return sum1 | (sum2 << 16);
}

}  // namespace

struct PngEncoder::Impl {
  struct Stripe {
    int first = 0, last = 0;
    std::vector<std::uint8_t> compressed;  // exactly its stream: a few times smaller than the pixels
    size_t size = 0;  // of the compressed stream as it goes into the file
    std::uint32_t adler = 1;
    std::uint8_t alpha = 0xff;
    bool ok = true;
    size_t chunkAt = 0;  // where its IDAT chunk begins in the file
  };
  // What one stripe at a time is worked in: its filtered bytes, the worst case of their stream and a
  // compressor (not shared between threads). One per thread of a run at most, so only the stripes
  // being worked on hold them, not all of the picture's.
  struct Room {
    std::vector<std::uint8_t> filtered, stream;
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor;
  };
  std::vector<Room> rooms;
  std::vector<Room*> freeRooms;
  std::mutex roomsMutex;
  std::vector<Stripe> stripes;
  std::vector<std::uint8_t> png;
  int used = 1;

  Room& TakeRoom() {
    std::lock_guard lock(roomsMutex);
    Room* r = freeRooms.back();
    freeRooms.pop_back();
    return *r;
  }
  void GiveBack(Room& r) {
    std::lock_guard lock(roomsMutex);
    freeRooms.push_back(&r);
  }

  // Filters and compresses every stripe; false when one could not be joined to the next.
  bool CompressStripes(const PngRows& rows) {
    const int n = static_cast<int>(stripes.size());
    rooms.resize(static_cast<size_t>(std::min(n, WorkerPool::Shared().Parallelism())));
    freeRooms.clear();
    for (Room& r : rooms) freeRooms.push_back(&r);
    std::atomic<bool> failed{false};
    WorkerPool::Shared().Run(n, [&](int i) {
      Room& room = TakeRoom();
      struct Back {
        Impl& impl;
        Room& room;
        ~Back() { impl.GiveBack(room); }
      } back{*this, room};
      Stripe& s = stripes[static_cast<size_t>(i)];
      const size_t bytes = rows.RowBytes() * static_cast<size_t>(s.last - s.first);
      std::vector<std::uint8_t>& filtered = room.filtered;
      std::vector<std::uint8_t>& stream = room.stream;
      if (filtered.size() < bytes) filtered.resize(bytes);
      const PngFilter filter = ChoosePngFilter(rows, s.first, s.last, filtered.data());
      s.alpha = FilterPngRows(rows, s.first, s.last, filter, filtered.data());
      if (rows.channels == 3 && s.alpha != 0xff) return;  // the picture goes again as RGBA
      s.adler = libdeflate_adler32(1, filtered.data(), bytes);
      if (!room.compressor) room.compressor.reset(libdeflate_alloc_compressor(kCompressionLevel));
      libdeflate_compressor* c = room.compressor.get();
      s.ok = c != nullptr;
      if (!s.ok) return failed.store(true);
      // Room for the block that joins it to the next.
      const size_t bound = libdeflate_deflate_compress_bound(c, bytes) + kDeflateEndRoom;
      if (stream.size() < bound) stream.resize(bound);
      s.size = libdeflate_deflate_compress(c, filtered.data(), bytes, stream.data(), bound);
      if (s.size != 0 && i + 1 < n) s.size = OpenDeflateEnd(stream.data(), s.size);
      s.ok = s.size != 0;
      if (!s.ok) return failed.store(true);
      s.compressed.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(s.size));
    });
    return !failed.load();
  }

  void Split(int height, size_t rowBytes, int parts) {
    stripes.resize(static_cast<size_t>(parts));
    for (int i = 0; i < parts; ++i) {
      Stripe& s = stripes[static_cast<size_t>(i)];
      s.first = static_cast<int>(static_cast<long long>(height) * i / parts);
      s.last = static_cast<int>(static_cast<long long>(height) * (i + 1) / parts);
      s.ok = true;
      s.alpha = 0xff;
    }
    (void)rowBytes;
  }
};

PngEncoder::PngEncoder() : impl_(std::make_unique<Impl>()) {}
PngEncoder::~PngEncoder() = default;

int PngEncoder::StripesUsed() const {
  return impl_->used;
}

void PngEncoder::Release() {
  Impl& m = *impl_;
  m.rooms.clear();
  m.freeRooms.clear();
  m.stripes.clear();
  m.stripes.shrink_to_fit();
  m.png.clear();
  m.png.shrink_to_fit();
}

std::span<const std::uint8_t> PngEncoder::Encode(const Texture& texture) {
  const int w = texture.width;
  const int h = texture.height;
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return {};
  if (texture.rgba.size() != static_cast<size_t>(w) * h * 4) return {};
  Impl& m = *impl_;

  PngRows rows{texture.rgba.data(), w, 3};
  const size_t total = rows.RowBytes() * static_cast<size_t>(h);
  const int cores = WorkerPool::Shared().Parallelism();
  // Four stripes per core: on a busy machine a core taken away for a while holds up a small piece.
  int parts =
      static_cast<int>(std::clamp<size_t>(total / kMinStripeBytes, 1, static_cast<size_t>(cores) * 4));
  parts = std::min(parts, h);
  m.Split(h, rows.RowBytes(), parts);
  bool joined = m.CompressStripes(rows);
  const bool opaque =
      std::all_of(m.stripes.begin(), m.stripes.end(), [](auto& s) { return s.alpha == 0xff; });
  if (!opaque) {
    rows.channels = 4;
    joined = m.CompressStripes(rows);
  }
  if (!joined) {
    // Not expected: a stripe's stream could not be walked. The whole picture as one stream.
    m.Split(h, rows.RowBytes(), 1);
    if (!m.CompressStripes(rows)) return {};
  }
  m.used = static_cast<int>(m.stripes.size());

  // Layout: signature, IHDR, one IDAT per stripe (the zlib header in the first, the Adler-32 in the
  // last), IEND.
  constexpr size_t kIhdrChunk = 4 + 4 + 13 + 4;
  constexpr size_t kIendChunk = 4 + 4 + 4;
  std::uint32_t adler = m.stripes.front().adler;
  size_t at = sizeof kSignature + kIhdrChunk;
  for (size_t i = 0; i < m.stripes.size(); ++i) {
    Impl::Stripe& s = m.stripes[i];
    if (i > 0)
      adler = CombineAdler32(adler, s.adler, rows.RowBytes() * static_cast<size_t>(s.last - s.first));
    s.chunkAt = at;
    at += 12 + s.size + (i == 0 ? sizeof kZlibHeader : 0) + (i + 1 == m.stripes.size() ? 4 : 0);
  }
  m.png.resize(at + kIendChunk);
  std::uint8_t* png = m.png.data();

  std::memcpy(png, kSignature, sizeof kSignature);
  std::uint8_t* p = png + sizeof kSignature;
  PutU32(p, 13);
  std::memcpy(p + 4, "IHDR", 4);
  PutU32(p + 8, static_cast<std::uint32_t>(w));
  PutU32(p + 12, static_cast<std::uint32_t>(h));
  p[16] = 8;                           // bit depth
  p[17] = rows.channels == 4 ? 6 : 2;  // colour type: RGBA or RGB
  p[18] = p[19] = p[20] = 0;           // deflate, filter method 0, no interlace
  SealChunk(p, 13);

  const int n = static_cast<int>(m.stripes.size());
  WorkerPool::Shared().Run(n, [&](int i) {
    const Impl::Stripe& s = m.stripes[static_cast<size_t>(i)];
    std::uint8_t* chunk = png + s.chunkAt;
    std::uint8_t* data = chunk + 8;
    if (i == 0) {
      std::memcpy(data, kZlibHeader, sizeof kZlibHeader);
      data += sizeof kZlibHeader;
    }
    std::memcpy(data, s.compressed.data(), s.size);
    data += s.size;
    if (i + 1 == n) {
      PutU32(data, adler);
      data += 4;
    }
    const auto length = static_cast<std::uint32_t>(data - (chunk + 8));
    PutU32(chunk, length);
    std::memcpy(chunk + 4, "IDAT", 4);
    SealChunk(chunk, length);
  });

  p = png + at;
  PutU32(p, 0);
  std::memcpy(p + 4, "IEND", 4);
  SealChunk(p, 0);
  return {m.png.data(), m.png.size()};
}

namespace {
// The encoder photos share; its buffers stay for the next photo.
std::mutex& SharedEncoderMutex() {
  static std::mutex m;
  return m;
}
PngEncoder& SharedEncoder() {
  static PngEncoder encoder;
  return encoder;
}
}  // namespace

std::vector<std::uint8_t> EncodePng(const Texture& texture) {
  std::lock_guard lock(SharedEncoderMutex());
  const auto png = SharedEncoder().Encode(texture);
  return {png.begin(), png.end()};
}

void ReleasePngBuffers() {
  std::lock_guard lock(SharedEncoderMutex());
  SharedEncoder().Release();
}

bool WritePngFile(const Texture& texture, const std::filesystem::path& file, std::string* error) {
  std::lock_guard lock(SharedEncoderMutex());
  const std::span<const std::uint8_t> png = SharedEncoder().Encode(texture);
  if (png.empty()) {
    if (error) {
      *error = fmt::format("cannot write '{}': texture {}x{} with {} bytes of pixels cannot be encoded",
                           file.string(), texture.width, texture.height, texture.rgba.size());
    }
    return false;
  }
  return WriteFileAtomically(file, png, error);
}

}  // namespace engine
