// The two authorisation questions answer from iOS, and no elsewhere.
#include "native/native_util_ios.h"

#include <gtest/gtest.h>

#include "sim/device/consent.h"
#include "support/app_fixture.h"

namespace {

// Checks the camera and photo authorisation answers against a table of simulated devices. Each row
// gives a platform, the two consents set on the device and the two answers expected. The single
// test body builds the device from the row, starts the app and asks both questions.
struct AuthorizationCase {
  const char* name;
  engine::RuntimePlatform platform;
  sim::Consent camera;
  sim::Consent photos;
  bool cameraAuthorized;
  bool photosAuthorized;
};

class NativeUtiliOSAnswers : public testing_support::AppTest,
                             public ::testing::WithParamInterface<AuthorizationCase> {};

TEST_P(NativeUtiliOSAnswers, FromTheSystemOnIosOnly) {
  const AuthorizationCase& c = GetParam();
  // For supplies a whole profile, so the consents are set after it; set earlier, they would be
  // overwritten. All of this comes before Start so that the app starts on this device.
  options.device = sim::DeviceProfile::For(c.platform, data.Path() / "data");
  options.device.camera = c.camera;
  options.device.photos = c.photos;
  Start();
  EXPECT_EQ(Ravo::native::NativeUtiliOS::IsCameraPermissionAuthorized(), c.cameraAuthorized);
  EXPECT_EQ(Ravo::native::NativeUtiliOS::IsCameraRollPermissionAuthorized(), c.photosAuthorized);
}

using engine::RuntimePlatform;
using sim::Consent;
// Each false answer has its own cause. IosPhotosNotAskedYet would grant if asked, yet expects
// false, so the query must not count a consent still to be given. Android and Editor have both
// consents granted and still expect false, which shows that the platform decides there.
INSTANTIATE_TEST_SUITE_P(
    Platforms, NativeUtiliOSAnswers,
    ::testing::Values(AuthorizationCase{"IosBothGranted", RuntimePlatform::Ios, Consent::Granted,
                                        Consent::Granted, true, true},
                      AuthorizationCase{"IosCameraRefused", RuntimePlatform::Ios, Consent::Denied,
                                        Consent::Granted, false, true},
                      AuthorizationCase{"IosPhotosNotAskedYet", RuntimePlatform::Ios, Consent::Granted,
                                        Consent::GrantsWhenAsked, true, false},
                      AuthorizationCase{"IosPhotosRefused", RuntimePlatform::Ios, Consent::Granted,
                                        Consent::Denied, true, false},
                      AuthorizationCase{"Android", RuntimePlatform::Android, Consent::Granted,
                                        Consent::Granted, false, false},
                      AuthorizationCase{"Editor", RuntimePlatform::Editor, Consent::Granted, Consent::Granted,
                                        false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
