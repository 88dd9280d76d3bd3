// The AR scenes as shipped: every AR manager is there, the HUD's press feedback too, and the
// development scene has the world standing in front of its camera.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "ar/ar_common_util.h"
#include "ar/ar_object_manager.h"
#include "ar/camera_info_manager.h"
#include "ar/object_anchor_manager.h"
#include "ar/pinch_manager.h"
#include "ar/sorvia_point_cloud_manager.h"
#include "ar_scene_fixture.h"
#include "core/sorvia_state_manager.h"
#include "platform/content/content_library.h"
#include "platform/render/camera.h"
#include "ui/button_utility.h"

namespace {

// The parameter is a scene name. The parameterised test starts each named scene and checks the
// managers' slots, while the plain test below shares the fixture but loads its own scene by name.
class ArScenes : public ar_test::ArSceneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ArScenes, CarryEveryArManager) {
  StartAr(GetParam());
  Frames(2);
  EXPECT_NE(Ravo::manager::SorviaStateManager::Slot(), nullptr);
  EXPECT_NE(Ravo::manager::ARCommonUtil::Slot(), nullptr);
  EXPECT_NE(Ravo::manager::CameraInfoManager::Slot(), nullptr);
  EXPECT_NE(Ravo::manager::PinchManager::Slot(), nullptr);
  EXPECT_NE(Ravo::manager::SorviaPointCloudManager::Slot(), nullptr);
  EXPECT_NE(Ravo::utility::ButtonUtility::Slot(), nullptr) << "the HUD reaches the press feedback by its slot";
  ASSERT_NE(Ravo::manager::ObjectAnchorManager::Slot(), nullptr);
  EXPECT_FALSE(AnchorMarkShown()) << "hidden until a search shows it";
  // Asserted rather than expected, because the next line dereferences the slot; the main camera
  // below is asserted for the same reason.
  ASSERT_NE(Ravo::manager::ARObjectManager::Slot(), nullptr);
  EXPECT_TRUE(host->Content().TemplateExists(Ravo::manager::ARObjectManager::Slot()->ARWorldPrefab.name));
  ASSERT_NE(engine::Camera::Main(), nullptr);
  EXPECT_EQ(engine::Camera::Main()->clearMode, engine::CameraClear::CameraImage);
}

// The scene name doubles as the test's suffix. GoogleTest accepts letters, digits and underscores
// there, so a scene name with other characters needs converting first.
INSTANTIATE_TEST_SUITE_P(Scenes, ArScenes, ::testing::Values("AR", "MarkerAR"),
                         [](const auto& info) { return std::string(info.param); });

// Runs once, without a parameter, so it must not call GetParam().
TEST_F(ArScenes, TheDevelopmentSceneHasTheWorldInFrontOfTheCamera) {
  Start();
  ASSERT_TRUE(engine().LoadScene("ARWorldTest"));
  // The phone is posed before the frames run, since the camera takes its position from the phone
  // during them.
  LookAt({0.0f, 1.2f, -0.6f}, {0.0f, 0.4f, 0.6f});
  Frames(2);
  engine::ObjectHandle world = engine().FindByPath("AR_World(Clone)");
  ASSERT_TRUE(world);
  engine::Transform& camera = engine::Camera::Main()->GetTransform();
  EXPECT_EQ(camera.Position(), glm::vec3(0.0f, 1.2f, -0.6f)) << "the camera follows the phone";
  const glm::vec3 toWorld = world->GetTransform().Position() - camera.Position();
  // Both vectors have length one, so the dot product is the cosine of the angle between them:
  // above 0.8 means within about 37 degrees of the view direction.
  EXPECT_GT(glm::dot(glm::normalize(toWorld), camera.Forward()), 0.8f);
  EXPECT_EQ(Ravo::manager::SorviaStateManager::Slot()->GetARMode(), Ravo::manager::AR_MODE::MARKER);
}

}  // namespace
