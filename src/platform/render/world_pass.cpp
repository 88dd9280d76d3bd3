#include "platform/render/world_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "platform/log/log.h"
#include "platform/render/mesh_geometry.h"
#include "platform/render/shader_sources.h"
#include "platform/render/texture_cache.h"

namespace engine {

GLenum StencilFunction(int stencilComp) {
  switch (stencilComp) {
    case 1:
      return GL_NEVER;
    case 2:
      return GL_LESS;
    case 3:
      return GL_EQUAL;
    case 4:
      return GL_LEQUAL;
    case 5:
      return GL_GREATER;
    case 6:
      return GL_NOTEQUAL;
    case 7:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;  // 8, and 0 (disabled)
  }
}

WorldPass::~WorldPass() {
  if (clampSampler_) glDeleteSamplers(1, &clampSampler_);
  if (repeatSampler_) glDeleteSamplers(1, &repeatSampler_);
  if (pointsBuffer_) glDeleteBuffers(1, &pointsBuffer_);
  if (pointsVao_) glDeleteVertexArrays(1, &pointsVao_);
}

namespace {

// The world's share of the depth range when the background is drawn after it, behind it. The world
// keeps most of the precision (surfaces that nearly touch in a model resolve as they did with the
// whole range); the room's tenth still tells its table tops from the boxes a millimetre under them.
constexpr float kWorldDepthEnd = 0.9f;

// A background drawn after the world must leave the world's stencil alone and ignore it.
bool IgnoresStencil(const std::vector<MeshDraw>& draws) {
  return std::all_of(draws.begin(), draws.end(), [](const MeshDraw& d) {
    return !d.material.writeStencil && StencilFunction(d.material.stencilComp) == GL_ALWAYS;
  });
}

}  // namespace

bool WorldPass::Init(std::string* error) {
  // Every feature at once compiles every line of the mesh shader: a fault shows here, not mid-frame.
  if (!programs_.Get((1u << kMeshFeatureCount) - 1, error)) return false;
  const char* gradeDefines = "#define GRADED 1\n#define VIGNETTE 1\n";
  if (!points_.Build("points", shaders::kPointsVertex, shaders::kPointsFragment, error, gradeDefines)) return false;
  pointsViewProjection_ = points_.Uniform("uViewProjection");
  pointsSize_ = points_.Uniform("uPointSize");
  pointsGrade_.Find(points_);
  meshes_ = std::make_unique<GpuMeshes>();
  geometries_ = std::make_unique<GpuGeometryCache>();

  for (auto [sampler, wrap] : {std::pair{&clampSampler_, GL_CLAMP_TO_EDGE}, {&repeatSampler_, GL_REPEAT}}) {
    glGenSamplers(1, sampler);
    glSamplerParameteri(*sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(*sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_T, wrap);
  }

  glGenVertexArrays(1, &pointsVao_);
  glBindVertexArray(pointsVao_);
  glGenBuffers(1, &pointsBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, pointsBuffer_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  GLfloat range[2] = {1, 1};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
  maxPointSize_ = range[1];
  return true;
}

void WorldPass::Draw(const FrameDescription& frame, TextureCache& textures, const ColorGrade& grade,
                     bool topRowFirst, float pixelScale) {
  topRowFirst_ = topRowFirst;
  flip_ = topRowFirst ? glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 1, 0),
                                  glm::vec4(0, 0, 0, 1))
                      : glm::mat4(1.0f);
  grade_ = AffineGradeOf(grade);
  programs_.SetGrade(grade_);
  gradeFeatures_ = grade_.Identity() ? 0u : kMeshGraded | (grade_.vignette > 0 ? kMeshVignette : 0u);
  points_.Use();
  pointsGrade_.Set(grade_);
  // The clear colour is graded as the fragments are; its alpha is 1, which the opaque draws keep
  // and the blended ones (source alpha over one minus it) too: the capture comes out opaque.
  const glm::vec3 clear = grade_.Apply(glm::vec3(frame.camera.clearColor));
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(clear.x, clear.y, clear.z, 1.0f);
  glClearDepthf(1.0f);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);

  const size_t worldTransparent = Sort(frame.world, frame, worldOrder_);
  if (IgnoresStencil(frame.background)) {
    glDepthRangef(0, kWorldDepthEnd);
    DrawRange(frame.world, worldOrder_, 0, worldTransparent, frame, textures);
    glDepthRangef(kWorldDepthEnd, 1);
    Sort(frame.background, frame, backgroundOrder_);
    DrawRange(frame.background, backgroundOrder_, 0, backgroundOrder_.size(), frame, textures);
    glDepthRangef(0, kWorldDepthEnd);
  } else {
    Sort(frame.background, frame, backgroundOrder_);
    DrawRange(frame.background, backgroundOrder_, 0, backgroundOrder_.size(), frame, textures);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    DrawRange(frame.world, worldOrder_, 0, worldTransparent, frame, textures);
  }
  DrawRange(frame.world, worldOrder_, worldTransparent, worldOrder_.size(), frame, textures);
  DrawPoints(frame, pixelScale);
  glDepthRangef(0, 1);
  geometries_->Sweep();

