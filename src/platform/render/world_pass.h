#pragma once
// The 3D part of a frame, into the scene target (colour + depth/stencil): clear, then the world's
// stencil masks and opaque draws, the background (the camera picture) behind them, the world's
// transparent draws back to front and the points. The background never hides the world: it is
// drawn in the far part of the depth range, so where the world stands its fragments fail the depth
// test before they are shaded. A background that uses the stencil is drawn first instead, with
// depth and stencil cleared after it.
#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/frame_description.h"
#include "platform/render/gl_program.h"
#include "platform/render/gpu_geometry_cache.h"
#include "platform/render/gpu_meshes.h"
#include "platform/render/grade_uniforms.h"
#include "platform/render/mesh_programs.h"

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
  // `pixelScale` is the target's size over the frame's (points are sized in the frame's pixels).
  void Draw(const FrameDescription& frame, TextureCache& textures, const ColorGrade& grade, bool topRowFirst,
            float pixelScale = 1);

 private:
  // Sorts `draws` into `order`: masks, opaque draws, transparent draws; returns where the
  // transparent ones start.
  size_t Sort(const std::vector<MeshDraw>& draws, const FrameDescription& frame, std::vector<size_t>& order);
  void DrawRange(const std::vector<MeshDraw>& draws, const std::vector<size_t>& order, size_t begin, size_t end,
                 const FrameDescription& frame, TextureCache& textures);
  void DrawMesh(const MeshDraw& draw, const FrameDescription& frame, TextureCache& textures);
  void DrawPoints(const FrameDescription& frame, float pixelScale);

  MeshPrograms programs_;
  unsigned gradeFeatures_ = 0;  // kMeshGraded and kMeshVignette as the frame's grade needs them
  AffineGrade grade_;
  GlProgram points_;
  GradeUniforms pointsGrade_;
  glm::mat4 flip_{1.0f};     // the projection's turn for topRowFirst
  bool topRowFirst_ = false;
  GLint pointsViewProjection_ = -1, pointsSize_ = -1;
  std::unique_ptr<GpuMeshes> meshes_;
  std::unique_ptr<GpuGeometryCache> geometries_;
  GLuint clampSampler_ = 0, repeatSampler_ = 0, pointsVao_ = 0, pointsBuffer_ = 0;
  float maxPointSize_ = 1;
  size_t pointsBufferBytes_ = 0;
  std::vector<size_t> worldOrder_, backgroundOrder_;
  std::vector<float> pointScratch_;
};

}  // namespace engine
