/*
 * Moves and turns a tagged main camera and checks after one frame that the listener has its
 * position, pitch and yaw, but no roll.
 */
#include "audio/listener_move.h"

#include <gtest/gtest.h>

#include "platform/render/camera.h"
#include "support/engine_fixture.h"

namespace {

using ListenerMove = testing_support::EngineTest;

TEST_F(ListenerMove, FollowsTheCameraButNeverItsRoll) {
  engine::ObjectHandle camera = Create("AR Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<engine::Camera>();
  engine::ObjectHandle listener = Create("Listener");
  listener->AddComponent<Ravo::utility::ListenerMove>();
  Frames(1);
  for (glm::vec3 euler : {glm::vec3(10, 30, 25), glm::vec3(350, 200, 90), glm::vec3(0, 0, 180)}) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<float>{euler.x, euler.y, euler.z}));
    camera->GetTransform().SetPosition({1, 1.5f, -2});
    camera->GetTransform().SetEulerAngles(euler);
    Frames(1);
    const engine::Transform& t = listener->GetTransform();
    EXPECT_NEAR(glm::distance(t.Position(), glm::vec3(1, 1.5f, -2)), 0, 1e-5);
    const glm::vec3 seen = camera->GetTransform().EulerAngles();
    const glm::vec3 got = t.EulerAngles();
    // Pitch and yaw as the camera reports them; the roll is gone.
    const glm::quat expected = engine::QuatFromEuler({seen.x, seen.y, 0});
    // A quaternion and its negative are the same rotation, so a dot product of -1 also counts as
    // equal.
    EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), expected)), 1, 1e-5);
    // Wraps the angle around zero: 359.9995 becomes 179.9995 after the modulo, then -0.0005, which
    // passes.
    EXPECT_NEAR(std::fmod(got.z + 180, 360) - 180, 0, 1e-3);
  }
}

}  // namespace
