#pragma once
// The 3D part of a frame, into the scene target (colour + depth/stencil): clear, background,
// depth and stencil cleared, then the world (stencil masks, opaque draws, transparent draws back
// to front) and the points.
#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/frame_description.h"
#include "platform/render/gl_program.h"
#include "platform/render/gpu_geometry_cache.h"
#include "platform/render/gpu_meshes.h"

namespace engine {

class TextureCache;

// The GL comparison for a "_StencilComp" value.
GLenum StencilFunction(int stencilComp);

class WorldPass {
 public:
  WorldPass() = default;
  ~WorldPass();
  WorldPass(const WorldPass&) = delete;
  WorldPass& operator=(const WorldPass&) = delete;

  bool Init(std::string* error);
  // `grade` is applied to every fragment (the identity leaves the colours as drawn). With
  // `topRowFirst` the image is drawn upside down, so that the target's first row is the top of the
  // picture, as a capture reads it: the frame then needs no pass of its own to turn it.
  void Draw(const FrameDescription& frame, TextureCache& textures, const ColorGrade& grade, bool topRowFirst);

 private:
  struct GradeUniforms {
    GLint multiply = -1, contrast = -1, saturation = -1, vignette = -1, vignetteColor = -1, screen = -1;
    void Find(const GlProgram& program);
    void Set(const ColorGrade& grade, glm::vec2 screen) const;
  };
  struct MeshProgram {
    bool dissolve = false, skinned = false;
    bool failed = false;  // did not build: its draws are left out (said once in the log)
    GradeUniforms* grade = nullptr;
    GlProgram program;
    GLint mvp, normalMatrix, dissolveSpace, uvTransform, color, lit, lightDirection, lightColor, ambient,
        dissolveHeight, dissolveColor, texture, joints = -1, jointCount = -1, shapeWeights = -1;
  };
  bool BuildMeshProgram(MeshProgram& p, std::string* error);
  // The variant for a draw, built the first time it is wanted (the skinned and dissolving ones
  // serve only some scenes); null when it does not build.
  const MeshProgram* Program(bool skinned, bool dissolve);
  void DrawMeshes(const std::vector<MeshDraw>& draws, const FrameDescription& frame, TextureCache& textures);
  void DrawMesh(const MeshDraw& draw, const FrameDescription& frame, TextureCache& textures);
  void DrawPoints(const FrameDescription& frame);

  MeshProgram plain_, dissolve_, skinnedPlain_, skinnedDissolve_;
  GradeUniforms plainGrade_, dissolveGrade_, skinnedPlainGrade_, skinnedDissolveGrade_, pointsGrade_;
  GlProgram points_;
  glm::mat4 flip_{1.0f};     // the projection's turn for topRowFirst
  bool topRowFirst_ = false;
  ColorGrade grade_;         // this frame's, for a variant built during it
  glm::vec2 size_{1.0f};
  GLint pointsViewProjection_ = -1, pointsSize_ = -1;
  std::unique_ptr<GpuMeshes> meshes_;
  std::unique_ptr<GpuGeometryCache> geometries_;
  GLuint clampSampler_ = 0, repeatSampler_ = 0, pointsVao_ = 0, pointsBuffer_ = 0;
  float maxPointSize_ = 1;
  std::vector<size_t> order_;
  std::vector<float> pointScratch_;
};

}  // namespace engine
