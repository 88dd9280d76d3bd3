#pragma once
// GLSL ES 3.00 sources of the renderer's programs.
namespace engine::shaders {

// Meshes: colour, texture, light, dissolve cut and colour grade, each by its define (mesh_programs.h).
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Screen-sized squares, graded as the meshes are.
extern const char* const kPointsVertex;
extern const char* const kPointsFragment;
// Full-screen passes drawn as one triangle from gl_VertexID.
extern const char* const kFullscreenVertex;
extern const char* const kCopyFragment;
extern const char* const kBlurFragment;
extern const char* const kGradeFragment;
// UI quads and glyphs in screen pixels.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace engine::shaders
