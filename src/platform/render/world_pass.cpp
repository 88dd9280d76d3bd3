#include "platform/render/world_pass.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <glm/gtc/type_ptr.hpp>

#include "platform/log/log.h"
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

bool WorldPass::BuildMeshProgram(MeshProgram& p, std::string* error) {
  const bool skinned = p.skinned, dissolve = p.dissolve;
  std::string defines;
  if (skinned) defines = fmt::format("#define SKINNED 1\n#define MAX_JOINTS {}\n", kMaxSkinJoints);
  if (dissolve) {
    defines += fmt::format(
        "#define DISSOLVE 1\n#define DISSOLVE_SCALE {:.6f}\n#define DISSOLVE_HIDDEN {:.6f}\n"
        "#define DISSOLVE_EDGE {:.6f}\n",
        kDissolveHeightScale, kDissolveHidden, kDissolveEdgeWidth);
  }
  const char* name = skinned ? (dissolve ? "skinned mesh (dissolve)" : "skinned mesh")
                             : (dissolve ? "mesh (dissolve)" : "mesh");
  if (!p.program.Build(name, shaders::kMeshVertex, shaders::kMeshFragment, error, defines)) {
    return false;
  }
  const GlProgram& g = p.program;
  p.mvp = g.Uniform("uMvp");
  p.normalMatrix = g.Uniform("uNormalMatrix");
  p.dissolveSpace = g.Uniform("uDissolveSpace");
  p.uvTransform = g.Uniform("uUvTransform");
  p.color = g.Uniform("uColor");
  p.lit = g.Uniform("uLit");
  p.lightDirection = g.Uniform("uLightDirection");
  p.lightColor = g.Uniform("uLightColor");
  p.ambient = g.Uniform("uAmbient");
  p.dissolveHeight = g.Uniform("uDissolveHeight");
  p.dissolveColor = g.Uniform("uDissolveColor");
  p.texture = g.Uniform("uTexture");
  if (skinned) {
    p.joints = g.Uniform("uJoints");
    p.jointCount = g.Uniform("uJointCount");
    p.shapeWeights = g.Uniform("uShapeWeights");
  }
  p.grade->Find(g);
  return true;
}

const WorldPass::MeshProgram* WorldPass::Program(bool skinned, bool dissolve) {
  MeshProgram& p = skinned ? (dissolve ? skinnedDissolve_ : skinnedPlain_) : (dissolve ? dissolve_ : plain_);
  if (p.program.id() || p.failed) return p.failed ? nullptr : &p;
  std::string why;
  if (!BuildMeshProgram(p, &why)) {
    p.failed = true;
    Log::Error("renderer: {}; such meshes are not drawn", why);
    return nullptr;
  }
  p.program.Use();
  p.grade->Set(grade_, size_);
  return &p;
}

void WorldPass::GradeUniforms::Find(const GlProgram& program) {
  multiply = program.Uniform("uGradeMultiply");
  contrast = program.Uniform("uGradeContrast");
  saturation = program.Uniform("uGradeSaturation");
  vignette = program.Uniform("uGradeVignette");
  vignetteColor = program.Uniform("uGradeVignetteColor");
  screen = program.Uniform("uGradeScreen");
}

void WorldPass::GradeUniforms::Set(const ColorGrade& g, glm::vec2 size) const {
  const glm::vec3 m = g.tint * std::exp2(g.exposure);
  glUniform3f(multiply, m.x, m.y, m.z);
  glUniform1f(contrast, g.contrast);
  glUniform1f(saturation, g.saturation);
  glUniform1f(vignette, std::clamp(g.vignette, 0.0f, 1.0f));
  glUniform3f(vignetteColor, g.vignetteColor.x, g.vignetteColor.y, g.vignetteColor.z);
  glUniform2f(screen, size.x, size.y);
}

bool WorldPass::Init(std::string* error) {
  for (auto [p, dissolve, skinned, grade] : {std::tuple{&plain_, false, false, &plainGrade_},
                                              {&dissolve_, true, false, &dissolveGrade_},
                                              {&skinnedPlain_, false, true, &skinnedPlainGrade_},
                                              {&skinnedDissolve_, true, true, &skinnedDissolveGrade_}}) {
    p->dissolve = dissolve;
    p->skinned = skinned;
    p->grade = grade;
  }
  // The plain variant now, so that a driver that cannot build the mesh shader fails here.
  if (!BuildMeshProgram(plain_, error)) return false;
  if (!points_.Build("points", shaders::kPointsVertex, shaders::kPointsFragment, error)) return false;
  pointsViewProjection_ = points_.Uniform("uViewProjection");
  pointsGrade_.Find(points_);
  pointsSize_ = points_.Uniform("uPointSize");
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
                     bool topRowFirst) {
  topRowFirst_ = topRowFirst;
  flip_ = topRowFirst ? glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 1, 0),
                                  glm::vec4(0, 0, 0, 1))
                      : glm::mat4(1.0f);
  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const glm::vec2 size(static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
  grade_ = grade;
  size_ = size;
  for (auto [program, uniforms] : {std::pair{&plain_.program, &plainGrade_}, {&dissolve_.program, &dissolveGrade_},
                                   {&skinnedPlain_.program, &skinnedPlainGrade_},
                                   {&skinnedDissolve_.program, &skinnedDissolveGrade_}, {&points_, &pointsGrade_}}) {
    if (!program->id()) continue;  // not built yet: it takes the grade when it is
    program->Use();
    uniforms->Set(grade, size);
  }
  // The clear colour is graded as the fragments are.
  glm::vec4 clear = frame.camera.clearColor;
  {
    const glm::vec3 m = grade.tint * std::exp2(grade.exposure);
    glm::vec3 c = glm::vec3(clear) * m;
    c = (c - 0.5f) * grade.contrast + 0.5f;
    const float luma = glm::dot(c, glm::vec3(0.2126f, 0.7152f, 0.0722f));
    c = glm::clamp(glm::mix(glm::vec3(luma), c, grade.saturation), 0.0f, 1.0f);
    clear = glm::vec4(c, clear.w);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(clear.x, clear.y, clear.z, 1.0f);
  glClearDepthf(1.0f);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_STENCIL_TEST);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);

  DrawMeshes(frame.background, frame, textures);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  DrawMeshes(frame.world, frame, textures);
  DrawPoints(frame);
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

