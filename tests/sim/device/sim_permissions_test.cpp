// The simulated user's answers, through every service that asks: Android permissions, iOS
// authorisation and the gallery, which share one table.
#include <gtest/gtest.h>

#include <optional>

#include "sim/device/sim_device.h"
#include "support/temp_dir.h"

namespace {

using engine::GalleryPermission;
using engine::PhotoAuthorization;
using engine::RuntimePlatform;
using sim::Consent;
using sim::DeviceCallKind;

// Edits the stances in a device profile, builds a simulated device from it, asks through the
// services and checks both the answers and the strings that the device's call log keeps for them.
// Device has to run first, because the Ask helpers and Results read through the optional it fills.
// A request can move a stance on, so the order of the asks in a test decides what later answers
// and log entries say.
class SimPermissionsTest : public ::testing::Test {
 protected:
  // The edit runs before the device is built, so the stances hold from its first call. A second
  // call in one test destroys the earlier device: the call log starts empty again, and references
  // to the old services must not be used.
  sim::SimDevice& Device(RuntimePlatform platform, std::function<void(sim::DeviceProfile&)> edit = {}) {
    auto profile = sim::DeviceProfile::For(platform, dir.Path());
    if (edit) edit(profile);
    device.emplace(profile);
    return *device;
  }
  // The callback writes to a local variable, so the service has to answer before RequestPermission
  // returns. The expectation does not stop the helper; the fallback keeps an unanswered request
  // from reading an empty optional.
  GalleryPermission AskGallery() {
    std::optional<GalleryPermission> answer;
    device->Services().gallery->RequestPermission([&](GalleryPermission p) { answer = p; });
    EXPECT_TRUE(answer) << "answered during the call";
    return answer.value_or(GalleryPermission::Denied);
  }
  PhotoAuthorization AskPhotos() {
    std::optional<PhotoAuthorization> answer;
    device->Services().iosAuthorization->RequestPhotoLibrary([&](PhotoAuthorization p) { answer = p; });
    EXPECT_TRUE(answer) << "answered during the call";
    // No test here expects Restricted, so a missing answer fails the caller's comparison as well.
    return answer.value_or(PhotoAuthorization::Restricted);
  }
  // Keeps repeats and the log's order, because the tests compare whole lists: asking twice must
  // give two entries.
  std::vector<std::string> Results(DeviceCallKind kind) const {
    std::vector<std::string> out;
    for (const auto& c : device->Calls().Of(kind)) out.push_back(c.result);
    return out;
  }

