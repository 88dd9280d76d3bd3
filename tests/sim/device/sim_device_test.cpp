/*
 * Checks the simulated device through the service interfaces that the app itself uses, then reads
 * back what was kept. The tests call through Services(), and Calls() holds a log of those calls
 * with their kind, frame, arguments and result, while the application and share sheet keep records
 * of their own. Answers about identity come from a profile, which a test may change before it
 * builds the device from it. The last tests cover making a device current for a scope and refusing
 * a data folder that cannot be used.
 */
#include "sim/device/sim_device.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>

#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::RuntimePlatform;
using sim::DeviceCallKind;

class SimDeviceTest : public testing_support::EngineTest {
 protected:
  SimDeviceTest() : profile(sim::DeviceProfile::For(RuntimePlatform::Ios, dir.Path() / "data")) {
    profile.deviceModel = "iPhone (Model A/B) 12 Pro";
    profile.operatingSystem = "iOS 17.1.2";
    profile.appVersion = "1.0.3";
  }

  // Must stay declared before the profile: members are built in this order, and the profile's
  // initializer already uses the folder's path.
  testing_support::TempDir dir;
  sim::DeviceProfile profile;
};

TEST_F(SimDeviceTest, OpenedUrlsAreRecordedExactly) {
  sim::SimDevice phone(profile);
  // What a prepared support mail looks like: percent-encoded UTF-8, reserved characters, a
  // literal space and a raw non-ASCII character that a careless copy would mangle.
  const std::string mail =
      "mailto:support@example.com?subject=%E3%80%90%E3%83%B4%E3%82%A7%E3%83%AB%E3%82%AD%E3%83%B3AR%E3%80%91"
      "&body=%E7%AB%AF%E6%9C%AB%E6%83%85%E5%A0%B1:iPhone%20(Model%20A%2FB)%0AOS:iOS 17.1.2%0A#fragment+ü";
  // Moves the frame count off zero, so the 7 expected in the log cannot be a default value.
  Frames(7);
  phone.Services().application->OpenUrl(mail);
  phone.Services().application->OpenUrl("https://example.com/a?b=c");

  // Compared whole, so decoding %2F, encoding the literal space or changing the raw ü would fail
  // the test.
  EXPECT_EQ(phone.Application().OpenedUrls(), (std::vector<std::string>{mail, "https://example.com/a?b=c"}));
  const auto calls = phone.Calls().Of(DeviceCallKind::OpenUrl);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arguments, std::vector<std::string>{mail});
  EXPECT_EQ(calls[0].frame, 7);
  EXPECT_EQ(calls[0].result, "opened");
}

TEST_F(SimDeviceTest, IdentityComesFromTheProfileAndEveryReadIsRecorded) {
  // Joining an empty name adds a separator to the end of the path, which the data path expected
  // below does not have.
  profile.dataFolder = dir.Path() / "data" / "";  // a trailing slash is not part of the path given out
  sim::SimDevice phone(profile);
  engine::Device& d = phone.Services();
  EXPECT_EQ(d.application->Platform(), RuntimePlatform::Ios);
  EXPECT_EQ(d.application->Version(), "1.0.3");
  EXPECT_EQ(d.application->PersistentDataPath(), (dir.Path() / "data").string());
  EXPECT_EQ(d.systemInfo->DeviceModel(), "iPhone (Model A/B) 12 Pro");
  EXPECT_EQ(d.systemInfo->OperatingSystem(), "iOS 17.1.2");
  EXPECT_EQ(d.systemInfo->GraphicsApi(), "Metal");

  // The log is flattened to "name=result" lines and compared as one list, so a missing, extra or
  // reordered entry fails as well as a wrong value. The order is that of the six reads above.
  std::vector<std::string> log;
  for (const auto& c : phone.Calls().Calls())
    log.push_back(std::string(sim::DeviceCallName(c.kind)) + "=" + c.result);
  EXPECT_EQ(log,
            (std::vector<std::string>{
                "app.platform=iOS", "app.version=1.0.3", "app.data_path=" + (dir.Path() / "data").string(),
                "system.model=iPhone (Model A/B) 12 Pro", "system.os=iOS 17.1.2", "system.graphics=Metal"}));
}

TEST_F(SimDeviceTest, QuitIsAFlagForWhoeverRunsTheLoop) {
  sim::SimDevice phone(profile);
  engine::Application& app = *phone.Services().application;
  EXPECT_FALSE(app.QuitRequested());
  app.Quit();
  // A repeated request is harmless: the flag stays set, and the log tells the second call apart by
  // its result.
  app.Quit();
  EXPECT_TRUE(app.QuitRequested());
  const auto calls = phone.Calls().Calls();
  ASSERT_EQ(calls.size(), 2u) << "reading the flag is not recorded";
  EXPECT_EQ(calls[0].result, "requested");
  EXPECT_EQ(calls[1].result, "already requested");
}

