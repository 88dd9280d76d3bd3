/*
 * Draws the scene's texture into the output as full-screen triangles, blurred on request and then
 * colour graded. Draw builds the programs when they are missing, picks the scene's texture or the
 * one Blur returns, and sends it through one of the two grade programs. Blur shrinks the scene
 * through halves_ and then passes it back and forth between blurA_ and blurB_. Each pass ends in
 * Fullscreen, which binds the vertex array made by Init, so Init must run before Draw.
 */
#include "platform/render/post_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/render/shader_sources.h"

namespace engine {

PostPass::~PostPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Uniform locations belong to one linked program, so each Grade looks up its own set after
// building.
bool PostPass::Grade::Build(const char* name, std::string_view defines, std::string* error) {
  if (!program.Build(name, shaders::kFullscreenVertex, shaders::kGradeFragment, error, defines)) return false;
  multiply = program.Uniform("uMultiply");
  contrast = program.Uniform("uContrast");
  saturation = program.Uniform("uSaturation");
  vignette = program.Uniform("uVignette");
  vignetteColor = program.Uniform("uVignetteColor");
  return true;
}

bool PostPass::Init(std::string*) {
  glGenVertexArrays(1, &vao_);
  return true;
}

bool PostPass::Build(std::string* error) {
  // built_ is set only after all four programs succeed, so a failed build is tried again on the
  // next Draw.
  if (built_) return true;
  using namespace shaders;
  if (!copy_.Build("copy", kFullscreenVertex, kCopyFragment, error) ||
      !blur_.Build("blur", kFullscreenVertex, kBlurFragment, error) ||
      !grade_.Build("colour grade", "", error) ||
      !gradeExact_.Build("colour grade", "#define EXACT\n", error)) {
    return false;
  }
  blurStep_ = blur_.Uniform("uStep");
  built_ = true;
  return true;
}

void PostPass::Fullscreen(const GlProgram& program, GLuint source, bool flip) {
  program.Use();
  glUniform1i(program.Uniform("uSource"), 0);
  glUniform1i(program.Uniform("uFlipY"), flip ? 1 : 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, source);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

GLuint PostPass::Blur(const RenderTarget& scene, std::string* error) {
  int w = scene.width(), h = scene.height();
  size_t levels = 0;
  // A 1920 x 1080 scene goes to 960 x 540, 480 x 270 and 240 x 135, so levels is 3. A shorter side
  // of 200 or less gives 0 levels, and the scene is blurred at its own size.
  while (std::min(w, h) > kBlurSide) {
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    ++levels;
  }
  while (halves_.size() < levels) halves_.push_back(std::make_unique<RenderTarget>(false));
  // Each halving's bilinear fetch averages 2 x 2 texels, so no texel is skipped over.
  GLuint source = scene.color();
  for (size_t i = 0; i < levels; ++i) {
    RenderTarget& half = *halves_[i];
    const int hw = std::max(1, (i == 0 ? scene.width() : halves_[i - 1]->width()) / 2);
    const int hh = std::max(1, (i == 0 ? scene.height() : halves_[i - 1]->height()) / 2);
    if (!half.Resize(hw, hh, error)) return 0;
    half.Bind();
    Fullscreen(copy_, source, false);
    source = half.color();
  }
  if (!blurA_.Resize(w, h, error) || !blurB_.Resize(w, h, error)) return 0;
  for (int i = 0; i < kBlurIterations; ++i) {
    blurA_.Bind();
    // glUniform2f writes to the program in use, so blur_ must be current before Fullscreen is
    // called.
    blur_.Use();
    glUniform2f(blurStep_, 1.0f / static_cast<float>(w), 0.0f);
    Fullscreen(blur_, source, false);
    blurB_.Bind();
    blur_.Use();
    glUniform2f(blurStep_, 0.0f, 1.0f / static_cast<float>(h));
    Fullscreen(blur_, blurA_.color(), false);
    // The next round reads blurB_ while writing blurA_, so no pass samples its own target.
    source = blurB_.color();
  }
  return source;
}

bool PostPass::Draw(const FrameDescription& frame, const RenderTarget& scene, RenderTarget& output,
                    std::string* error) {
  if (!Build(error)) return false;
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  GLuint source = scene.color();
  if (frame.blur && (source = Blur(scene, error)) == 0) return false;
  output.Bind();
  const ColorGrade& g = frame.grade;
  // A blurred source takes the filtered program, as does an output whose size differs from the
  // scene's.
  const bool exact =
      source == scene.color() && scene.width() == output.width() && scene.height() == output.height();
  const Grade& grade = exact ? gradeExact_ : grade_;
  grade.program.Use();
  // Exposure 1 doubles the tint, and -1 halves it.
  const glm::vec3 multiply = g.tint * std::exp2(g.exposure);
  glUniform3f(grade.multiply, multiply.x, multiply.y, multiply.z);
  glUniform1f(grade.contrast, g.contrast);
  glUniform1f(grade.saturation, g.saturation);
  glUniform1f(grade.vignette, std::clamp(g.vignette, 0.0f, 1.0f));
  glUniform3f(grade.vignetteColor, g.vignetteColor.x, g.vignetteColor.y, g.vignetteColor.z);
  // Only this draw flips; the blur passes keep the scene's orientation, so the image turns once.
  Fullscreen(grade.program, source, true);
  return true;
}

}  // namespace engine
