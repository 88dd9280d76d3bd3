/*
 * Exercises engine::Resources against real files: loading and residency, releasing, the order of
 * audio extensions, refused paths and links, and files that do not decode. Each test writes its
 * files below the content root with Put, asks resources_ for them by a path without extension, and
 * checks the asset or the text of the error. gtest builds the fixture anew for each test, so
 * nothing stays resident from one to the next. Two parameterized suites derive from the same
 * fixture and run one body over a table of refused paths and one of undecodable files.
 */
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include <libdeflate.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_clip.h"
#include "platform/audio/wav_builder.h"
#include "platform/log/log.h"
#include "platform/render/png_reader.h"
#include "platform/render/png_writer.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/resources/json_asset.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The pixel bytes are a ramp of i * 7 cut to 8 bits, so byte 36 is 252 and byte 37 is 259 - 256 =
// 3. The loop fills whatever size the Texture constructor gave rgba, and the same w and h describe
// the same picture each time.
Bytes Png(int w, int h) {
  engine::Texture t(w, h);
  for (size_t i = 0; i < t.rgba.size(); ++i) t.rgba[i] = static_cast<std::uint8_t>(i * 7);
  return engine::EncodePng(t);
}

// The sample values are fixed and read back as lengthSamples 4. Only the frequency varies, which
// lets a test tell by it which of several files was loaded.
Bytes Wav(int frequency) {
  return test::MakeWav(1, frequency, {0, 1000, -1000, 0});
}

// The content root is a folder inside temp_ and not temp_ itself, which leaves room beside it for
// files the loader must not reach.
class ResourcesTest : public testing::Test {
 protected:
  // Hands back the path that TempFolder wrote to; the undecodable cases look for that path in the
  // error.
  fs::path Put(std::string_view relative, const Bytes& bytes) {
    return temp_.Write(Relative(relative), bytes);
  }
  // String literals land here, since they convert to a string_view but not to a vector of bytes.
  fs::path Put(std::string_view relative, std::string_view text) {
    return temp_.Write(Relative(relative), text);
  }
  // Puts a path below the content root: "SE/ok.wav" becomes "content/SE/ok.wav" within temp_.
  static std::string Relative(std::string_view relative) { return "content/" + std::string(relative); }

  // The order of these three members matters: root_ is made from temp_, and resources_ from root_.
  // They are destroyed in reverse, so the loader is gone before the folder object.
  test::TempFolder temp_;
  fs::path root_ = temp_.Path() / "content";
  engine::Resources resources_{root_};
};

TEST_F(ResourcesTest, LoadingAResidentAssetReturnsThatAsset) {
  Put("SE/ok.wav", Wav(8000));
  Put("IMAGE/title.png", Png(3, 2));
  Put("TIMELINE/Sleep.json", R"({"duration": 2.5})");

  auto clip = resources_.LoadAudio("SE/ok");
  // The same path is loaded as a texture and as a sprite, which makes two resident assets under
  // one path.
  auto texture = resources_.LoadTexture("IMAGE/title");
  auto sprite = resources_.LoadSprite("IMAGE/title");
  auto json = resources_.LoadJson("TIMELINE/Sleep");
  ASSERT_TRUE(clip && texture && sprite && json);
  // These compare pointers, so they hold only if the second load hands out the very same object,
  // not an equal one.
  EXPECT_EQ(resources_.LoadAudio("SE/ok"), clip);
  EXPECT_EQ(resources_.LoadTexture("IMAGE/title"), texture);
  EXPECT_EQ(resources_.LoadSprite("IMAGE/title"), sprite);
  EXPECT_EQ(resources_.LoadJson("TIMELINE/Sleep"), json);

  EXPECT_EQ(clip->name, "SE/ok");
  EXPECT_EQ(clip->frequency, 8000);
  EXPECT_EQ(clip->lengthSamples, 4);
  EXPECT_EQ(sprite->texture, texture);  // the sprite cuts the resident texture, not a copy
  EXPECT_EQ(sprite->Width(), 3);
  EXPECT_EQ(sprite->Height(), 2);
  // 2.5 has an exact binary form, so comparing the doubles for equality is sound here.
  EXPECT_EQ(json->Json().at("duration").get<double>(), 2.5);
  EXPECT_EQ(json->Path(), "TIMELINE/Sleep");
  EXPECT_EQ(json->File(), root_ / "TIMELINE/Sleep.json");
  // Four assets give three paths, as the texture and the sprite share theirs. The paths come
  // sorted, not in the order of loading.
  EXPECT_EQ(resources_.ResidentPaths(), (std::vector<std::string>{"IMAGE/title", "SE/ok", "TIMELINE/Sleep"}));
}

