// The mesh program's variants: every set of features compiles and links (a draw whose variant
// does not build is left out of the frame).
#include <gtest/gtest.h>

#include <string>

#include "platform/render/mesh_programs.h"
#include "render_test_support.h"

namespace engine {
namespace {

TEST(MeshPrograms, EveryCombinationOfFeaturesBuilds) {
  VELKIN_REQUIRE_RENDERER(renderer);
  renderer->Render(test::OrthoFrame(4, 4));  // its context current on this thread
  MeshPrograms programs;
  for (unsigned features = 0; features < (1u << kMeshFeatureCount); ++features) {
    std::string error;
    EXPECT_NE(programs.Get(features, &error), nullptr) << "features " << features << ": " << error;
  }
}

}  // namespace
}  // namespace engine
