/*
 * Saves pictures into a simulated photo gallery kept in an ordinary folder and checks the names,
 * bytes and errors that result. The fixture holds a profile and builds the device from it on first
 * use, so a test first lays out old photos or changes the profile and then saves. A save goes
 * through SaveImage with an album and a name pattern, and its outcome is seen in the completion,
 * the list of saved paths and the device's call log. Numbering is worked out from the files in the
 * album, which is why it carries on when the device is built again.
 */
#include "sim/device/sim_gallery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "platform/render/png_reader.h"
#include "platform/render/texture.h"
#include "sim/device/gallery_names.h"
#include "sim/device/sim_device.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;
using sim::Consent;
using sim::DeviceCallKind;

constexpr const char* kAlbum = "VelkinElvarnAR";
constexpr const char* kPattern = "VelkinElvarnAR_{0}";

// Red carries the shade, which tells one picture from another; green and blue follow x and y, so
// swapped or shifted pixels would show. At 5 by 3 both reach 160 at most (4 * 40 and 2 * 80),
// which fits in a byte.
engine::Texture Picture(std::uint8_t shade) {
  engine::Texture t(5, 3);
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      std::uint8_t* p = t.Pixel(x, y);
      p[0] = shade, p[1] = static_cast<std::uint8_t>(x * 40), p[2] = static_cast<std::uint8_t>(y * 80),
      p[3] = 255;
    }
  return t;
}

// Reads raw bytes, with no newline translation. A file that cannot be opened gives an empty
// string, which fails any comparison with real content.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SimGalleryTest : public testing_support::EngineTest {
 protected:
  SimGalleryTest() : profile(sim::DeviceProfile::For(RuntimePlatform::Android, dir.Path() / "data")) {}

  // Built on first use: changes to the profile must come before the first call here or in Save.
  // After device.reset() the next call builds a fresh device over the same folder.
  sim::SimDevice& Device() {
    if (!device) device.emplace(profile);
    return *device;
  }
  // Saves and returns the completion's error ("" on success); fails the test if there was none.
  std::optional<std::string> Save(const engine::Texture& t, const std::string& album = kAlbum,
                                  const std::string& pattern = kPattern) {
    // Needed besides the error, because a completion that never came would leave the error as
    // nullopt, the very value the tests take for success.
    bool called = false;
    std::optional<std::string> error;
    // Capturing locals by reference relies on the completion running before SaveImage returns,
    // which the check after it confirms.
    Device().Gallery().SaveImage(t, album, pattern, [&](std::optional<std::string> e) {
      called = true;
      error = std::move(e);
    });
    EXPECT_TRUE(called) << "the completion comes during the call";
    return error;
  }
  fs::path Album() const { return dir.Path() / "data" / "Gallery" / kAlbum; }
  void Put(const std::string& name, const std::string& text) const {
    dir.Write("data/Gallery/" + std::string(kAlbum) + "/" + name, text);
  }

  // Declared before the profile, whose initializer takes this folder's path.
  testing_support::TempDir dir;
  sim::DeviceProfile profile;
  std::optional<sim::SimDevice> device;
};

TEST_F(SimGalleryTest, NumbersGoOnAfterExistingPhotosAndNeverReplaceOne) {
  Put("VelkinElvarnAR_1.png", "old 1");
  Put("VelkinElvarnAR_3.png", "old 3");
  // Not ours: a padded number, a suffix, another pattern, another format.
  Put("VelkinElvarnAR_007.png", "padded");
  // Were one of these files counted, the next number would give it away: 8 after 007, 10 after 9b,
  // 13 after Other_12 and 21 after the jpg. The expected 4 follows the highest real number, 3, and
  // leaves the gap at 2 unfilled.
  Put("VelkinElvarnAR_9b.png", "suffix");
  Put("Other_12.png", "other");
  Put("VelkinElvarnAR_20.jpg", "jpeg");

  EXPECT_EQ(Save(Picture(10)), std::nullopt);
  ASSERT_EQ(Device().Gallery().Saved().size(), 1u);
  EXPECT_EQ(Device().Gallery().Saved()[0], Album() / "VelkinElvarnAR_4.png");
  EXPECT_EQ(Read(Album() / "VelkinElvarnAR_1.png"), "old 1");
  EXPECT_EQ(Read(Album() / "VelkinElvarnAR_3.png"), "old 3");
  EXPECT_EQ(Read(Album() / "VelkinElvarnAR_007.png"), "padded");
}