  glDisable(GL_STENCIL_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glBindSampler(0, 0);
  glBindVertexArray(0);
}

size_t WorldPass::Sort(const std::vector<MeshDraw>& draws, const FrameDescription& frame,
                       std::vector<size_t>& order) {
  // Masks first so that every other draw sees the stencil they write; transparent draws last,
  // farthest first, list order breaking ties so the result never depends on the sort.
  order.clear();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (draws[i].material.writeStencil) order.push_back(i);
  }
  const size_t firstOpaque = order.size();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (!draws[i].material.writeStencil && !draws[i].material.transparent) order.push_back(i);
  }
  const size_t firstTransparent = order.size();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (!draws[i].material.writeStencil && draws[i].material.transparent) order.push_back(i);
  }
  auto depth = [&](size_t i) { return (frame.camera.view * draws[i].model[3]).z; };
  std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(firstTransparent), order.end(),
                   [&](size_t a, size_t b) { return depth(a) < depth(b); });
  // Opaque draws nearest first, so that the depth test rejects hidden fragments before they are
  // shaded (most of a software rasteriser's time); those that discard (dissolving) last, as their
  // depth can only be tested after shading.
  auto dissolving = [&](size_t i) { return draws[i].material.dissolveHeight < kDissolveShown; };
  std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(firstOpaque),
                   order.begin() + static_cast<std::ptrdiff_t>(firstTransparent), [&](size_t a, size_t b) {
                     if (dissolving(a) != dissolving(b)) return dissolving(b);
                     return depth(a) > depth(b);
                   });
  return firstTransparent;
}

void WorldPass::DrawRange(const std::vector<MeshDraw>& draws, const std::vector<size_t>& order, size_t begin,
                          size_t end, const FrameDescription& frame, TextureCache& textures) {
  for (size_t k = begin; k < end; ++k) DrawMesh(draws[order[k]], frame, textures);
}