TEST_F(ResourcesTest, ReleasedAssetsStayValidForHoldersAndLoadAnew) {
  Put("VOICE/hello.wav", Wav(8000));
  Put("IMAGE/face.png", Png(2, 2));

  auto voice = resources_.LoadAudio("VOICE/hello");
  EXPECT_TRUE(resources_.Release("VOICE/hello"));
  // The entry went with the first call, so a second release finds nothing and says so.
  EXPECT_FALSE(resources_.Release("VOICE/hello"));
  EXPECT_FALSE(resources_.IsResident("VOICE/hello"));
  EXPECT_EQ(voice->lengthSamples, 4);  // the holder's copy lives on
  auto again = resources_.LoadAudio("VOICE/hello");
  // `voice` is still held, so the new clip cannot have taken over its address: different pointers
  // mean that the file was really loaded again.
  EXPECT_NE(again, voice);

  // By asset: only the entry holding exactly that asset goes.
  EXPECT_FALSE(resources_.Release(voice));
  // This succeeds only if releasing the old `voice` just before left the entry for `again` alone,
  // although both came from the same path.
  EXPECT_TRUE(resources_.Release(again));
  EXPECT_FALSE(resources_.IsResident("VOICE/hello"));

  // By path, a picture's texture and sprite go together.
  resources_.LoadSprite("IMAGE/face");
  // Had either the sprite or its texture stayed behind, the path would still be listed below.
  EXPECT_TRUE(resources_.Release("IMAGE/face"));
  EXPECT_TRUE(resources_.ResidentPaths().empty());
}

TEST_F(ResourcesTest, ReleaseUnusedKeepsWhatOthersHold) {
  Put("SE/ok.wav", Wav(8000));
  Put("SE/cancel.wav", Wav(8000));
  Put("IMAGE/a.png", Png(1, 1));
  Put("IMAGE/b.png", Png(1, 1));
  Put("STORY/prologue.json", "[]");

  auto held = resources_.LoadAudio("SE/ok");
  // The returned pointers are dropped at once here, which leaves the loader as the only holder.
  resources_.LoadAudio("SE/cancel");
  resources_.LoadJson("STORY/prologue");
  resources_.LoadSprite("IMAGE/a");                              // nobody keeps the sprite
  // The sprite pointer is a temporary that ends with this statement; only the copied texture
  // pointer lives on.
  auto heldTexture = resources_.LoadSprite("IMAGE/b")->texture;  // the texture outlives its sprite

  // The sprite of "IMAGE/a" held its texture; both go in one call.
  EXPECT_EQ(resources_.ReleaseUnused(), 5u);
  // The five that went are the cancel clip, the prologue, the sprite and the texture of "IMAGE/a",
  // and the sprite of "IMAGE/b". The texture of "IMAGE/b" stays and keeps its path in the list.
  EXPECT_EQ(resources_.ResidentPaths(), (std::vector<std::string>{"IMAGE/b", "SE/ok"}));
  // Equal pointers show that the held assets stayed resident and were not loaded afresh.
  EXPECT_EQ(resources_.LoadAudio("SE/ok"), held);
  EXPECT_EQ(resources_.LoadTexture("IMAGE/b"), heldTexture);

  // With the last outside holders gone, the clip and the texture are unused too, which makes the
  // two released below.
  held.reset();
  heldTexture.reset();
  EXPECT_EQ(resources_.ReleaseUnused(), 2u);
  EXPECT_TRUE(resources_.ResidentPaths().empty());
}