TEST_F(SimGalleryTest, ManySavesInARowEachGetTheirOwnFile) {
  // Enough saves to pass from one digit to two, where picking the highest name by text order would
  // go wrong: "_9" sorts after "_10".
  constexpr int kSaves = 25;
  for (int i = 0; i < kSaves; ++i) ASSERT_EQ(Save(Picture(static_cast<std::uint8_t>(i))), std::nullopt);

  const auto& saved = Device().Gallery().Saved();
  ASSERT_EQ(saved.size(), static_cast<size_t>(kSaves));
  std::set<fs::path> distinct(saved.begin(), saved.end());
  EXPECT_EQ(distinct.size(), saved.size());
  for (int i = 0; i < kSaves; ++i) {
    EXPECT_EQ(saved[i].filename(), "VelkinElvarnAR_" + std::to_string(i + 1) + ".png");
    // Each file holds the picture saved under it, not a later one.
    const std::string bytes = Read(saved[i]);
    // PNG is lossless, so the decoded pixels must equal the source picture exactly. The view
    // points into bytes, which has to outlive the call.
    auto decoded = engine::DecodePng({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(decoded) << saved[i];
    EXPECT_EQ(decoded->rgba, Picture(static_cast<std::uint8_t>(i)).rgba) << saved[i];
  }
  // Counts everything in the album folder, so a leftover under any name would raise the number
  // above 25.
  EXPECT_EQ(std::distance(fs::directory_iterator(Album()), {}), kSaves) << "no temporary files left";
}

TEST_F(SimGalleryTest, NumbersRunOnAcrossRunsAndNeverGoBackIntoAGap) {
  ASSERT_EQ(Save(Picture(1)), std::nullopt);
  ASSERT_EQ(Save(Picture(2)), std::nullopt);
  // Drops whatever the device held in memory, so the next save has to find its number from the
  // folder.
  device.reset();  // the app ends
  // Leaves just number 2 in the album. Counting the files would give 2 again and filling the gap
  // would give 1; going on from the highest gives 3.
  fs::remove(Album() / "VelkinElvarnAR_1.png");
  ASSERT_EQ(Save(Picture(3)), std::nullopt);
  EXPECT_EQ(Device().Gallery().Saved().back().filename(), "VelkinElvarnAR_3.png");
}

TEST_F(SimGalleryTest, SavesAreRecordedWithTheirFrame) {
  Frames(4);
  ASSERT_EQ(Save(Picture(1)), std::nullopt);
  // Takes effect on the live device, unlike a change to the profile, which would come too late
  // here.
  Device().Gallery().SetWritable(false);
  Frames(1);
  EXPECT_EQ(Save(Picture(2)), "the gallery cannot be written (storage full)");

  const auto calls = Device().Calls().Of(DeviceCallKind::GallerySave);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].frame, 4);
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{kAlbum, kPattern}));
  EXPECT_EQ(calls[0].result, "saved VelkinElvarnAR/VelkinElvarnAR_1.png");
  // The refused save is logged too, one frame later, with the completion's error after "failed: ".
  EXPECT_EQ(calls[1].frame, 5);
  EXPECT_EQ(calls[1].result, "failed: the gallery cannot be written (storage full)");
}

struct RefusedSave {
  const char* name;
  // Changes the profile before the device exists; null when the refusal comes from the arguments
  // alone.
  std::function<void(sim::DeviceProfile&)> setUp;
  std::string album;
  std::string pattern;
  engine::Texture picture;
  std::string error;
};
// GoogleTest finds this by argument type and prints the case's name; without it a failure would
// dump the bytes of the struct.
void PrintTo(const RefusedSave& c, std::ostream* os) {
  *os << c.name;
}

