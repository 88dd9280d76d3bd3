/*
 * Checks that separately compressed deflate streams can have their ends opened and be joined, byte
 * after byte, into one valid stream. Each sample is compressed with libdeflate, its final block is
 * located, the end is rewritten in place, and the result is appended to a growing stream. A last,
 * unopened piece closes that stream, and libdeflate must inflate the whole to all the inputs in
 * order. A second test feeds in broken data and expects both functions to report failure.
 */
#include "platform/render/deflate_ends.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a raw deflate stream, without a zlib or gzip header. The bound makes sure the output
// fits, since libdeflate returns 0 when it does not; the buffer is then cut to the real size.
Bytes Compress(const Bytes& in, int level) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(c, in.size()) + engine::kDeflateEndRoom);
  out.resize(libdeflate_deflate_compress(c, in.data(), in.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

// Holds a function and not the data, so the large inputs are built only when the test uses them.
struct Piece {
  const char* name;
  Bytes (*make)();
};
// The suite's parameter is the level, not a Piece, so nothing may call this; the attribute
// silences the warning.
[[maybe_unused]] void PrintTo(const Piece& p, std::ostream* os) {
  *os << p.name;
}

// A xorshift generator: the same seed gives the same bytes on every run. The seed must not be
// zero, as zero would stay zero.
Bytes Noise(size_t n, std::uint32_t seed) {
  Bytes b(n);
  for (auto& v : b) {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    v = static_cast<std::uint8_t>(seed >> 11);
  }
  return b;
}

// Inputs that make each kind of block: tiny ones (fixed codes), text (dynamic codes), noise (stored
// blocks), long runs and pieces long enough for many blocks.
const Piece kPieces[] = {
    {"Empty", [] { return Bytes{}; }},
    {"OneByte", [] { return Bytes{42}; }},
    {"Text",
     [] {
       std::string s;
       for (int i = 0; i < 300; ++i) s += "the quick brown fox " + std::to_string(i * 7919 % 1000) + "; ";
       return Bytes(s.begin(), s.end());
     }},
    {"Noise", [] { return Noise(70000, 7); }},
    {"Run", [] { return Bytes(200000, 9); }},
    {"ManyBlocks",
     [] {
       Bytes b = Noise(600000, 3);
       // Five neighbouring values at a time, shifted by one every 3000 bytes: 0 to 4 first, then 1
       // to 5. The changing statistics give the compressor reason to start new blocks.
       for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(b[i] % 5 + (i / 3000) % 7);
       return b;
     }},
};

class DeflateEnds : public ::testing::TestWithParam<int> {};

// Every piece compressed on its own at this level, opened and joined to the others (and to itself),
// inflates to all the pieces in a row; the ends found are those of the stream libdeflate wrote.
TEST_P(DeflateEnds, OpenedStreamsJoinIntoOneThatInflatesToAllThePieces) {
  const int level = GetParam();
  Bytes joined, expected;
  // The second round also puts the first piece after the last one.
  for (int round = 0; round < 2; ++round) {
    for (const Piece& p : kPieces) {
      SCOPED_TRACE(p.name);
      const Bytes in = p.make();
      Bytes stream = Compress(in, level);
      const auto ends = engine::FindDeflateEnds(stream);
      ASSERT_TRUE(ends.has_value());
      // The end is counted in bits and rounded up to bytes: an end at bit 17 needs 3 bytes.
      EXPECT_EQ((ends->endBit + 7) / 8, stream.size());
      EXPECT_LT(ends->lastBlockBit, ends->endBit);
      // Deflate fills bytes from the lowest bit and a block starts with its final flag. Bit 19,
      // for example, is bit 3 of byte 2.
      EXPECT_EQ((stream[ends->lastBlockBit / 8] >> (ends->lastBlockBit % 8)) & 1, 1) << "the final flag";
      const size_t size = stream.size();
      // The end is rewritten in place and grows, so the room must be there before the call, while
      // the call itself gets the old size.
      stream.resize(size + engine::kDeflateEndRoom);
      const size_t opened = engine::OpenDeflateEnd(stream.data(), size);
      ASSERT_GT(opened, size);
      ASSERT_LE(opened, size + engine::kDeflateEndRoom);
      joined.insert(joined.end(), stream.begin(), stream.begin() + static_cast<long>(opened));
      expected.insert(expected.end(), in.begin(), in.end());
    }
  }
  // A final piece closes the stream.
  const Bytes last = {1, 2, 3};
  // Left unopened, so its last block keeps the final flag that tells the decoder to stop.
  const Bytes tail = Compress(last, level);
  joined.insert(joined.end(), tail.begin(), tail.end());
  expected.insert(expected.end(), last.begin(), last.end());

  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  // Exactly the expected size: longer output makes libdeflate fail, and shorter output shows in
  // got.
  Bytes out(expected.size());
  size_t got = 0;
  const auto result =
      libdeflate_deflate_decompress(d, joined.data(), joined.size(), out.data(), out.size(), &got);
  libdeflate_free_decompressor(d);
  ASSERT_EQ(result, LIBDEFLATE_SUCCESS);
  ASSERT_EQ(got, expected.size());
  // Compared as a plain bool, so a failure does not print well over a million bytes.
  EXPECT_TRUE(out == expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, DeflateEnds, ::testing::Values(0, 1, 6, 12),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

TEST(DeflateEndsOfBadInput, AreNotFound) {
  const Bytes good = Compress(Bytes(5000, 'a'), 6);
  for (const Bytes& bad : {Bytes{}, Bytes{0x07}, Bytes(good.begin(), good.end() - 1),
                           Bytes{0x01, 0x05, 0x00, 0x00, 0x00}, Noise(100, 5)}) {
    EXPECT_FALSE(engine::FindDeflateEnds(bad).has_value()) << bad.size() << " bytes";
    // The copy has the room the function may write to, but only the original size is passed. Zero
    // means failure and cannot be mistaken for success, which returns more than the size given.
    Bytes copy = bad;
    copy.resize(copy.size() + engine::kDeflateEndRoom);
    EXPECT_EQ(engine::OpenDeflateEnd(copy.data(), bad.size()), 0u);
  }
}

}  // namespace