// Checks made every frame skip their look at the resident paths while the generation stays: it
// must move with every change of what is resident, and only then.
TEST_F(ResourcesTest, ResidencyGenerationMovesExactlyWhenWhatIsResidentChanges) {
  // The only file in this test: "VOICE/missing" and "VOICE/b" have none.
  Put("VOICE/a.wav", Wav(8000));
  // Lives outside the steps because it carries the clip from the first step to the later ones,
  // which reach it by reference.
  std::shared_ptr<engine::AudioClip> held;
  struct Step {
    const char* what;
    std::function<void()> act;
    bool changes;
  };
  // The steps build on each other and must run in this order. `held` keeps the first clip
  // throughout. After "a release" the path is loaded anew without keeping the result, so the final
  // ReleaseUnused finds that second clip unused and drops it.
  const Step steps[] = {
      {"a load", [&] { held = resources_.LoadAudio("VOICE/a"); }, true},
      {"a load of the resident asset", [&] { resources_.LoadAudio("VOICE/a"); }, false},
      {"a failed load", [&] { resources_.TryLoadAudio("VOICE/missing"); }, false},
      {"a release of what is not resident", [&] { resources_.Release("VOICE/b"); }, false},
      {"releasing the unused while it is held", [&] { resources_.ReleaseUnused(); }, false},
      {"a release", [&] { resources_.Release("VOICE/a"); }, true},
      {"the same path loaded again", [&] { resources_.LoadAudio("VOICE/a"); }, true},
      {"releasing the unused", [&] { resources_.ReleaseUnused(); }, true},
  };
  for (const Step& step : steps) {
    // Read again before each step, so a step is judged by its own effect alone. Only a difference
    // counts, not how far the number moves.
    const std::uint64_t before = resources_.ResidencyGeneration();
    step.act();
    EXPECT_EQ(resources_.ResidencyGeneration() != before, step.changes) << step.what;
  }
}

TEST_F(ResourcesTest, AudioExtensionsAreTriedInOrder) {
  // The content tells the files apart: each is a WAV at its own frequency.
  Put("SOUND/Title.flac", Wav(11025));
  // WAV data under the .ogg and .flac names works only because decoding goes by the content and
  // not by the extension.
  Put("SOUND/Title.ogg", Wav(22050));
  Put("SOUND/Title.wav", Wav(44100));
  Put("SOUND/Field.flac", Wav(11025));
  Put("SOUND/Field.ogg", Wav(22050));
  Put("SOUND/Cave.flac", Wav(11025));

  // Title has all three files, Field lacks the .wav and Cave has the .flac alone. Together the
  // three results pin the order wav, ogg, flac.
  EXPECT_EQ(resources_.LoadAudio("SOUND/Title")->frequency, 44100);
  EXPECT_EQ(resources_.LoadAudio("SOUND/Field")->frequency, 22050);
  EXPECT_EQ(resources_.LoadAudio("SOUND/Cave")->frequency, 11025);
}

TEST_F(ResourcesTest, MissingResourceNamesEveryFileTriedAndIsLogged) {
  // No Put runs in this test, so the content root has to be made by hand.
  fs::create_directories(root_);
  auto result = resources_.TryLoadAudio("SE/none");
  EXPECT_FALSE(result);
  // The whole message is compared, so it fixes the order of the names tried as well as the
  // wording.
  EXPECT_EQ(result.error, fmt::format("resource 'SE/none' not found: tried SE/none.wav, SE/none.ogg, "
                                      "SE/none.flac in '{}'",
                                      root_.string()));

  std::vector<std::string> errors;
  // Added after the TryLoadAudio above, so it collects only what LoadTexture logs. The message is
  // a view and is copied into a string to outlast the call.
  int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view message) {
    if (level == engine::LogLevel::Error) errors.emplace_back(message);
  });
  // Unlike TryLoadAudio, which hands back the error, this form returns null and leaves the reason
  // in the log.
  EXPECT_EQ(resources_.LoadTexture("IMAGE/none"), nullptr);
  // Has to come before the ASSERT below: that returns from the test when it fails, and the sink
  // would stay registered with a reference to a dead `errors`.
  engine::Log::RemoveSink(sink);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("IMAGE/none.png"), std::string::npos) << errors[0];
}

TEST_F(ResourcesTest, FailedLoadIsNotCached) {
  // An object that is never closed, so the file exists but does not parse.
  Put("TIMELINE/Idle.json", "{");
  EXPECT_FALSE(resources_.TryLoadJson("TIMELINE/Idle"));
  EXPECT_FALSE(resources_.IsResident("TIMELINE/Idle"));
  // The same file is now valid. If the loader remembered the failure, the load below would fail
  // again.
  Put("TIMELINE/Idle.json", "{}");
  EXPECT_TRUE(resources_.TryLoadJson("TIMELINE/Idle"));
}

