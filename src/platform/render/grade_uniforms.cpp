#include "platform/render/grade_uniforms.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_program.h"

namespace engine {

AffineGrade AffineGradeOf(const ColorGrade& g) {
  // c * m, then (c - 0.5) * contrast + 0.5, then mix(luma(c), c, saturation):
  //   saturation:  S = s I + (1 - s) 1 w^T      (w: the luma weights)
  //   all:         S (k diag(m) c + 0.5 (1 - k) 1) = k S diag(m) c + 0.5 (1 - k) S 1
  const glm::vec3 w(0.2126f, 0.7152f, 0.0722f);
  const glm::vec3 m = g.tint * std::exp2(g.exposure);
  const float k = g.contrast, s = g.saturation;
  glm::mat3 saturation(s);
  for (int column = 0; column < 3; ++column) saturation[column] += glm::vec3((1 - s) * w[column]);
  AffineGrade a;
  a.matrix = k * saturation * glm::mat3(glm::vec3(m.x, 0, 0), glm::vec3(0, m.y, 0), glm::vec3(0, 0, m.z));
  a.offset = 0.5f * (1 - k) * (saturation * glm::vec3(1.0f));
  a.vignette = std::clamp(g.vignette, 0.0f, 1.0f);
  a.vignetteColor = g.vignetteColor;
  return a;
}

void GradeUniforms::Find(const GlProgram& program) {
  matrix = program.Uniform("uGradeMatrix");
  offset = program.Uniform("uGradeOffset");
  vignette = program.Uniform("uGradeVignette");
  vignetteColor = program.Uniform("uGradeVignetteColor");
}

void GradeUniforms::Set(const AffineGrade& g) const {
  glUniformMatrix3fv(matrix, 1, GL_FALSE, glm::value_ptr(g.matrix));
  glUniform3fv(offset, 1, glm::value_ptr(g.offset));
  glUniform1f(vignette, g.vignette);
  glUniform3fv(vignetteColor, 1, glm::value_ptr(g.vignetteColor));
}

}  // namespace engine
