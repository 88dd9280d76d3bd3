#pragma once
// The variants of the mesh program, one for each set of features a draw uses, each built the first
// time a draw needs it. A software rasteriser pays for every line of a fragment shader on every
// fragment, so a draw without a texture, light or dissolve gets a program without them.
#include <GLES3/gl3.h>

#include <array>
#include <memory>
#include <string>

#include "platform/render/gl_program.h"
#include "platform/render/grade_uniforms.h"

namespace engine {

// Features of a mesh draw, as bits of a variant's key.
enum MeshFeature : unsigned {
  kMeshSkinned = 1u << 0,    // model geometry and its joints
  kMeshDissolve = 1u << 1,   // the height cut and its edge colour
  kMeshTextured = 1u << 2,   // colour * texture
  kMeshLit = 1u << 3,        // one directional light + ambient
  kMeshTwoSided = 1u << 4,   // lit from the side it is seen from (a draw without culling)
  kMeshGraded = 1u << 5,     // the colour grade's matrix and offset
  kMeshVignette = 1u << 6,   // the grade's vignette
  kMeshOpaque = 1u << 7,     // alpha written as 1, so the target stays opaque without a pass of its own
  kMeshShapes = 1u << 8,     // with kMeshSkinned: blend shapes with a weight (their offsets fetched)
  kMeshFeatureCount = 9,
};

// A flat colour (no texture, no light) is graded once by the caller, uColor and uDissolveColor
// given as AffineGrade::matrix * rgb + offset (unclamped): the fragments then only add the
// vignette, and without one the whole draw is one colour, which llvmpipe fills fastest.
inline bool GradedBeforehand(unsigned features) {
  return (features & kMeshGraded) && !(features & (kMeshTextured | kMeshLit));
}

struct MeshProgram {
  GlProgram program;
  GLint mvp = -1, normalMatrix = -1, dissolveSpace = -1, uvTransform = -1, color = -1, lightDirection = -1,
        lightColor = -1, ambient = -1, dissolveHeight = -1, dissolveColor = -1, texture = -1, joints = -1,
        jointCount = -1, shapeWeights = -1;
  GradeUniforms grade;
  unsigned gradeSerial = 0;  // the frame whose grade the program holds
};

class MeshPrograms {
 public:
  // The variant for `features` (MeshFeature bits); null, with the reason in `error`, when it does
  // not build (it is not tried again).
  MeshProgram* Get(unsigned features, std::string* error);
  // The grade the programs give the coming draws: set on a variant when it is first used after it.
  void SetGrade(const AffineGrade& grade) { grade_ = grade, ++gradeSerial_; }
  // Makes `p` current with the frame's grade.
  void Use(MeshProgram& p);

 private:
  std::array<std::unique_ptr<MeshProgram>, 1u << kMeshFeatureCount> variants_;
  std::array<bool, 1u << kMeshFeatureCount> failed_{};
  AffineGrade grade_;
  unsigned gradeSerial_ = 1;
};

}  // namespace engine
