/*
 * Walks a deflate stream block by block without producing its output, to learn where the final
 * block starts and where the data ends, both as bit positions. FindDeflateEnds reads the block
 * headers, builds Huffman codes where a block brings its own, and skips symbols with their extra
 * bits. OpenDeflateEnd uses the two positions to turn a finished stream into one that more blocks
 * can follow. Reads past the input yield zeros rather than failing, so the walk has to compare its
 * position with the input size.
 */
#include "platform/render/deflate_ends.h"

#include <bit>
#include <cstring>

namespace engine {
namespace {

static_assert(std::endian::native == std::endian::little, "the bit reader loads words little-endian");

// Bits least significant first, as deflate packs them, from an absolute bit position.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

  // At least 56 valid bits from the position (zeros past the end).
  std::uint64_t Peek() const {
    const size_t byte = pos_ >> 3;
    std::uint64_t v = 0;
    if (byte + 8 <= size_) {
      std::memcpy(&v, data_ + byte, 8);
    } else {
      for (size_t i = 0; byte + i < size_ && i < 8; ++i)
        v |= static_cast<std::uint64_t>(data_[byte + i]) << (8 * i);
    }
    // Up to 7 bits of the first byte are already consumed, so 57 of the 64 loaded bits remain.
    return v >> (pos_ & 7);
  }
  std::uint32_t Take(int n) {
    const auto v = static_cast<std::uint32_t>(Peek() & ((std::uint64_t{1} << n) - 1));
    pos_ += static_cast<size_t>(n);
    return v;
  }
  void Skip(size_t n) { pos_ += n; }
  void AlignToByte() { pos_ = (pos_ + 7) & ~size_t{7}; }
  size_t Position() const { return pos_; }
  bool Overrun() const { return pos_ > size_ * 8; }

 private:
  const std::uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A canonical Huffman code: a table for codes up to kFastBits long, a bit-by-bit walk beyond.
class Huffman {
 public:
  static constexpr int kFastBits = 10;

  bool Build(const std::uint8_t* lengths, int n) {
    std::memset(count_, 0, sizeof count_);
    for (int i = 0; i < n; ++i) ++count_[lengths[i]];
    // Length 0 marks an unused symbol, which must not take up code space.
    count_[0] = 0;
    int left = 1;
    for (int len = 1; len <= 15; ++len) {
      // Counts the codes still free at this length: each unused prefix splits in two, then the
      // codes assigned here are taken off. A leftover is accepted, so incomplete codes build and
      // fail in Decode if an unassigned code turns up.
      left = left * 2 - count_[len];
      if (left < 0) return false;  // over-subscribed
    }
    std::uint16_t offset[16];
    offset[1] = 0;
    for (int len = 1; len < 15; ++len)
      offset[len + 1] = static_cast<std::uint16_t>(offset[len] + count_[len]);
    // Orders symbols by code length and then by value, the order in which canonical codes are
    // handed out.
    for (int i = 0; i < n; ++i)
      if (lengths[i]) symbols_[offset[lengths[i]]++] = static_cast<std::uint16_t>(i);
    std::memset(fast_, 0, sizeof fast_);
    unsigned code = 0;
    int index = 0;
    for (int len = 1; len <= 15; ++len) {
      for (int k = 0; k < count_[len]; ++k, ++code, ++index) {
        if (len > kFastBits) continue;
        // Codes arrive most significant bit first but the reader delivers the first bit lowest, so
        // the table is indexed by the reversed code.
        const unsigned reversed = Reverse(code, len);
        const auto entry = static_cast<std::uint16_t>((symbols_[index] << 4) | len);
        // The bits above a short code belong to whatever follows, so every combination of them
        // gets the same entry: a 3-bit code fills 128 of the 1024 slots. An entry is never 0,
        // because its low four bits hold a length of at least 1, so 0 can mean "not here".
        for (unsigned i = reversed; i < (1u << kFastBits); i += 1u << len) fast_[i] = entry;
      }
      code <<= 1;
    }
    return true;
  }

