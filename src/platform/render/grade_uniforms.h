#pragma once
// The colour grade as the world's shaders apply it: exposure, tint, contrast and saturation are
// all affine in the colour, so together they are one 3 x 3 matrix and an offset (a few
// multiply-adds a fragment), followed by the vignette, which depends on the screen position.
#include <GLES3/gl3.h>

#include <glm/glm.hpp>

#include "platform/render/frame_description.h"

namespace engine {

class GlProgram;

struct AffineGrade {
  glm::mat3 matrix{1.0f};
  glm::vec3 offset{0.0f};
  float vignette = 0;  // clamped to 0..1
  glm::vec3 vignetteColor{0.0f};

  // True when the colours come out as drawn: no matrix, no offset, no vignette.
  bool Identity() const { return matrix == glm::mat3(1.0f) && offset == glm::vec3(0.0f) && vignette <= 0; }
  // The grade of one colour at the centre of the screen (no vignette), clamped to 0..1.
  glm::vec3 Apply(glm::vec3 c) const { return glm::clamp(matrix * c + offset, 0.0f, 1.0f); }
};

AffineGrade AffineGradeOf(const ColorGrade& grade);

// The grade's uniforms in one program ("uGradeMatrix", "uGradeOffset", "uGradeVignette",
// "uGradeVignetteColor"); a program built without them ignores what is set.
struct GradeUniforms {
  GLint matrix = -1, offset = -1, vignette = -1, vignetteColor = -1;
  void Find(const GlProgram& program);
  void Set(const AffineGrade& grade) const;  // on the program in use
};

}  // namespace engine
