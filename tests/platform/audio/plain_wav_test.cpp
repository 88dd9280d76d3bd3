// The plain WAV reader in front of libsndfile must decode exactly as libsndfile does, and leave
// every file it does not take to it, errors included.
#include "platform/audio/plain_wav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/wav_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Outcome of one decode, kept whole so that two ways of decoding the same bytes can be compared.
struct Decoded {
  bool ok = false;
  std::string error;
  engine::AudioClip clip;
};

// The reference result: libsndfile alone, without the plain reader.
Decoded ByLibrary(const Bytes& bytes) {
  Decoded d;
  d.ok = engine::DecodeAudioByLibrary(bytes, d.clip, &d.error);
  return d;
}

// Decodes by the route used for loading. start may already hold a sound, which shows whether the
// decode replaces all of it.
Decoded AsLoaded(const Bytes& bytes, engine::AudioClip start = {}) {
  Decoded d;
  d.clip = std::move(start);
  d.ok = engine::DecodeAudioInto(bytes, d.clip, &d.error);
  return d;
}

// For a failure only the message is compared, since the clip then means nothing. Samples must
// match exactly, with no tolerance. The ASSERT leaves only this function, so a caller goes on
// after a mismatch.
void ExpectSame(const Decoded& got, const Decoded& want) {
  ASSERT_EQ(got.ok, want.ok) << got.error << " / " << want.error;
  if (!want.ok) {
    EXPECT_EQ(got.error, want.error);
    return;
  }
  EXPECT_EQ(got.clip.channels, want.clip.channels);
  EXPECT_EQ(got.clip.frequency, want.clip.frequency);
  EXPECT_EQ(got.clip.lengthSamples, want.clip.lengthSamples);
  EXPECT_EQ(got.clip.samples, want.clip.samples);
}

TEST(PlainWav, ReadsEveryShippedWavAsLibsndfileDoes) {
  int read = 0;
  for (const char* folder : {"VOICE", "SE"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELKIN_TEST_CONTENT) / folder)) {
      if (entry.path().extension() != ".wav") continue;
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      engine::AudioClip clip;
      // Checked on the plain reader itself: through DecodeAudioInto a refusal would be hidden by
      // the fallback.
      ASSERT_TRUE(engine::DecodePlainWav(bytes, clip)) << "a plain file the reader should take";
      ExpectSame({true, "", clip}, ByLibrary(bytes));
      ++read;
    }
  }
  // Keeps the test from passing on folders without any WAV file.
  EXPECT_GT(read, 0);
}

// Byte-level edits of a small file: the reader takes the plain ones; every one decodes (or fails,
// with the same message) as libsndfile alone would have it.
Bytes Edited(Bytes b, size_t at, std::initializer_list<std::uint8_t> bytes) {
  // Overwrites in place and never grows the file, so at plus the new bytes must lie within it.
  std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
  return b;
}

// Relies on the layout of MakeWav: the RIFF header (12 bytes) and the fmt chunk (24) fill the
// first 36, and data follows. The new chunk takes 8 bytes of header, its body, and a pad byte if
// the length is odd: length 3 adds 12 bytes, while its length field still says 3.
Bytes WithChunkBeforeData(const Bytes& wav, const char* id, size_t length) {
  Bytes b(wav.size() + 8 + length + (length & 1));
  std::copy(wav.begin(), wav.begin() + 36, b.begin());
  std::copy(id, id + 4, b.begin() + 36);
  for (int i = 0; i < 4; ++i) b[40 + static_cast<size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
  std::fill(b.begin() + 44, b.begin() + 44 + static_cast<long>(length + (length & 1)), 'x');
  std::copy(wav.begin() + 36, wav.end(), b.end() - static_cast<long>(wav.size() - 36));
  // The RIFF length counts all but the first 8 bytes and must grow with the file.
  const auto riff = static_cast<std::uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
  return b;
}

TEST(PlainWav, LeavesToLibsndfileWhatItDoesNotTakeAndAgreesOnTheRest) {
  const Bytes mono = test::MakeWav(1, 22050, {0, 1, -1, 32767, -32768, 12345, -54});
  const Bytes stereo = test::MakeWav(2, 44100, {100, -100, 32767, -32768});
  // Loses one and a half samples while the data chunk still claims all 14 bytes.
  Bytes cut(mono.begin(), mono.end() - 3);
  Bytes riffTooShort = Edited(mono, 4, {0x10});
  // One sample is written and then cut away: the RIFF length drops to 36, the data length to 0,
  // the file to its 44 header bytes.
  Bytes noFrames = Edited(Edited(test::MakeWav(1, 8000, {0}), 4, {36}), 40, {0});  // a data chunk of 0 bytes
  noFrames.resize(44);
  struct Case {
    const char* name;
    Bytes bytes;
    bool plain;
  };
  // The edits hit header fields: 20 is the format tag, 22 the channel count, 32 the bytes per
  // sample frame, 34 the bits per sample. The 8-bit case changes both of the last two so that they
  // still agree.
  const Case cases[] = {
      {"mono", mono, true},
      {"stereo", stereo, true},
      {"a LIST chunk before the data", WithChunkBeforeData(mono, "LIST", 6), true},
      {"an odd chunk, padded", WithChunkBeforeData(stereo, "LIST", 3), true},
      {"a fact chunk before the data", WithChunkBeforeData(mono, "fact", 4), true},
      {"another chunk before the data", WithChunkBeforeData(mono, "cue ", 4), false},
      {"8-bit samples", Edited(Edited(mono, 34, {8}), 32, {1}), false},
      {"float samples", Edited(mono, 20, {3}), false},
      {"no channels", Edited(mono, 22, {0}), false},
      {"a cut file", cut, false},
      {"a wrong RIFF length", riffTooShort, true},
      {"no sample frames", noFrames, false},
      {"not RIFF", Edited(mono, 0, {'R', 'I', 'F', 'X'}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::AudioClip untouched;
    // Marker values: a refusal must come before the clip is written to, as libsndfile gets it
    // next.
    untouched.samples = {9, 9};
    EXPECT_EQ(engine::DecodePlainWav(c.bytes, untouched), c.plain);
    if (!c.plain) {
      EXPECT_EQ(untouched.samples, (std::vector<float>{9, 9})) << "a file not taken leaves the clip";
    }
    // Into a clip that held a longer sound: nothing of it stays.
    engine::AudioClip used;
    used.samples.assign(5000, 0.5f);
    used.channels = 2;
    ExpectSame(AsLoaded(c.bytes, std::move(used)), ByLibrary(c.bytes));
  }
}

}  // namespace