// Paths that must be refused before any file is touched. Next to the content root lies a file
// that a naive loader would reach through most of them.
struct RefusedCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // A std::string and not a const char*, because one case has a NUL in the middle of its path.
  std::string path;
  // The exact text that follows "refused: " in the error.
  const char* reason;
  std::string shown = {};  // the path as the message shows it, if not as given
};

// gtest finds this through the argument's namespace and prints a case by its name instead of
// dumping its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class ResourcePathRefusal : public ResourcesTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(ResourcePathRefusal, NamesThePathAndTheRule) {
  const RefusedCase& c = GetParam();
  // This file really exists, so spellings such as "./STORY/prologue" would load if the rule did
  // not stop them.
  Put("STORY/prologue.json", "[]");
  // Lies beside the content root, where "../secret" with ".json" added would lead.
  temp_.Write("secret.json", "[]");
  auto result = resources_.TryLoadJson(c.path);
  EXPECT_FALSE(result);
  // `shown` replaces the path only where it is set, as for the NUL, which the message writes as
  // \x00.
  EXPECT_EQ(result.error,
            fmt::format("resource path '{}' refused: {}", c.shown.empty() ? c.path : c.shown, c.reason));
  EXPECT_TRUE(resources_.ResidentPaths().empty());
}

// The NUL case gives its length because a plain literal would end at the NUL: 14 characters of
// "STORY/prologue", the NUL and 4 of ".txt" make 19. Some paths also fix which rule speaks first:
// "..\secret" is refused for its backslash, and "/etc/passwd" as absolute rather than for an empty
// first segment.
INSTANTIATE_TEST_SUITE_P(
    Rules, ResourcePathRefusal,
    testing::Values(RefusedCase{"Empty", "", "the path is empty"},
                    RefusedCase{"ParentOfRoot", "../secret", "the path has a '..' segment"},
                    RefusedCase{"ParentInside", "STORY/../../secret", "the path has a '..' segment"},
                    RefusedCase{"TrailingParent", "STORY/..", "the path has a '..' segment"},
                    RefusedCase{"Absolute", "/etc/passwd", "the path is absolute"},
                    RefusedCase{"Dot", "./STORY/prologue", "the path has a '.' segment"},
                    RefusedCase{"DotInside", "STORY/./prologue", "the path has a '.' segment"},
                    RefusedCase{"DoubleSlash", "STORY//prologue", "the path has an empty segment"},
                    RefusedCase{"TrailingSlash", "STORY/prologue/", "the path has an empty segment"},
                    RefusedCase{"Backslash", "STORY\\prologue", "the path contains a backslash"},
                    RefusedCase{"BackslashParent", "..\\secret", "the path contains a backslash"},
                    RefusedCase{"Nul", std::string("STORY/prologue\0.txt", 19),
                                "the path contains a NUL character", "STORY/prologue\\x00.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourcesTest, LinksAreJudgedByWhereTheyLead) {
  temp_.Write("outside/secret.png", Png(1, 1));
  Put("IMAGE/real.png", Png(2, 1));
  fs::create_directories(root_ / "LINKS");
  // The two links out of the root differ in kind: here the file itself is a link, while in
  // "OUT/secret" a folder on the way is.
  fs::create_symlink(temp_.Path() / "outside/secret.png", root_ / "IMAGE/leak.png");
  fs::create_directory_symlink(temp_.Path() / "outside", root_ / "OUT");
  // A relative target counts from the folder of the link, so this leads from LINKS up to the root
  // and then to IMAGE/real.png.
  fs::create_symlink("../IMAGE/real.png", root_ / "LINKS/alias.png");
  fs::create_symlink(root_ / "IMAGE/real.png", root_ / "LINKS/absolute.png");

  for (std::string path : {"IMAGE/leak", "OUT/secret"}) {
    auto result = resources_.TryLoadTexture(path);
    EXPECT_FALSE(result) << path;
    // The message names the file as it was sought below the root, not the place the link leads to.
    EXPECT_EQ(result.error, fmt::format("resource path '{}' refused: '{}' resolves outside the content root",
                                        path, (root_ / (path + ".png")).string()));
  }
  // Links that stay inside load, however they are written.
  for (std::string path : {"LINKS/alias", "LINKS/absolute"}) {
    auto alias = resources_.TryLoadTexture(path);
    ASSERT_TRUE(alias) << path << ": " << alias.error;
    // real.png is 2 pixels wide and the picture outside is 1, so the width shows which one was
    // loaded.
    EXPECT_EQ(alias.asset->width, 2);
  }
}

// Files that exist but do not decode: each error names the file and says what is wrong.
enum class Kind { Audio, Texture, Json };

// `path` is what the loader is asked for, without extension; `file` is what is written to disk.
// `reason` need only occur somewhere in the error, as the decoder may add details.
struct UndecodableCase {
  const char* name;
  Kind kind;
  const char* path;
  const char* file;
  Bytes content;
  const char* reason;
};

void PrintTo(const UndecodableCase& c, std::ostream* os) {
  *os << c.name;
}

Bytes Truncated(Bytes b) {
  b.resize(b.size() / 2);
  return b;
}

// The XOR turns over a single bit, so the byte is certain to change whatever it held. `at` must
// lie within `b`; nothing checks it.
Bytes WithFlippedByte(Bytes b, size_t at) {
  b[at] ^= 0x20;
  return b;
}

Bytes Text(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

class UndecodableFile : public ResourcesTest, public testing::WithParamInterface<UndecodableCase> {};

TEST_P(UndecodableFile, IsRefusedNamingTheFile) {
  const UndecodableCase& c = GetParam();
  const fs::path file = Put(c.file, c.content);
  std::string error;
  // Each kind has its own load function, and the error string is all this test needs from their
  // results.
  switch (c.kind) {
    case Kind::Audio:
      error = resources_.TryLoadAudio(c.path).error;
      break;
    case Kind::Texture:
      error = resources_.TryLoadTexture(c.path).error;
      break;
    case Kind::Json:
      error = resources_.TryLoadJson(c.path).error;
      break;
  }
  EXPECT_NE(error.find(fmt::format("'{}'", file.string())), std::string::npos) << error;
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  // A file that fails to decode must leave no entry behind, whatever its kind.
  EXPECT_TRUE(resources_.ResidentPaths().empty());
}

// The byte flipped for the bad CRC follows from the PNG layout: 8 of signature, 4 of length, 4 of
// type and 13 of IHDR data put the CRC at 29. In the malformed JSON the stray word stands on the
// third line, which is the line the error must give. Cases with {} as content write a file of no
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Files, UndecodableFile,
    testing::Values(
        UndecodableCase{"TruncatedPng", Kind::Texture, "IMAGE/a", "IMAGE/a.png", Truncated(Png(40, 40)),
                        "PNG decoding failed: unexpected end of data"},
        // Byte 29 is the first of the IHDR chunk's CRC.
        UndecodableCase{"PngWithBadCrc", Kind::Texture, "IMAGE/a", "IMAGE/a.png",
                        WithFlippedByte(Png(4, 4), 29), "PNG decoding failed: invalid chunk checksum"},
        UndecodableCase{"EmptyPng", Kind::Texture, "IMAGE/a", "IMAGE/a.png", {}, "is empty"},
        UndecodableCase{"WavNamedPng", Kind::Texture, "IMAGE/a", "IMAGE/a.png", Wav(8000),
                        "PNG decoding failed: invalid signature"},
        UndecodableCase{"GarbageWav", Kind::Audio, "SE/ok", "SE/ok.wav",
                        Text("RIFF\x10\0\0\0WAVEjunkjunkjunkjunk"), "audio decoding failed: "},
        UndecodableCase{"EmptyWav", Kind::Audio, "SE/ok", "SE/ok.wav", {}, "is empty"},
        UndecodableCase{"PngNamedOgg", Kind::Audio, "SE/ok", "SE/ok.ogg", Png(2, 2),
                        "audio decoding failed: "},
        UndecodableCase{"WavWithoutSamples", Kind::Audio, "SE/ok", "SE/ok.wav", test::MakeWav(1, 8000, {}),
                        "audio decoding failed: no sample frames"},
        UndecodableCase{"MalformedJson", Kind::Json, "TIMELINE/Sleep", "TIMELINE/Sleep.json",
                        Text("{\n  \"duration\": 2,\n  oops\n}"), "parse error at line 3, column"},
        UndecodableCase{"EmptyJson", Kind::Json, "TIMELINE/Sleep", "TIMELINE/Sleep.json", {}, "is empty"},
        UndecodableCase{"PngNamedJson", Kind::Json, "TIMELINE/Sleep", "TIMELINE/Sleep.json", Png(1, 1),
                        "parse error at line 1, column 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourcesTest, OnlyRegularFilesAreAssets) {
  // A folder that bears the name of a picture file. Making it also creates IMAGE, which mkfifo
  // below needs.
  fs::create_directories(root_ / "IMAGE/title.png");
  // A FIFO nobody writes to must be refused, not waited on.
  ASSERT_EQ(::mkfifo((root_ / "IMAGE/pipe.png").c_str(), 0600), 0);
  for (std::string path : {"IMAGE/title", "IMAGE/pipe"}) {
    auto result = resources_.TryLoadTexture(path);
    EXPECT_EQ(result.error, fmt::format("'{}' is not a regular file", (root_ / (path + ".png")).string()));
  }
}

// A whole plain picture loads with its size and its file, its pixels decoded only when it is
// drawn; the content check's loads (pictures decoded as they load) give the same pixels. A picture
// whose checksums are good but whose compressed pixels are damaged then loads, and fails when drawn;
// decoded as it loads, it is refused at once.
TEST_F(ResourcesTest, PlainPicturesLoadWithoutTheirPixelsUntilDrawn) {
  const Bytes png = Png(5, 3);
  Put("IMAGE/plain.png", png);
  Bytes damaged = png;
  // The first IDAT chunk follows the signature (8) and IHDR (25): its data starts 8 bytes in.
  const size_t idat = 8 + 25;
  // Confirms the offsets before the bytes are patched: a chunk is 4 bytes of length, 4 of type,
  // the data and a 4-byte CRC, so the type stands at 37 to 40.
  ASSERT_EQ(std::string(damaged.begin() + idat + 4, damaged.begin() + idat + 8), "IDAT");
  // PNG lengths are big-endian: bytes 0, 0, 1, 44 would mean 256 + 44 = 300.
  const size_t length = (size_t{damaged[idat]} << 24) | (damaged[idat + 1] << 16) | (damaged[idat + 2] << 8) | damaged[idat + 3];
  // Inverts one byte in the middle of the compressed data.
  damaged[idat + 8 + length / 2] ^= 0xff;
  // A chunk's CRC covers its type and data but not its length field, hence the start at idat + 4
  // and the 4 extra bytes.
  const std::uint32_t crc = libdeflate_crc32(0, damaged.data() + idat + 4, length + 4);
  // Writes the new CRC behind the data, highest byte first, with shifts of 24, 16, 8 and 0.
  // Without it the damage would already show as a bad checksum.
  for (int i = 0; i < 4; ++i) damaged[idat + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
  Put("IMAGE/damaged.png", damaged);

  auto later = resources_.TryLoadTexture("IMAGE/plain");
  ASSERT_TRUE(later) << later.error;
  EXPECT_EQ(later.asset->width, 5);
  EXPECT_EQ(later.asset->height, 3);
  // The pixels are still missing; the texture carries the encoded file in `png` instead.
  EXPECT_TRUE(later.asset->rgba.empty());
  ASSERT_TRUE(later.asset->png);
  const auto pixels = engine::DecodePng(*later.asset->png);
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(resources_.TryLoadTexture("IMAGE/damaged")) << "its chunks are whole";

  // A second loader is needed, as resources_ already holds "IMAGE/plain" without its pixels and
  // would hand that back.
  engine::Resources checked(root_);
  checked.SetDecodePicturesOnUse(false);
  auto now = checked.TryLoadTexture("IMAGE/plain");
  ASSERT_TRUE(now) << now.error;
  EXPECT_EQ(now.asset->png, nullptr);
  // Compared with the pixels from the deferred load, and next with those decoded straight from the
  // bytes written.
  EXPECT_EQ(now.asset->rgba, pixels->rgba);
  EXPECT_EQ(now.asset->rgba, engine::DecodePng(png)->rgba);
  auto refused = checked.TryLoadTexture("IMAGE/damaged");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("IMAGE/damaged.png"), std::string::npos) << refused.error;
}

}  // namespace