// The fixture already derives from ::testing::Test through its base, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class SimGalleryRefusal : public SimGalleryTest, public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(SimGalleryRefusal, FailsWithTheReasonAndWritesNothing) {
  const RefusedSave& c = GetParam();
  // Has to run before Save, which builds the device from the profile.
  if (c.setUp) c.setUp(profile);
  EXPECT_EQ(Save(c.picture, c.album, c.pattern), c.error);
  EXPECT_TRUE(Device().Gallery().Saved().empty());
  // Not even an empty album folder may be left behind by a refusal.
  EXPECT_FALSE(fs::exists(dir.Path() / "data" / "Gallery" / kAlbum));
  // "../../evil" taken from data/Gallery would land exactly here, in the temporary folder's root.
  EXPECT_FALSE(fs::exists(dir.Path() / "evil")) << "nothing outside the gallery";
  EXPECT_EQ(Device().Calls().Of(DeviceCallKind::GallerySave).at(0).result, "failed: " + c.error);
}

// A 4 by 4 picture needs 64 bytes at four per pixel; cutting the buffer to 7 makes the size
// disagree with the data.
engine::Texture Malformed() {
  engine::Texture t(4, 4);
  t.rgba.resize(7);
  return t;
}

// The messages quote the refused name and give one reason. A newline is shown as \x0a, so the
// error stays on one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimGalleryRefusal,
    ::testing::Values(
        RefusedSave{"NoPermission", [](sim::DeviceProfile& p) { p.photos = Consent::RefusesWhenAsked; },
                    kAlbum, kPattern, Picture(1), "no permission to add photos"},
        RefusedSave{"NotWritable", [](sim::DeviceProfile& p) { p.galleryWritable = false; }, kAlbum, kPattern,
                    Picture(1), "the gallery cannot be written (storage full)"},
        RefusedSave{"AlbumLeavingTheGallery", nullptr, "../../evil", kPattern, Picture(1),
                    "album name '../../evil' refused: it contains a slash"},
        RefusedSave{"AlbumDotDot", nullptr, "..", kPattern, Picture(1),
                    "album name '..' refused: it names a folder itself"},
        RefusedSave{"EmptyAlbum", nullptr, "", kPattern, Picture(1), "album name '' refused: it is empty"},
        RefusedSave{"PatternWithAFolder", nullptr, kAlbum, "../evil_{0}", Picture(1),
                    "file name pattern '../evil_{0}' refused: it contains a slash"},
        RefusedSave{"PatternWithANewline", nullptr, kAlbum, "a\n{0}", Picture(1),
                    "file name pattern 'a\\x0a{0}' refused: it contains a control character"},
        RefusedSave{"MalformedPicture", nullptr, kAlbum, kPattern, Malformed(),
                    "the picture cannot be encoded (4 x 4, 7 bytes)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PatternCase {
  const char* name;
  const char* pattern;
  const char* filled;
};
void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << c.name;
}

class GalleryPattern : public ::testing::TestWithParam<PatternCase> {};

// The number is fixed at 12. Where a pattern has no {0}, an underscore and the number are added at
// the end: "Photo" gives "Photo_12", and since {1} is no placeholder, "Photo{1}" gives
// "Photo{1}_12".
TEST_P(GalleryPattern, PlaceholderBecomesTheNumber) {
  EXPECT_EQ(sim::FillFileNamePattern(GetParam().pattern, 12), GetParam().filled);
}

INSTANTIATE_TEST_SUITE_P(Cases, GalleryPattern,
                         ::testing::Values(PatternCase{"Suffix", "VelkinElvarnAR_{0}", "VelkinElvarnAR_12"},
                                           PatternCase{"Alone", "{0}", "12"},
                                           PatternCase{"Twice", "a{0}b{0}", "a12b12"},
                                           PatternCase{"Missing", "Photo", "Photo_12"},
                                           PatternCase{"OtherIndex", "Photo{1}", "Photo{1}_12"},
                                           PatternCase{"Unicode", "写真{0}", "写真12"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The second save must recognise Photo_1.png as its own although the pattern shows no place for a
// number; otherwise it would pick 1 again.
TEST_F(SimGalleryTest, APatternWithoutPlaceholderStillNumbers) {
  ASSERT_EQ(Save(Picture(1), kAlbum, "Photo"), std::nullopt);
  ASSERT_EQ(Save(Picture(2), kAlbum, "Photo"), std::nullopt);
  EXPECT_TRUE(fs::exists(Album() / "Photo_1.png"));
  EXPECT_TRUE(fs::exists(Album() / "Photo_2.png"));
}

}  // namespace
