#pragma once
// From the scene target to the output target: the optional blur, then the colour grade, turning
// the image so that the output's rows run top to bottom like a capture's. The blur works on a copy
// halved until its shorter side is at most kBlurSide pixels, so it is cheap and looks the same at
// every resolution.
#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/frame_description.h"
#include "platform/render/gl_program.h"
#include "platform/render/render_target.h"

namespace engine {

class PostPass {
 public:
  static constexpr int kBlurSide = 200;
  static constexpr int kBlurIterations = 2;  // of the horizontal and vertical passes

  PostPass() = default;
  ~PostPass();
  PostPass(const PostPass&) = delete;
  PostPass& operator=(const PostPass&) = delete;

  // The programs are built on the first Draw: most scenes are never blurred, and each program
  // holds a few hundred kilobytes of the driver's.
  bool Init(std::string* error);
  // Leaves `output` bound.
  bool Draw(const FrameDescription& frame, const RenderTarget& scene, RenderTarget& output,
            std::string* error);

 private:
  bool Build(std::string* error);
  void Fullscreen(const GlProgram& program, GLuint source, bool flip);
  // The blurred image's colour texture, or 0 with an error.
  GLuint Blur(const RenderTarget& scene, std::string* error);

  struct Grade {
    GlProgram program;
    GLint multiply = -1, contrast = -1, saturation = -1, vignette = -1, vignetteColor = -1;
    bool Build(const char* name, std::string_view defines, std::string* error);
  };
  GlProgram copy_, blur_;
  Grade grade_;       // from a blurred (smaller) image, filtered
  Grade gradeExact_;  // from the scene image itself, texel for pixel
  GLint blurStep_ = -1;
  bool built_ = false;
  GLuint vao_ = 0;
  std::vector<std::unique_ptr<RenderTarget>> halves_;
  RenderTarget blurA_{false}, blurB_{false};
};

}  // namespace engine