void WorldPass::DrawMeshes(const std::vector<MeshDraw>& draws, const FrameDescription& frame,
                           TextureCache& textures) {
  // Masks first so that every other draw sees the stencil they write; transparent draws last,
  // farthest first, list order breaking ties so the result never depends on the sort.
  order_.clear();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (draws[i].material.writeStencil) order_.push_back(i);
  }
  const size_t firstOpaque = order_.size();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (!draws[i].material.writeStencil && !draws[i].material.transparent) order_.push_back(i);
  }
  const size_t firstTransparent = order_.size();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (!draws[i].material.writeStencil && draws[i].material.transparent) order_.push_back(i);
  }
  auto depth = [&](size_t i) { return (frame.camera.view * draws[i].model[3]).z; };
  std::stable_sort(order_.begin() + static_cast<std::ptrdiff_t>(firstTransparent), order_.end(),
                   [&](size_t a, size_t b) { return depth(a) < depth(b); });
  // Opaque draws by program, then nearest first: fewer program switches, and the depth test
  // rejects hidden fragments before they are shaded (most of a software rasteriser's time).
  auto dissolving = [&](size_t i) { return draws[i].material.dissolveHeight < kDissolveShown; };
  std::stable_sort(order_.begin() + static_cast<std::ptrdiff_t>(firstOpaque),
                   order_.begin() + static_cast<std::ptrdiff_t>(firstTransparent), [&](size_t a, size_t b) {
                     if (dissolving(a) != dissolving(b)) return dissolving(b);
                     return depth(a) > depth(b);
                   });
  for (size_t i : order_) DrawMesh(draws[i], frame, textures);
}

void WorldPass::DrawMesh(const MeshDraw& draw, const FrameDescription& frame, TextureCache& textures) {
  const DrawMaterial& m = draw.material;
  if (m.dissolveHeight <= kDissolveHidden) return;  // fully dissolved, stencil mask included
  const bool shown = m.dissolveHeight >= kDissolveShown;
  const MeshProgram* variant = Program(draw.geometry != nullptr, !shown);
  if (!variant) return;
  const MeshProgram& p = *variant;

  if (m.doubleSided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  const GLint ref = std::clamp(m.stencilRef, 0, 255);
  if (m.writeStencil) {
    // Depth-tested so that what stands in front of the portal hides the other world, but
    // writing no depth so that the other world behind the portal plane can still be drawn.
    glStencilFunc(GL_ALWAYS, ref, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilMask(0xFF);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
  } else {
    glStencilFunc(StencilFunction(m.stencilComp), ref, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0x00);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(m.transparent ? GL_FALSE : GL_TRUE);
    if (m.transparent) {
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
  }

  p.program.Use();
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
  glUniform4fv(p.color, 1, glm::value_ptr(m.color));
  glUniform1i(p.lit, m.unlit ? 0 : 1);
  const glm::vec3 dir =
      glm::length(frame.light.direction) > 0 ? glm::normalize(frame.light.direction) : glm::vec3(0, -1, 0);
  glUniform3fv(p.lightDirection, 1, glm::value_ptr(dir));
  glUniform3fv(p.lightColor, 1, glm::value_ptr(frame.light.color));
  glUniform3fv(p.ambient, 1, glm::value_ptr(frame.light.ambient));
  glUniform1f(p.dissolveHeight, m.dissolveHeight);
  glUniform4fv(p.dissolveColor, 1, glm::value_ptr(m.dissolveColor));
  glUniform1i(p.texture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, textures.Get(m.texture));
  // Repeating only when tiled: otherwise the far edge would bleed into the near one.
  const bool tiled = m.uvTiling != glm::vec2(1.0f) || m.uvOffset != glm::vec2(0.0f);
  glBindSampler(0, tiled ? repeatSampler_ : clampSampler_);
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

void WorldPass::DrawPoints(const FrameDescription& frame) {
  if (frame.points.empty()) return;
  points_.Use();
  const glm::mat4 viewProjection = flip_ * frame.camera.projection * frame.camera.view;
  glUniformMatrix4fv(pointsViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  glStencilMask(0x00);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(pointsVao_);
  glBindBuffer(GL_ARRAY_BUFFER, pointsBuffer_);
  for (const PointsDraw& cloud : frame.points) {
    if (cloud.points.empty()) continue;
    const bool perPoint = cloud.colors.size() == cloud.points.size();
    pointScratch_.clear();
    pointScratch_.reserve(cloud.points.size() * 7);
    for (size_t i = 0; i < cloud.points.size(); ++i) {
      const glm::vec3& p = cloud.points[i];
      const glm::vec4& c = perPoint ? cloud.colors[i] : cloud.color;
      pointScratch_.insert(pointScratch_.end(), {p.x, p.y, p.z, c.x, c.y, c.z, c.w});
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pointScratch_.size() * sizeof(float)),
                 pointScratch_.data(), GL_STREAM_DRAW);
    glUniform1f(pointsSize_, std::clamp(cloud.sizePixels, 1.0f, maxPointSize_));
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(cloud.points.size()));
  }
}

}  // namespace engine
