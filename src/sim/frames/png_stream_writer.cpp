/*
 * Builds an RGB PNG piece by piece. Open writes the signature and header to a temporary file,
 * AddRows filters and compresses rows into IDAT chunks, and Finish ends the stream and renames the
 * file into place. Call them in that order, with AddRows repeated until the declared height is
 * reached and Finish called once. A failed step clears a shared flag that makes the later ones
 * fail too.
 */
#include "sim/frames/png_stream_writer.h"

#include <fmt/format.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "platform/render/texture.h"

namespace sim {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kFilterUp = 2;
constexpr size_t kChunkBytes = 1 << 16;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

bool WriteChunk(std::FILE* f, const char* type, const std::uint8_t* data, size_t size) {
  std::vector<std::uint8_t> head;
  PutU32(head, static_cast<std::uint32_t>(size));
  head.insert(head.end(), type, type + 4);
  // The checksum covers the type and the data but not the length field.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  // Skipped for an empty chunk such as IEND, because zlib's crc32 returns its initial value for a
  // null buffer and would lose the type's checksum.
  if (size) crc = crc32(crc, data, static_cast<uInt>(size));
  std::vector<std::uint8_t> tail;
  PutU32(tail, static_cast<std::uint32_t>(crc));
  return std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
         (size == 0 || std::fwrite(data, 1, size, f) == size) && std::fwrite(tail.data(), 1, 4, f) == 4;
}

}  // namespace

struct PngStreamWriter::Impl {
  std::filesystem::path file, temp;
  std::FILE* out = nullptr;
  z_stream z{};
  bool zOpen = false;
  int width = 0, height = 0, rowsDone = 0;
  // row is the filter byte followed by filtered RGB; above keeps the previous row unfiltered, as
  // the next difference needs it.
  std::vector<std::uint8_t> row, above, chunk;
  bool ok = true;

  ~Impl() {
    if (zOpen) deflateEnd(&z);
    // out is still set only when Finish was not reached, so an abandoned picture leaves no
    // temporary file behind.
    if (out) {
      std::fclose(out);
      std::error_code ec;
      std::filesystem::remove(temp, ec);
    }
  }

  // Deflates `size` bytes (or finishes the stream) and writes whatever fills an IDAT chunk.
  bool Deflate(const std::uint8_t* data, size_t size, int flush) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      const int rc = deflate(&z, flush);
      // Z_BUF_ERROR is not treated as failure: zlib returns it when a repeated call finds nothing
      // left to do.
      if (rc == Z_STREAM_ERROR) return false;
      const size_t produced = chunk.size() - z.avail_out;
      // Chunks may be of any size, since a decoder joins the data of successive IDAT chunks into
      // one stream.
      if (produced && !WriteChunk(out, "IDAT", chunk.data(), produced)) return false;
    } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    return true;
  }
};

PngStreamWriter::PngStreamWriter() : impl_(std::make_unique<Impl>()) {}
PngStreamWriter::~PngStreamWriter() = default;

std::unique_ptr<PngStreamWriter> PngStreamWriter::Open(const std::filesystem::path& file, int width, int height,
                                                       std::string* error) {
  std::unique_ptr<PngStreamWriter> w(new PngStreamWriter());
  Impl& p = *w->impl_;
  p.file = file;
  // The temporary file lies in the target's folder, so the final rename stays within one
  // directory; the process id keeps concurrent processes apart.
  p.temp = file.parent_path() / fmt::format(".{}.{}.tmp", file.filename().string(), getpid());
  p.width = width;
  p.height = height;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    if (error) *error = fmt::format("{}: {}x{} is not a picture we write", file.string(), width, height);
    return nullptr;
  }
  p.out = std::fopen(p.temp.c_str(), "wb");
  if (!p.out || deflateInit(&p.z, 1) != Z_OK) {
    if (error) *error = fmt::format("{}: cannot be written", file.string());
    return nullptr;
  }
  p.zOpen = true;
  p.row.assign(static_cast<size_t>(width) * 3 + 1, 0);
  // The up filter takes the row above the first one as zeros.
  p.above.assign(static_cast<size_t>(width) * 3, 0);
  p.chunk.resize(kChunkBytes);
  std::vector<std::uint8_t> ihdr;
  PutU32(ihdr, static_cast<std::uint32_t>(width));
  PutU32(ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filtering, no interlace
  // A failed header write does not return null here; the flag carries it to the later calls.
  p.ok = std::fwrite(kSignature, 1, 8, p.out) == 8 && WriteChunk(p.out, "IHDR", ihdr.data(), ihdr.size());
  return w;
}

bool PngStreamWriter::AddRows(const engine::Texture& band, int rows) {
  Impl& p = *impl_;
  if (!p.ok || band.width != p.width || rows > band.height || p.rowsDone + rows > p.height) return p.ok = false;
  for (int y = 0; y < rows && p.ok; ++y) {
    const std::uint8_t* src = band.Pixel(0, y);
    p.row[0] = kFilterUp;
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = static_cast<size_t>(x) * 3 + c;
        const std::uint8_t v = src[x * 4 + c];
        // The difference wraps modulo 256: 10 below 250 is stored as 16, and the decoder's 16 +
        // 250 wraps back to 10.
        p.row[1 + i] = static_cast<std::uint8_t>(v - p.above[i]);
        p.above[i] = v;
      }
    p.ok = p.Deflate(p.row.data(), p.row.size(), Z_NO_FLUSH);
  }
  p.rowsDone += rows;
  return p.ok;
}

bool PngStreamWriter::Finish(std::string* error) {
  Impl& p = *impl_;
  bool ok = p.ok && p.rowsDone == p.height && p.Deflate(nullptr, 0, Z_FINISH) && WriteChunk(p.out, "IEND", nullptr, 0);
  // fclose comes first in the expression so that the file is closed even after a failure; buffered
  // data may only fail to be written at this point.
  ok = std::fclose(p.out) == 0 && ok;
  // Stops the destructor from closing the file a second time.
  p.out = nullptr;
  std::error_code ec;
  if (ok) std::filesystem::rename(p.temp, p.file, ec);
  if (!ok || ec) {
    std::filesystem::remove(p.temp, ec);
    if (error) *error = fmt::format("{}: cannot be written", p.file.string());
    return false;
  }
  return true;
}

}  // namespace sim
