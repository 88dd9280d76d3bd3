// The portal of the real PortalWorld template as drawn: the other world shows only through the
// doorway until its materials compare "always" (the user stepped through).
#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "platform/render/frame_description.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen_capture.h"
#include "sim/ar/ar_room_simulation.h"
#include "support/app_fixture.h"

namespace {

class PortalFrame : public testing_support::AppTest {
 protected:
  void SetUp() override {
    options.screenWidth = 480;  // held sideways: the view reaches well beside the doorway
    options.screenHeight = 270;
    Start();
    sim::SimCamera& phone = host->Ar().Camera();
    phone.LookAt({0.3f, 1.3f, 2.2f}, {0, 0.9f, 0});
    engine::ObjectHandle cam = engine().CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->GetTransform().SetPosition(phone.pose.position);
    cam->GetTransform().SetRotation(phone.pose.rotation);
    cam->AddComponent<engine::Camera>().fieldOfView = phone.verticalFovDegrees;
    world = engine().Instantiate("PortalWorld");
    Frames(1);
  }
  engine::ScreenCapture& Capture() { return engine::ScreenCapture::Of(engine()); }
  engine::Texture Frame() {
    engine::Texture t;
    Capture().Render(t);
    return t;
  }
  // The pixel (rows from the top) where a world point is seen; the camera looks along its +z.
  glm::ivec2 PixelOf(glm::vec3 world) {
    const sim::SimCamera& phone = host->Ar().Camera();
    const glm::vec3 local = glm::inverse(phone.pose.rotation) * (world - phone.pose.position);
    const float tanHalf = std::tan(glm::radians(phone.verticalFovDegrees) * 0.5f);
    const float w = static_cast<float>(options.screenWidth), h = static_cast<float>(options.screenHeight);
    const float x = local.x / (local.z * tanHalf * w / h), y = local.y / (local.z * tanHalf);
    return {static_cast<int>((x + 1) * 0.5f * w), static_cast<int>((1 - y) * 0.5f * h)};
  }
  static bool Same(const engine::Texture& a, const engine::Texture& b, glm::ivec2 at) {
    return std::equal(a.Pixel(at.x, at.y), a.Pixel(at.x, at.y) + 3, b.Pixel(at.x, at.y));
  }
  void SetOtherWorldStencil(int comparison) {
    for (auto* r : world->GetTransform().Find("bgModel")->GetComponentsInChildren<engine::MeshRenderer>())
      for (const auto& m : r->Materials()) m->SetInt("_StencilComp", comparison);
  }

  engine::ObjectHandle world;
};

TEST_F(PortalFrame, TheOtherWorldShowsThroughTheDoorwayOnlyUntilItComparesAlways) {
  if (!Capture().Available())
    GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << Capture().UnavailableReason();
  ASSERT_TRUE(world);
  const glm::ivec2 doorway = PixelOf({0, 0.9f, -0.3f});
  // The other world's front wall, right of the doorway (the camera looks along -z: +x is on the left).
  const glm::ivec2 beside = PixelOf({-1.3f, 1.0f, 0});
  const engine::Texture portal = Frame();
  world->GetTransform().Find("bgModel")->SetActive(false);
  const engine::Texture room = Frame();
  world->GetTransform().Find("bgModel")->SetActive(true);

  EXPECT_FALSE(Same(portal, room, doorway)) << "through the doorway: the other world";
  EXPECT_TRUE(Same(portal, room, beside)) << "beside it: the room";

  SetOtherWorldStencil(engine::kStencilAlways);
  const engine::Texture inside = Frame();
  EXPECT_FALSE(Same(inside, room, beside)) << "stepped through: the other world all round";
  EXPECT_TRUE(Same(inside, portal, doorway));
}

}  // namespace