void WorldPass::DrawMesh(const MeshDraw& draw, const FrameDescription& frame, TextureCache& textures) {
  const DrawMaterial& m = draw.material;
  if (m.dissolveHeight <= kDissolveHidden) return;  // fully dissolved, stencil mask included
  unsigned features = draw.geometry ? kMeshSkinned : 0u;
  const std::array<float, 4>& w = draw.blendShapeWeights;
  if (w[0] != 0 || w[1] != 0 || w[2] != 0 || w[3] != 0) features |= kMeshShapes;
  if (m.dissolveHeight < kDissolveShown) features |= kMeshDissolve;
  // A mask writes no colour: only its shape (and cut) matter.
  if (!m.writeStencil) {
    features |= gradeFeatures_;
    if (m.texture) features |= kMeshTextured;
    if (!m.unlit) features |= kMeshLit;
    if (m.doubleSided) features |= kMeshTwoSided;
    if (!m.transparent) features |= kMeshOpaque;
  }
  std::string why;
  MeshProgram* program = programs_.Get(features, &why);
  if (!program) {
    if (!why.empty()) Log::Error("renderer: {}", why);  // once: a failed variant is not tried again
    return;
  }
  const MeshProgram& p = *program;

  if (m.doubleSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  const GLint ref = std::clamp(m.stencilRef, 0, 255);
  const GLenum stencilFunction = StencilFunction(m.stencilComp);
  if (m.writeStencil) {
    // Depth-tested so that what stands in front of the portal hides the other world, but
    // writing no depth so that the other world behind the portal plane can still be drawn.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, ref, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(0xFF);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
  } else {
    // The stencil test costs every fragment: on only for a draw that compares.
    if (stencilFunction == GL_ALWAYS) {
      glDisable(GL_STENCIL_TEST);
    } else {
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(stencilFunction, ref, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glStencilMask(0x00);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(m.transparent ? GL_FALSE : GL_TRUE);
    if (m.transparent) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
  }

  programs_.Use(*program);
  const glm::mat4 mvp = flip_ * frame.camera.projection * frame.camera.view * draw.model;
  // The cofactor matrix is the inverse transpose up to scale (the shader normalises), and unlike
  // the inverse it exists when a scale is 0, as at the start of a grow tween.
  const glm::mat3 m3(draw.model);
  const float det = glm::determinant(m3);
  glm::mat3 normalMatrix(glm::cross(m3[1], m3[2]), glm::cross(m3[2], m3[0]), glm::cross(m3[0], m3[1]));
  if (det < 0) normalMatrix = -normalMatrix;
  // A mirroring model turns the triangles' winding over, and so does an image drawn upside down.
  glFrontFace((det < 0) != topRowFirst_ ? GL_CW : GL_CCW);
  glUniformMatrix4fv(p.mvp, 1, GL_FALSE, glm::value_ptr(mvp));
  glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniformMatrix4fv(p.dissolveSpace, 1, GL_FALSE, glm::value_ptr(m.dissolveSpace));
  glUniform4f(p.uvTransform, m.uvTiling.x, m.uvTiling.y, m.uvOffset.x, m.uvOffset.y);
  glm::vec4 color = m.color, dissolveColor = m.dissolveColor;
  if (GradedBeforehand(features)) {
    color = glm::vec4(grade_.matrix * glm::vec3(color) + grade_.offset, color.w);
    dissolveColor = glm::vec4(grade_.matrix * glm::vec3(dissolveColor) + grade_.offset, dissolveColor.w);
  }
  glUniform4fv(p.color, 1, glm::value_ptr(color));
  const glm::vec3 dir =
      glm::length(frame.light.direction) > 0 ? glm::normalize(frame.light.direction) : glm::vec3(0, -1, 0);
  glUniform3fv(p.lightDirection, 1, glm::value_ptr(dir));
  glUniform3fv(p.lightColor, 1, glm::value_ptr(frame.light.color));
  glUniform3fv(p.ambient, 1, glm::value_ptr(frame.light.ambient));
  glUniform1f(p.dissolveHeight, m.dissolveHeight);
  glUniform4fv(p.dissolveColor, 1, glm::value_ptr(dissolveColor));
  if (features & kMeshTextured) {
    glUniform1i(p.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.Get(m.texture));
    // Repeating only when tiled: otherwise the far edge would bleed into the near one.
    const bool tiled = m.uvTiling != glm::vec2(1.0f) || m.uvOffset != glm::vec2(0.0f);
    glBindSampler(0, tiled ? repeatSampler_ : clampSampler_);
  }
  if (!draw.geometry) {
    meshes_->Draw(draw.mesh);
    return;
  }
  // Joint matrices outside the frame's list leave the mesh rigid rather than read past it.
  const bool skinned = draw.jointCount > 0 && draw.firstJoint >= 0 &&
                       static_cast<size_t>(draw.firstJoint) + static_cast<size_t>(draw.jointCount) <= frame.joints.size();
  const int joints = skinned ? std::min(draw.jointCount, kMaxSkinJoints) : 0;
  glUniform1i(p.jointCount, joints);
  if (joints > 0)
    glUniformMatrix4fv(p.joints, joints, GL_FALSE, glm::value_ptr(frame.joints[static_cast<size_t>(draw.firstJoint)]));
  glUniform4fv(p.shapeWeights, 1, draw.blendShapeWeights.data());
  geometries_->Draw(draw.geometry, draw.submesh);
}

void WorldPass::DrawPoints(const FrameDescription& frame, float pixelScale) {
  if (frame.points.empty()) return;
  points_.Use();
  const glm::mat4 viewProjection = flip_ * frame.camera.projection * frame.camera.view;
  glUniformMatrix4fv(pointsViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(pointsVao_);
  glBindBuffer(GL_ARRAY_BUFFER, pointsBuffer_);
  // Every cloud in one upload, into a buffer that only grows: the frame before has been read back,
  // so it is free to refill (a new store each frame would be the driver's allocation each frame).
  pointScratch_.clear();
  for (const PointsDraw& cloud : frame.points) {
    const bool perPoint = cloud.colors.size() == cloud.points.size();
    for (size_t i = 0; i < cloud.points.size(); ++i) {
      const glm::vec3& p = cloud.points[i];
      const glm::vec4& c = perPoint ? cloud.colors[i] : cloud.color;
      pointScratch_.insert(pointScratch_.end(), {p.x, p.y, p.z, c.x, c.y, c.z, c.w});
    }
  }
  if (pointScratch_.empty()) return;
  const size_t bytes = pointScratch_.size() * sizeof(float);
  if (bytes > pointsBufferBytes_) {
    pointsBufferBytes_ = bytes + bytes / 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pointsBufferBytes_), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), pointScratch_.data());
  GLint first = 0;
  for (const PointsDraw& cloud : frame.points) {
    if (cloud.points.empty()) continue;
    glUniform1f(pointsSize_, std::clamp(cloud.sizePixels * pixelScale, 1.0f, maxPointSize_));
    glDrawArrays(GL_POINTS, first, static_cast<GLsizei>(cloud.points.size()));
    first += static_cast<GLint>(cloud.points.size());
  }
}

}  // namespace engine