  // The next symbol, or -1 for a code the table does not have.
  int Decode(BitReader& in) const {
    const std::uint16_t e = fast_[in.Peek() & ((1u << kFastBits) - 1)];
    if (e) {
      in.Skip(e & 15);
      return e >> 4;
    }
    // The failed lookup consumed nothing, so this starts at the code's first bit. Here first is
    // the lowest code of the current length and index its place in symbols_. For lengths 1, 2, 2,
    // the bits 1 then 0 pass length 1, reach first = 2 with code = 2, and return symbols_[1].
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; ++len) {
      code |= static_cast<int>(in.Take(1));
      const int count = count_[len];
      if (code - count < first) return symbols_[index + (code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  static unsigned Reverse(unsigned code, int len) {
    unsigned r = 0;
    for (int i = 0; i < len; ++i) r |= ((code >> i) & 1u) << (len - 1 - i);
    return r;
  }
  std::uint16_t fast_[1 << kFastBits];
  std::uint16_t count_[16];
  std::uint16_t symbols_[288];
};

constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Walks one block's codes up to its end-of-block symbol.
bool SkipCodes(BitReader& in, const Huffman& litlen, const Huffman& dist, size_t limit) {
  for (;;) {
    const int sym = litlen.Decode(in);
    // Without the position test, the zeros read past the end could decode as literals forever.
    if (sym < 0 || in.Position() > limit) return false;
    if (sym < 256) continue;
    if (sym == 256) return true;
    // The fixed code also assigns symbols 286 and 287, which have no entry in kLengthExtra.
    if (sym > 285) return false;
    in.Skip(kLengthExtra[sym - 257]);
    const int d = dist.Decode(in);
    if (d < 0 || d >= 30) return false;
    in.Skip(kDistanceExtra[d]);
  }
}

bool ReadDynamicCodes(BitReader& in, Huffman& litlen, Huffman& dist) {
  static constexpr std::uint8_t kOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                              11, 4,  12, 3, 13, 2, 14, 1, 15};
  const int nlen = static_cast<int>(in.Take(5)) + 257;
  const int ndist = static_cast<int>(in.Take(5)) + 1;
  const int ncode = static_cast<int>(in.Take(4)) + 4;
  if (nlen > 286 || ndist > 30) return false;
  // Holds the code-length code first and is then overwritten with the real lengths; that works
  // because Build keeps its own tables.
  std::uint8_t lengths[286 + 30] = {};
  for (int i = 0; i < ncode; ++i) lengths[kOrder[i]] = static_cast<std::uint8_t>(in.Take(3));
  Huffman lencode;
  if (!lencode.Build(lengths, 19)) return false;
  int index = 0;
  // Literal and distance lengths form one sequence, so a repeat may run across the boundary
  // between them.
  while (index < nlen + ndist) {
    const int sym = lencode.Decode(in);
    if (sym < 0) return false;
    if (sym < 16) {
      lengths[index++] = static_cast<std::uint8_t>(sym);
      continue;
    }
    std::uint8_t value = 0;
    int repeat;
    if (sym == 16) {
      if (index == 0) return false;
      value = lengths[index - 1];
      repeat = 3 + static_cast<int>(in.Take(2));
    } else if (sym == 17) {
      repeat = 3 + static_cast<int>(in.Take(3));
    } else {
      repeat = 11 + static_cast<int>(in.Take(7));
    }
    // Checked before writing, since a repeat can be as long as 138 and would otherwise run past
    // the lengths array.
    if (index + repeat > nlen + ndist) return false;
    while (repeat--) lengths[index++] = value;
  }
  if (lengths[256] == 0) return false;  // a block must be able to end
  return litlen.Build(lengths, nlen) && dist.Build(lengths + nlen, ndist);
}

}  // namespace

std::optional<DeflateEnds> FindDeflateEnds(std::span<const std::uint8_t> stream) {
  BitReader in(stream);
  const size_t limit = stream.size() * 8;
  // Codes of the last block read, kept across blocks; the fixed ones made once.
  static const auto fixed = [] {
    struct Fixed {
      Huffman litlen, dist;
    } f;
    std::uint8_t lengths[288];
    for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    f.litlen.Build(lengths, 288);
    std::uint8_t d[30];
    std::memset(d, 5, sizeof d);
    f.dist.Build(d, 30);
    return f;
  }();
  Huffman litlen, dist;
  for (;;) {
    DeflateEnds ends;
    ends.lastBlockBit = in.Position();
    const bool final = in.Take(1) != 0;
    const std::uint32_t type = in.Take(2);
    if (type == 0) {
      in.AlignToByte();
      const std::uint32_t len = in.Take(16);
      const std::uint32_t nlen = in.Take(16);
      // The stored length is followed by its complement; a mismatch means this is not a valid
      // block.
      if ((len ^ 0xffffu) != nlen) return std::nullopt;
      in.Skip(static_cast<size_t>(len) * 8);
    } else if (type == 1) {
      if (!SkipCodes(in, fixed.litlen, fixed.dist, limit)) return std::nullopt;
    } else if (type == 2) {
      if (!ReadDynamicCodes(in, litlen, dist) || !SkipCodes(in, litlen, dist, limit)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    if (in.Overrun()) return std::nullopt;
    if (final) {
      ends.endBit = in.Position();
      return ends;
    }
  }
}

// Edits the stream in place and returns its new size, or 0 with the bytes untouched if no complete
// stream is found. The buffer needs room for up to five bytes beyond the end of the deflate data,
// and anything that followed that data is dropped or overwritten.
size_t OpenDeflateEnd(std::uint8_t* stream, size_t size) {
  const auto ends = FindDeflateEnds({stream, size});
  if (!ends || (ends->endBit + 7) / 8 > size) return 0;
  // Clears the final-block flag, the first bit of the last block's header.
  stream[ends->lastBlockBit / 8] &= static_cast<std::uint8_t>(~(1u << (ends->lastBlockBit % 8)));
  size = (ends->endBit + 7) / 8;
  const unsigned used = ends->endBit % 8;
  if (used) stream[size - 1] &= static_cast<std::uint8_t>((1u << used) - 1);  // the padding reads as zeros
  const unsigned padding = used ? 8 - used : 0;
  // The empty block's header is three zero bits. An end at bit 85 leaves three spare bits, so 11
  // bytes become 15; an end at bit 86 leaves two, so a zero byte is added and the result is 16.
  if (padding < 3) stream[size++] = 0;  // the header's bits that did not fit, and the alignment
  // A stored length of 0 and its complement. The block is not final either, so the stream stays
  // open and ends on a byte boundary.
  constexpr std::uint8_t kEmptyStoredBlock[4] = {0x00, 0x00, 0xff, 0xff};
  std::memcpy(stream + size, kEmptyStoredBlock, sizeof kEmptyStoredBlock);
  return size + sizeof kEmptyStoredBlock;
}

}  // namespace engine