TEST_F(SimDeviceTest, TheShareSheetKeepsWhatItWasGivenAndWhichFileThatWas) {
  sim::SimDevice phone(profile);
  const fs::path photo = dir.Path() / "data" / "image.png";
  // The same path is shared three times while the file behind it changes, so the size and hash
  // have to be taken at the moment of sharing.
  auto share = [&] { phone.Services().shareSheet->Share({"#ヴェルキンに急接近AR", "", photo.string()}); };
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the share reads it.
  std::ofstream(photo, std::ios::binary) << "first photo";
  share();
  std::ofstream(photo, std::ios::binary) << "second photo!";
  share();
  fs::remove(photo);
  share();

  const auto& shared = phone.ShareSheet().Shared();
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_EQ(shared[0].content.text, "#ヴェルキンに急接近AR");
  EXPECT_EQ(shared[0].content.url, "");
  EXPECT_EQ(shared[0].content.filePath, photo.string());
  EXPECT_TRUE(shared[0].fileFound);
  // "first photo" is 11 bytes and "second photo!" is 13. By now the file is gone, so these figures
  // can come only from the record.
  EXPECT_EQ(shared[0].fileSize, 11u);
  EXPECT_EQ(shared[1].fileSize, 13u);
  EXPECT_NE(shared[0].fileHash, shared[1].fileHash);
  EXPECT_FALSE(shared[2].fileFound);

  std::uintmax_t size = 0;
  std::uint64_t hash = 0;
  // Writing the second photo's bytes again must give the recorded hash, which shows that it
  // depends on the content and not on when the file was written.
  std::ofstream(photo, std::ios::binary) << "second photo!";
  ASSERT_TRUE(sim::HashFile(photo.string(), &size, &hash));
  EXPECT_EQ(hash, shared[1].fileHash);

  const auto calls = phone.Calls().Of(DeviceCallKind::Share);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"#ヴェルキンに急接近AR", "", photo.string()}));
  EXPECT_EQ(calls[0].result, fmt::format("file of 11 bytes, hash {:016x}", shared[0].fileHash));
  EXPECT_EQ(calls[2].result, "file not found");
}

TEST_F(SimDeviceTest, InstallationLastsItsScopeAndPutsBackTheOneBefore) {
  sim::SimDevice a(profile);
  sim::SimDevice b(profile);
  // Building a device does not make it current; that takes a DeviceInstallation. With none in
  // place, Current gives null where Require throws.
  EXPECT_EQ(engine::Device::Current(), nullptr);
  EXPECT_THROW(engine::Device::Require(), std::logic_error);
  {
    engine::DeviceInstallation outer(a.Services());
    EXPECT_EQ(engine::Device::Current(), &a.Services());
    {
      // The inner installation ends at the closing brace and must bring back a, not leave the
      // current device empty.
      engine::DeviceInstallation inner(b.Services());
      EXPECT_EQ(&engine::Device::Require(), &b.Services());
    }
    EXPECT_EQ(engine::Device::Current(), &a.Services());
  }
  EXPECT_EQ(engine::Device::Current(), nullptr);

  // A copy, so clearing its gallery leaves a's own services complete. A device lacking a service
  // is refused on installation, and the refusal must leave nothing installed.
  engine::Device partial = a.Services();
  partial.gallery = nullptr;
  EXPECT_THROW(engine::DeviceInstallation refused(partial), std::invalid_argument);
  EXPECT_EQ(engine::Device::Current(), nullptr);
}

TEST_F(SimDeviceTest, ADataFolderIsRequiredAndMadeWhenMissing) {
  // Neither a nor b exists yet, so the constructor has to create both levels.
  profile.dataFolder = dir.Path() / "a" / "b";
  sim::SimDevice made(profile);
  EXPECT_TRUE(fs::is_directory(dir.Path() / "a" / "b"));

  profile.dataFolder.clear();
  EXPECT_THROW(sim::SimDevice none(profile), std::runtime_error);

  dir.Write("file", "in the way");
  profile.dataFolder = dir.Path() / "file";
  // A try block rather than EXPECT_THROW, because the message must also name the folder. The line
  // after the constructor is reached only if no exception came.
  try {
    sim::SimDevice blocked(profile);
    ADD_FAILURE() << "a file where the folder should be was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(
        std::string(e.what()).find("cannot create the data folder '" + (dir.Path() / "file").string() + "'"),
        std::string::npos)
        << e.what();
  }
}

}  // namespace