  // Declared before the device so that it is destroyed after it; the device's profile is built on
  // this path.
  testing_support::TempDir dir;
  std::optional<sim::SimDevice> device;
};

// One row per stance, asked twice: what each request answers and how it is recorded.
struct StanceCase {
  // Also becomes the end of the test's name, so it must be unique and free of spaces and
  // punctuation.
  const char* name;
  Consent consent;
  // Equal answers can have different records: GrantsWhenAsked gives Granted twice but logs
  // "granted (asked)" and then "granted".
  GalleryPermission first, second;
  const char* firstResult;
  const char* secondResult;
  bool heldAfter;
};
// GoogleTest finds this overload through the argument's type and prints the row's name in place of
// the struct's bytes.
void PrintTo(const StanceCase& c, std::ostream* os) {
  *os << c.name;
}

class SimPermissionStance : public SimPermissionsTest, public ::testing::WithParamInterface<StanceCase> {};

TEST_P(SimPermissionStance, GalleryRequestsAnswerAndAreRecorded) {
  const StanceCase& c = GetParam();
  Device(RuntimePlatform::Android, [&](sim::DeviceProfile& p) { p.photos = c.consent; });
  EXPECT_EQ(AskGallery(), c.first);
  EXPECT_EQ(AskGallery(), c.second);
  EXPECT_EQ(Results(DeviceCallKind::GalleryPermission),
            (std::vector<std::string>{c.firstResult, c.secondResult}));
  // The Android gallery writes through the storage permission: one entry answers both.
  EXPECT_EQ(device->Services().androidPermissions->HasPermission(sim::kAndroidWriteStorage), c.heldAfter);
}

// The second record shows whether the first answer settled the stance. A refusal does: "refused
// (asked)" is followed by plain "refused". A dismissal does not, so the user is asked again and
// both records read "dismissed (asked)".
INSTANTIATE_TEST_SUITE_P(
    Cases, SimPermissionStance,
    ::testing::Values(StanceCase{"Granted", Consent::Granted, GalleryPermission::Granted,
                                 GalleryPermission::Granted, "granted", "granted", true},
                      StanceCase{"GrantsWhenAsked", Consent::GrantsWhenAsked, GalleryPermission::Granted,
                                 GalleryPermission::Granted, "granted (asked)", "granted", true},
                      StanceCase{"RefusesWhenAsked", Consent::RefusesWhenAsked, GalleryPermission::Denied,
                                 GalleryPermission::Denied, "refused (asked)", "refused", false},
                      StanceCase{"DismissesWhenAsked", Consent::DismissesWhenAsked,
                                 GalleryPermission::ShouldAsk, GalleryPermission::ShouldAsk,
                                 "dismissed (asked)", "dismissed (asked)", false},
                      StanceCase{"Denied", Consent::Denied, GalleryPermission::Denied,
                                 GalleryPermission::Denied, "refused", "refused", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimPermissionsTest, AndroidRequestsMoveTheStanceOnAndRefusalsAreRecorded) {
  // The reference points into the device that the fixture holds, so it stays good until Device is
  // called again.
  auto& perms = *Device(RuntimePlatform::Android,
                        [](sim::DeviceProfile& p) {
                          p.camera = Consent::RefusesWhenAsked;
                          p.photos = Consent::GrantsWhenAsked;
                          p.otherAndroidPermissions["android.permission.RECORD_AUDIO"] = Consent::Denied;
                        })
                     .Services()
                     .androidPermissions;
  // GrantsWhenAsked is not yet a held permission, so both checks are false before the requests.
  // They are logged too and become the first two entries of the HasPermission list below.
  EXPECT_FALSE(perms.HasPermission(sim::kAndroidCamera));
  EXPECT_FALSE(perms.HasPermission(sim::kAndroidWriteStorage));
  perms.RequestPermission(sim::kAndroidCamera);
  perms.RequestPermission(sim::kAndroidWriteStorage);
  perms.RequestPermission("android.permission.RECORD_AUDIO");
  perms.RequestPermission("android.permission.VIBRATE");  // not in the profile: granted when asked
  EXPECT_FALSE(perms.HasPermission(sim::kAndroidCamera));
  EXPECT_TRUE(perms.HasPermission(sim::kAndroidWriteStorage));
  EXPECT_FALSE(perms.HasPermission("android.permission.RECORD_AUDIO"));
  EXPECT_TRUE(perms.HasPermission("android.permission.VIBRATE"));

  const auto requests = device->Calls().Of(DeviceCallKind::RequestPermission);
  // Stops the test here on a wrong count, since the lines below index the list. The indexes follow
  // the order of the four requests above.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].arguments, std::vector<std::string>{sim::kAndroidCamera});
  EXPECT_EQ(requests[0].result, "refused (asked)");
  EXPECT_EQ(requests[1].result, "granted (asked)");
  EXPECT_EQ(requests[2].result, "refused");
  EXPECT_EQ(requests[3].result, "granted (asked)");
  // Two checks before the requests, then camera, storage, audio and vibration after them; only
  // storage and vibration turned out granted.
  EXPECT_EQ(Results(DeviceCallKind::HasPermission),
            (std::vector<std::string>{"false", "false", "false", "true", "false", "true"}));
  // The camera refusal reaches the gallery's neighbour entry only: photos were granted.
  EXPECT_EQ(AskGallery(), GalleryPermission::Granted);
}

TEST_F(SimPermissionsTest, IosAuthorisationFollowsTheStance) {
  auto& ios = *Device(RuntimePlatform::Ios,
                      [](sim::DeviceProfile& p) {
                        p.camera = Consent::Denied;
                        p.photos = Consent::RefusesWhenAsked;
                      })
                   .Services()
                   .iosAuthorization;
  EXPECT_FALSE(ios.IsCameraAuthorized());
  // Reading the status does not ask the user: a stance that still waits for the question reads as
  // NotDetermined, and only the request below turns it into Denied.
  EXPECT_EQ(ios.PhotoLibraryStatus(), PhotoAuthorization::NotDetermined);
  EXPECT_EQ(AskPhotos(), PhotoAuthorization::Denied);
  EXPECT_EQ(ios.PhotoLibraryStatus(), PhotoAuthorization::Denied);
  EXPECT_EQ(AskGallery(), GalleryPermission::Denied);
  EXPECT_EQ(Results(DeviceCallKind::CameraAuthorized), std::vector<std::string>{"false"});
  // One entry only, because the gallery's request is logged under its own kind. The text joins the
  // user's answer and the status given to the callback.
  EXPECT_EQ(Results(DeviceCallKind::RequestPhotoLibrary),
            std::vector<std::string>{"refused (asked) -> denied"});
  EXPECT_EQ(Results(DeviceCallKind::PhotoLibraryStatus),
            (std::vector<std::string>{"not determined", "denied"}));

  // The user allows the camera in the system settings during the run.
  device->Permissions().Camera() = Consent::Granted;
  // The service obtained before the change sees the new stance without a request, so it must look
  // the stance up on each call.
  EXPECT_TRUE(ios.IsCameraAuthorized());
}

TEST_F(SimPermissionsTest, AServiceOfAnotherPlatformAuthorisesNothingAndChangesNothing) {
  Device(RuntimePlatform::Android);  // camera and photos granted
  auto& ios = *device->Services().iosAuthorization;
  EXPECT_FALSE(ios.IsCameraAuthorized());
  // Denied rather than NotDetermined: on the wrong platform there is no question left to ask, even
  // though the profile grants photos.
  EXPECT_EQ(ios.PhotoLibraryStatus(), PhotoAuthorization::Denied);
  EXPECT_EQ(AskPhotos(), PhotoAuthorization::Denied);
  EXPECT_EQ(Results(DeviceCallKind::RequestPhotoLibrary),
            std::vector<std::string>{"not on this platform -> denied"});

  // Replaces the Android device, so the ios reference above is dead from here on and the log
  // checked below holds only the new device's calls.
  Device(RuntimePlatform::Ios, [](sim::DeviceProfile& p) { p.camera = Consent::GrantsWhenAsked; });
  auto& android = *device->Services().androidPermissions;
  android.RequestPermission(sim::kAndroidCamera);
  EXPECT_FALSE(android.HasPermission(sim::kAndroidCamera));
  // On Android the same request would have moved this stance on to a grant; here it must still be
  // waiting for the question.
  EXPECT_EQ(device->Permissions().Camera(), Consent::GrantsWhenAsked);
  EXPECT_EQ(Results(DeviceCallKind::RequestPermission), std::vector<std::string>{"not on this platform"});
}

}  // namespace
