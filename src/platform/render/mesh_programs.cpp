/*
 * Turns a set of feature bits into a shader program compiled with matching #defines. Get first
 * reduces the bits to a canonical key, then returns the cached variant or builds it and looks up
 * its uniforms; a key that failed is remembered. Use binds a variant and sends the current grade
 * only if that variant has not had it yet, comparing its serial with the one SetGrade advances.
 */
#include "platform/render/mesh_programs.h"

#include <fmt/format.h>

#include <string>

#include "platform/render/frame_description.h"
#include "platform/render/shader_sources.h"
#include "platform/render/mesh_geometry.h"

namespace engine {
namespace {

std::string Defines(unsigned f) {
  std::string d;
  if (f & kMeshSkinned) d += fmt::format("#define SKINNED 1\n#define MAX_JOINTS {}\n", kMaxSkinJoints);
  if (f & kMeshShapes) d += "#define SHAPES 1\n";
  if (f & kMeshDissolve) {
    d += fmt::format(
        "#define DISSOLVE 1\n#define DISSOLVE_SCALE {:.6f}\n#define DISSOLVE_HIDDEN {:.6f}\n"
        "#define DISSOLVE_EDGE {:.6f}\n",
        kDissolveHeightScale, kDissolveHidden, kDissolveEdgeWidth);
  }
  if (f & kMeshTextured) d += "#define TEXTURED 1\n";
  if (f & kMeshLit) d += "#define LIT 1\n";
  if (f & kMeshTwoSided) d += "#define TWO_SIDED 1\n";
  if (f & kMeshGraded) d += "#define GRADED 1\n";
  if (GradedBeforehand(f)) d += "#define GRADED_BEFOREHAND 1\n";
  if (f & kMeshVignette) d += "#define VIGNETTE 1\n";
  if (f & kMeshOpaque) d += "#define OPAQUE 1\n";
  return d;
}

}  // namespace

MeshProgram* MeshPrograms::Get(unsigned features, std::string* error) {
  // Combinations that mean the same share one variant: vignette with two-sided (0x50) gains graded
  // and, being unlit, loses two-sided, giving 0x60.
  features &= (1u << kMeshFeatureCount) - 1;
  if (features & kMeshVignette) features |= kMeshGraded;
  if (!(features & kMeshLit)) features &= ~kMeshTwoSided;
  if (!(features & kMeshSkinned)) features &= ~kMeshShapes;
  if (auto& p = variants_[features]) return p.get();
  // This path leaves error untouched; only the attempt that failed could fill it.
  if (failed_[features]) return nullptr;
  auto p = std::make_unique<MeshProgram>();
  const std::string name = fmt::format("mesh {:#04x}", features);
  if (!p->program.Build(name, shaders::kMeshVertex, shaders::kMeshFragment, error, Defines(features))) {
    failed_[features] = true;
    return nullptr;
  }
  const GlProgram& g = p->program;
  p->mvp = g.Uniform("uMvp");
  p->normalMatrix = g.Uniform("uNormalMatrix");
  p->dissolveSpace = g.Uniform("uDissolveSpace");
  p->uvTransform = g.Uniform("uUvTransform");
  p->color = g.Uniform("uColor");
  p->lightDirection = g.Uniform("uLightDirection");
  p->lightColor = g.Uniform("uLightColor");
  p->ambient = g.Uniform("uAmbient");
  p->dissolveHeight = g.Uniform("uDissolveHeight");
  p->dissolveColor = g.Uniform("uDissolveColor");
  p->texture = g.Uniform("uTexture");
  p->joints = g.Uniform("uJoints");
  p->jointCount = g.Uniform("uJointCount");
  p->shapeWeights = g.Uniform("uShapeWeights");
  p->grade.Find(g);
  variants_[features] = std::move(p);
  return variants_[features].get();
}

void MeshPrograms::Use(MeshProgram& p) {
  p.program.Use();
  // A program keeps its uniform values between uses. A new variant's serial 0 differs from the
  // starting 1, so its first use sets the grade.
  if (p.gradeSerial == gradeSerial_) return;
  p.grade.Set(grade_);
  p.gradeSerial = gradeSerial_;
}

}  // namespace engine
