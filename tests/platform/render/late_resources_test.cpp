// What the renderer makes only when a frame needs it: the blur's programs and target, the mesh
// variants for skinned and dissolving draws, and framebuffers freed by ReleaseTargets. A renderer
// meeting them in the middle of its first frames draws what it draws once it has them all.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render_test_support.h"

namespace engine {
namespace {

// A graded frame with a plain box and one half dissolved: the dissolving variant is built while
// the frame is drawn and must take the frame's grade as the plain one did.
FrameDescription Scene(bool blur) {
  FrameDescription f = test::OrthoFrame(96, 64);
  f.world.push_back(test::Unlit(MeshKind::Box, glm::translate(glm::mat4(1), {-0.5f, 0, 0}) * glm::mat4(0.4f),
                                {0.9f, 0.6f, 0.4f, 1}));
  const glm::mat4 model = glm::translate(glm::mat4(1), {0.5f, 0, 0}) * glm::scale(glm::mat4(1), {0.4f, 1.6f, 0.4f});
  MeshDraw dissolving = test::Unlit(MeshKind::Box, model, {0.3f, 0.8f, 0.5f, 1});
  dissolving.material.dissolveHeight = 0;
  dissolving.material.dissolveSpace = model;
  f.world.push_back(dissolving);
  f.grade.tint = {1, 0.8f, 0.6f};
  f.grade.contrast = 1.3f;
  f.blur = blur;
  return f;
}

TEST(LateResources, AreMadeDuringTheFirstFrameThatNeedsThemAndDrawTheSame) {
  VELKIN_REQUIRE_RENDERER(shared);  // skips without GL; a renderer of its own starts with nothing built
  std::string why;
  auto renderer = FrameRenderer::Create(&why);
  ASSERT_TRUE(renderer) << why;
  const Texture plain = renderer->Render(Scene(false));
  const Texture blurred = renderer->Render(Scene(true));
  ASSERT_FALSE(plain.rgba.empty());
  ASSERT_FALSE(test::SamePixels(plain, blurred)) << "the blur was not drawn";

  renderer->ReleaseTargets();
  Texture none;
  EXPECT_FALSE(renderer->ReadBack(none)) << "nothing to read once the framebuffers are gone";
  EXPECT_TRUE(test::SamePixels(renderer->Render(Scene(true)), blurred));
  EXPECT_TRUE(test::SamePixels(renderer->Render(Scene(false)), plain));
  Texture last;
  ASSERT_TRUE(renderer->ReadBack(last));
  EXPECT_TRUE(test::SamePixels(last, plain));
}

}  // namespace
}  // namespace engine
