/*
 * Checks that encoded textures decode to the same pixels, and that a failed save leaves the folder
 * as it was. Round trips go from NoiseTexture through EncodePng to DecodePng. The file tests use
 * WritePngFile in a temporary folder, then read the file back and count the folder's entries to
 * catch leftovers. The failure cases change process-wide state (effective user, file size limit,
 * signal handler) and put it back before checking, so they must not run alongside other threads
 * that write files.
 */
#include "platform/render/png_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "platform/render/png_reader.h"
#include "platform/render/texture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Pixels that no filter predicts well, so every row and channel matters.
engine::Texture NoiseTexture(int w, int h, bool opaque, std::uint32_t seed = 1) {
  engine::Texture t(w, h);
  // The xorshift below never leaves a state of 0, which would give an all-black picture; seeds 1
  // and 2, the ones used here, both start from a non-zero state.
  std::uint32_t s = seed * 2654435761u + 12345;
  for (auto& byte : t.rgba) {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    byte = static_cast<std::uint8_t>(s >> 7);
  }
  for (size_t i = 3; i < t.rgba.size(); i += 4) {
    if (opaque) t.rgba[i] = 255;
  }
  // A 1x1 picture has only this one alpha byte, and noise could make it 255, which would turn the
  // picture opaque and change the colour type the test expects. The texture must have at least one
  // pixel.
  if (!opaque) t.rgba[3] = 17;  // at least one translucent pixel, whatever the noise gave
  return t;
}

struct RoundTripCase {
  const char* name;
  int width, height;
  bool opaque;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

class PngWriterRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PngWriterRoundTrip, DecodesToTheSamePixels) {
  const RoundTripCase& c = GetParam();
  engine::Texture texture = NoiseTexture(c.width, c.height, c.opaque);
  std::vector<std::uint8_t> png = engine::EncodePng(texture);
  // The signature takes 8 bytes and IHDR 4 + 4 + 13 + 4 = 25, together 33. Stopping here on a
  // short result keeps the read of png[25] in range; that byte follows 8 + 8 bytes of signature
  // and chunk header, two 4-byte sizes and the bit depth.
  ASSERT_GT(png.size(), 33u);
  // Colour type in IHDR: opaque pictures are stored as RGB, others keep their alpha.
  EXPECT_EQ(png[25], c.opaque ? 2 : 6);

  std::string error;
  auto decoded = engine::DecodePng(png, &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_EQ(decoded->width, c.width);
  EXPECT_EQ(decoded->height, c.height);
  EXPECT_TRUE(decoded->rgba == texture.rgba);
}

INSTANTIATE_TEST_SUITE_P(OddSizes, PngWriterRoundTrip,
                         testing::Values(RoundTripCase{"OnePixel", 1, 1, true},
                                         RoundTripCase{"OnePixelTranslucent", 1, 1, false},
                                         RoundTripCase{"ThreeByFive", 3, 5, true},
                                         RoundTripCase{"ThreeByFiveTranslucent", 3, 5, false},
                                         RoundTripCase{"PrimeWidth", 257, 3, true},
                                         RoundTripCase{"OneColumn", 1, 300, false},
                                         RoundTripCase{"OneRow", 1001, 1, true},
                                         // More than one 64 KiB deflate block and a 4 KiB page.
                                         RoundTripCase{"Large", 641, 479, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngWriter, RefusesATextureThatIsNotWhole) {
  engine::Texture empty;
  engine::Texture shortBuffer(4, 4);
  // A 4x4 picture needs 64 bytes, so this one is a single byte short.
  shortBuffer.rgba.resize(63);
  engine::Texture tooWide(16385, 1);
  for (const engine::Texture* t : {&empty, &shortBuffer, &tooWide}) {
    EXPECT_TRUE(engine::EncodePng(*t).empty()) << t->width << "x" << t->height;
  }

  test::TempFolder folder;
  const fs::path file = folder.Path() / "photo.png";
  std::string error;
  EXPECT_FALSE(engine::WritePngFile(shortBuffer, file, &error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(file));
}

TEST(PngWriter, WriteReplacesThePreviousFile) {
  test::TempFolder folder;
  const fs::path file = folder.Path() / "photo.png";
  std::string error;
  ASSERT_TRUE(engine::WritePngFile(NoiseTexture(5, 5, true, 1), file, &error)) << error;
  // Size, alpha and seed all differ from the first picture, so a leftover of the old file could
  // not pass for the new one.
  const engine::Texture second = NoiseTexture(7, 3, false, 2);
  ASSERT_TRUE(engine::WritePngFile(second, file, &error)) << error;

  auto decoded = engine::DecodePng(test::ReadFile(file), &error);
  ASSERT_TRUE(decoded) << error;
  EXPECT_TRUE(decoded->rgba == second.rgba);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

// Ways a write can fail after a previous photo was saved. Each must leave that photo as it was
// and no temporary file behind.
enum class Failure { FolderNotWritable, FileSizeLimit };

// The names also become test name suffixes, so they must be unique and alphanumeric. A new
// enumerator needs its own branch here and in the test, where everything but FolderNotWritable is
// handled as the size limit.
const char* FailureName(Failure f) {
  return f == Failure::FolderNotWritable ? "FolderNotWritable" : "FileSizeLimit";
}
void PrintTo(Failure f, std::ostream* os) {
  *os << FailureName(f);
}

class PngWriterFailure : public testing::TestWithParam<Failure> {};

TEST_P(PngWriterFailure, LeavesThePreviousFileIntact) {
  test::TempFolder temp;
  const fs::path folder = temp.Path() / "photos";
  fs::create_directories(folder);
  const fs::path file = folder / "image.png";
  std::string error;
  ASSERT_TRUE(engine::WritePngFile(NoiseTexture(8, 8, true, 1), file, &error)) << error;
  const std::vector<std::uint8_t> previous = test::ReadFile(file);

  // 64 x 64 noise compresses to about 12 KiB, well past the size limit below.
  const engine::Texture next = NoiseTexture(64, 64, true, 2);
  bool written = true;
  if (GetParam() == Failure::FolderNotWritable) {
    fs::permissions(temp.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // Without write permission on the folder, no entry in it can be created, renamed or removed.
    // The old file keeps its own permissions, so for its owner this blocks a save only if the
    // writer needs a new entry instead of overwriting in place.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    // Permission bits do not bind root: write as nobody (the saved user id lets us come back).
    const bool root = ::geteuid() == 0;
    if (root) {
      ASSERT_EQ(::seteuid(65534), 0);
    }
    written = engine::WritePngFile(next, file, &error);
    if (root) {
      // Root has to be back before the permissions are restored and the file is read again, since
      // both belong to root in this case.
      ASSERT_EQ(::seteuid(0), 0);
    }
    // Deleting the folder's contents later needs write permission again.
    fs::permissions(folder, fs::perms::owner_all);
  } else {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the writer can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops; the hard limit stays as it was, so the saved value can be set
    // again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    written = engine::WritePngFile(next, file, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The handler comes back after the limit is lifted, so no write in between can meet both the
    // small limit and the deadly default action.
    std::signal(SIGXFSZ, oldHandler);
  }

  EXPECT_FALSE(written);
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_EQ(test::ReadFile(file), previous);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Failures, PngWriterFailure,
                         testing::Values(Failure::FolderNotWritable, Failure::FileSizeLimit),
                         [](const auto& info) { return std::string(FailureName(info.param)); });

}  // namespace
