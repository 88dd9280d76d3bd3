#pragma once
// A look at an Ogg stream's header packets before libsndfile opens it. libsndfile 1.2's Vorbis open
// leaks its decoder state when the headers end early or are damaged, so a stream whose header
// pages are incomplete or fail their checksum is refused here, without a leak.
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// True for data that is not Ogg, and for an Ogg stream whose first logical stream carries all its
// header packets (Vorbis: three; Opus: two; others: the first) in whole pages with good checksums.
bool OggHeadersWhole(std::span<const std::uint8_t> data, std::string* why);

// True for an Ogg file that is one logical stream in whole pages with good checksums, from the
// first page to its last (marked as the end) and nothing after: what can be decoded later, on use,
// without finding a fault the load would have reported.
bool OggStreamWhole(std::span<const std::uint8_t> data);

}  // namespace engine
