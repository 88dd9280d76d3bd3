#pragma once
// Where a raw deflate stream's last block begins and where the stream ends, to the bit. A stream
// compressed on its own always closes with a final block and pads its last byte; to continue it with
// another stream its last block must lose the final flag and the next one must begin where it ends.
// Found by walking the blocks and their codes (no output is made), about a nanosecond per symbol.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace engine {

struct DeflateEnds {
  size_t lastBlockBit = 0;  // the final block's header (its first bit is the final flag)
  size_t endBit = 0;        // just past the final block's end-of-block code
};

// Empty when the bytes are not one whole, valid raw deflate stream.
std::optional<DeflateEnds> FindDeflateEnds(std::span<const std::uint8_t> stream);

// Bytes OpenDeflateEnd may add after a stream.
constexpr size_t kDeflateEndRoom = 5;

// Makes a whole raw deflate stream continue into whatever follows it: its last block loses the final
// flag, and an empty stored block after it ends it on a byte boundary (the block's 3 header bits go
// into the padding of the last byte when they fit, else into one more byte; then its length 0 and the
// complement). `stream` must have kDeflateEndRoom bytes of room after `size`. Returns the new size,
// or 0 (the stream untouched) when it is not a whole, valid stream.
size_t OpenDeflateEnd(std::uint8_t* stream, size_t size);

}  // namespace engine
