#include "platform/audio/audio_decoder.h"
#include "platform/audio/ogg_vorbis_length.h"
#include "platform/audio/plain_wav.h"
#include "platform/audio/wav_builder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kFrequency = 22050;
constexpr int kFrames = 5000;

// Left 440 Hz, right 660 Hz, both at half scale.
std::vector<float> StereoTone() {
  std::vector<float> s(kFrames * 2);
  for (int i = 0; i < kFrames; ++i) {
    s[i * 2] = 0.5f * std::sin(2 * 3.14159265f * 440 * i / kFrequency);
    s[i * 2 + 1] = 0.5f * std::sin(2 * 3.14159265f * 660 * i / kFrequency);
  }
  return s;
}

struct MemoryFile {
  Bytes bytes;
  sf_count_t pos = 0;
};

// libsndfile's access to a file in memory, for writing fixtures and reading them back.
SF_VIRTUAL_IO MemoryIo() {
  return {[](void* u) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(u)->bytes.size()); },
          [](sf_count_t off, int whence, void* u) {
            auto* m = static_cast<MemoryFile*>(u);
            m->pos = (whence == SEEK_SET   ? 0
                      : whence == SEEK_CUR ? m->pos
                                           : static_cast<sf_count_t>(m->bytes.size())) +
                     off;
            return m->pos;
          },
          [](void* out, sf_count_t n, void* u) {
            auto* m = static_cast<MemoryFile*>(u);
            n = std::max<sf_count_t>(0, std::min<sf_count_t>(n, static_cast<sf_count_t>(m->bytes.size()) - m->pos));
            std::memcpy(out, m->bytes.data() + m->pos, static_cast<size_t>(n));
            m->pos += n;
            return n;
          },
          [](const void* in, sf_count_t n, void* u) {
            auto* m = static_cast<MemoryFile*>(u);
            if (m->bytes.size() < static_cast<size_t>(m->pos + n)) m->bytes.resize(static_cast<size_t>(m->pos + n));
            std::memcpy(m->bytes.data() + m->pos, in, static_cast<size_t>(n));
            m->pos += n;
            return n;
          },
          [](void* u) { return static_cast<MemoryFile*>(u)->pos; }};
}

// Encodes with libsndfile into memory: the fixtures for formats we cannot write by hand.
Bytes Encode(int format, const std::vector<float>& samples, int channels = 2) {
  SF_VIRTUAL_IO io = MemoryIo();
  MemoryFile file;
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = kFrequency;
  info.format = format;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &file);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (!f) return {};
  sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
  sf_close(f);
  return file.bytes;
}

// What libsndfile's open says of the file.
SF_INFO OpenedInfo(const Bytes& bytes) {
  SF_VIRTUAL_IO io = MemoryIo();
  MemoryFile file{bytes};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &file);
  EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
  if (f) sf_close(f);
  return info;
}

struct FormatCase {
  const char* name;
  int format;
  float tolerance;  // largest sample error the encoding allows
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.name;
}

class AudioDecoderFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(AudioDecoderFormats, DecodeToInterleavedFloats) {
  const std::vector<float> tone = StereoTone();
  std::string error;
  auto clip = engine::DecodeAudio(Encode(GetParam().format, tone), &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frequency, kFrequency);
  EXPECT_EQ(clip->lengthSamples, kFrames);
  ASSERT_EQ(clip->samples.size(), tone.size());
  float worst = 0;
  for (size_t i = 0; i < tone.size(); ++i) worst = std::max(worst, std::abs(clip->samples[i] - tone[i]));
  EXPECT_LE(worst, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Containers, AudioDecoderFormats,
                         testing::Values(FormatCase{"Wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1e-4f},
                                         FormatCase{"WavFloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1e-6f},
                                         FormatCase{"Flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1e-4f},
                                         FormatCase{"OggVorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.1f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioDecoder, RefusesOtherContainersAndSilence) {
  std::string error;
  EXPECT_FALSE(engine::DecodeAudio(Encode(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, StereoTone()), &error));
  EXPECT_NE(error.find("not WAV, Ogg or FLAC"), std::string::npos) << error;

  EXPECT_FALSE(engine::DecodeAudio(Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, {}), &error));
  EXPECT_NE(error.find("no sample frames"), std::string::npos) << error;
}

// An Ogg Vorbis stream cut short within its header pages, or with a damaged header page, is refused
// before libsndfile opens it (whose Vorbis open leaks on such streams). Cut later, in the audio,
// it decodes what is there.
TEST(AudioDecoder, RefusesOggWhoseHeadersAreCutOrDamaged) {
  const Bytes ogg = Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, StereoTone());
  ASSERT_GT(ogg.size(), 200u);
  for (size_t cut : {size_t{10}, size_t{40}, size_t{70}, size_t{150}}) {
    std::string error;
    EXPECT_FALSE(engine::DecodeAudio(Bytes(ogg.begin(), ogg.begin() + static_cast<long>(cut)), &error)) << cut;
    EXPECT_NE(error.find("Ogg"), std::string::npos) << cut << ": " << error;
  }
  Bytes damaged = ogg;
  damaged[40] ^= 0x5a;  // inside the first page's packet
  std::string error;
  EXPECT_FALSE(engine::DecodeAudio(damaged, &error));
  EXPECT_NE(error.find("checksum"), std::string::npos) << error;
}

// A whole Ogg stream (the shipped title music among them) loads with its length and no samples,
// and decodes on use to the samples a load that decodes at once gives. What is not whole Ogg, or
// is damaged or cut after its headers, is decoded (or refused) at once, exactly as before.
TEST(AudioDecoder, AWholeOggDecodesOnUseToTheSameSamples) {
  const Bytes ogg = Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, StereoTone());
  std::ifstream file(std::string(VELKIN_TEST_CONTENT) + "/SOUND/Title.ogg", std::ios::binary);
  const Bytes title((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(title.empty());
  for (const Bytes& whole : {ogg, title}) {
    const auto now = engine::DecodeAudio(whole);
    ASSERT_TRUE(now);
    auto later = engine::DecodeAudioOnUse(std::make_shared<const Bytes>(whole));
    ASSERT_TRUE(later);
    EXPECT_TRUE(later->samples.empty());
    EXPECT_EQ(later->lengthSamples, now->lengthSamples);
    EXPECT_EQ(later->channels, now->channels);
    EXPECT_EQ(later->frequency, now->frequency);
    EXPECT_EQ(engine::SamplesOf(*later), now->samples);
    ASSERT_TRUE(engine::DecodeSamples(*later));
    EXPECT_EQ(later->samples, now->samples);
  }

  Bytes cut(ogg.begin(), ogg.end() - 100);  // in the audio: decodes what is there
  Bytes damaged = ogg;
  damaged[ogg.size() - 60] ^= 0x5a;  // in the last page
  const Bytes wav = Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, StereoTone());
  for (const Bytes& other : {cut, damaged, wav, Bytes(ogg.begin(), ogg.begin() + 70)}) {
    std::string nowError, laterError;
    const auto now = engine::DecodeAudio(other, &nowError);
    const auto later = engine::DecodeAudioOnUse(std::make_shared<const Bytes>(other), &laterError);
    ASSERT_EQ(bool(later), bool(now)) << laterError;
    EXPECT_EQ(laterError, nowError);
    if (!now) continue;
    EXPECT_EQ(later->samples, now->samples) << "decoded at once";
    EXPECT_EQ(later->lengthSamples, now->lengthSamples);
  }
}

// Whole Vorbis streams of several shapes load, to be decoded on use, with the length, channels
// and rate that opening them with the decoder reports: from a single short page to many pages.
TEST(AudioDecoder, AWholeOggLoadsWithTheLengthTheDecoderReports) {
  std::ifstream file(std::string(VELKIN_TEST_CONTENT) + "/SOUND/Title.ogg", std::ios::binary);
  std::vector<Bytes> streams = {Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>())};
  for (int channels : {1, 2}) {
    for (int frames : {1, 700, 4096, 30000}) {
      std::vector<float> samples(static_cast<size_t>(frames * channels));
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.4f * std::sin(0.05f * static_cast<float>(i));
      streams.push_back(Encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS, samples, channels));
    }
  }
  for (size_t i = 0; i < streams.size(); ++i) {
    const SF_INFO opened = OpenedInfo(streams[i]);
    auto clip = engine::DecodeAudioOnUse(std::make_shared<const Bytes>(streams[i]));
    ASSERT_TRUE(clip) << i;
    EXPECT_TRUE(clip->samples.empty()) << i;
    EXPECT_EQ(clip->lengthSamples, opened.frames) << i;
    EXPECT_EQ(clip->channels, opened.channels) << i;
    EXPECT_EQ(clip->frequency, opened.samplerate) << i;
    // Read from the pages, not by the decoder's open.
    EXPECT_TRUE(engine::ReadOggVorbisLength(streams[i])) << i;
  }
}

// libsndfile's own decoding of the file: channels, rate and samples, or nothing.
std::optional<engine::AudioClip> SndfileDecode(const Bytes& bytes) {
  SF_VIRTUAL_IO io = MemoryIo();
  MemoryFile file{bytes};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!f) return std::nullopt;
  engine::AudioClip clip;
  clip.channels = info.channels;
  clip.frequency = info.samplerate;
  clip.samples.resize(static_cast<size_t>(info.frames * info.channels));
  clip.lengthSamples = static_cast<int>(sf_readf_float(f, clip.samples.data(), info.frames));
  clip.samples.resize(static_cast<size_t>(clip.lengthSamples * info.channels));
  sf_close(f);
  return clip;
}

Bytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 16-bit PCM WAV files (every shipped one among them) are read without libsndfile to the very
// samples it gives; any other kind or layout is left to it, and decodes as it always did.
TEST(AudioDecoder, PlainWavFilesReadAsTheDecoderReadsThem) {
  std::vector<std::pair<std::string, Bytes>> plain;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VELKIN_TEST_CONTENT))
    if (entry.path().extension() == ".wav") plain.emplace_back(entry.path().string(), FileBytes(entry.path()));
  ASSERT_FALSE(plain.empty());
  const std::vector<std::int16_t> extremes = {-32768, -1, 0, 1, 32767, 12345};
  plain.emplace_back("mono extremes", test::MakeWav(1, 8000, extremes));
  plain.emplace_back("stereo", test::MakeWav(2, 44100, extremes));
  plain.emplace_back("encoded", Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16, StereoTone()));
  Bytes listed = test::MakeWav(2, 22050, extremes);  // a LIST chunk of odd length before the data
  const Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  listed.insert(listed.begin() + 36, list.begin(), list.end());
  plain.emplace_back("listed", listed);

  std::vector<std::pair<std::string, Bytes>> others = {
      {"float", Encode(SF_FORMAT_WAV | SF_FORMAT_FLOAT, StereoTone())},
      {"24-bit", Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_24, StereoTone())},
      {"8-bit", Encode(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, StereoTone())},
      {"half a frame more", [&] {
         Bytes b = test::MakeWav(2, 8000, extremes);
         b[40] += 2;  // the data chunk claims a half frame the file does not have
         b.push_back(0);
         b.push_back(0);
         return b;
       }()}};

  for (auto* table : {&plain, &others}) {
    for (const auto& [name, bytes] : *table) {
      engine::AudioClip direct;
      EXPECT_EQ(engine::DecodePlainWav(bytes, direct), table == &plain) << name;
      const auto reference = SndfileDecode(bytes);
      ASSERT_TRUE(reference) << name;
      const auto decoded = engine::DecodeAudio(bytes);
      ASSERT_TRUE(decoded) << name;
      EXPECT_EQ(decoded->channels, reference->channels) << name;
      EXPECT_EQ(decoded->frequency, reference->frequency) << name;
      EXPECT_EQ(decoded->lengthSamples, reference->lengthSamples) << name;
      EXPECT_EQ(decoded->samples, reference->samples) << name;
    }
  }
}

}  // namespace
