#pragma once
// What the renderer draws in one frame, as plain data. The scene side fills it (culling by layer,
// resolving per-material over global shader values) and the renderer only draws it.
//
// Coordinates: the 3D parts use the caller's view and projection (right-handed, camera looking
// down -Z as glm::lookAt and glm::perspective build them). The UI uses screen pixels with the
// origin at the top-left and y growing downwards.
//
// Sections: constants (dissolve heights, stencil comparisons), 3D draws, UI draws, the frame.
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace engine {
struct MeshGeometry;
}

namespace engine {

// --- Dissolve heights ("_DissolveHeight"). The height coordinate of a fragment is
// h = kDissolveHeightScale * y + kDissolveHidden, with y measured in the draw's dissolve space
// (see DrawMaterial::dissolveSpace), so a 1.6-unit character standing on y = 0 spans exactly
// -2.4 (feet) .. 2 (head). A fragment is kept while h <= dissolveHeight. Whatever the geometry,
// a height at or below kDissolveHidden draws nothing and one at or above kDissolveShown draws all.
inline constexpr float kDissolveHidden = -2.4f;
inline constexpr float kDissolveShown = 2.0f;
inline constexpr float kDissolveAlwaysShown = 100.0f;  // left on materials that outlive the dissolve
inline constexpr float kDissolveHeightScale = (kDissolveShown - kDissolveHidden) / 1.6f;
inline constexpr float kDissolveEdgeWidth = 0.05f;  // height units painted dissolveColor below the cut

// --- Stencil comparison ("_StencilComp"), numbered as the engine's comparison functions:
// 1 never, 2 less, 3 equal, 4 less-equal, 5 greater, 6 not-equal, 7 greater-equal, 8 always.
// The comparison reads "stencilRef <op> stored value". 0 (disabled) and unknown values act as always.
inline constexpr int kStencilAlways = 8;  // the real world: drawn whatever the stencil holds
inline constexpr int kStencilEqual = 3;   // the other world: only where the portal mask wrote stencilRef

// --- 3D draws

// Unit-sized and centred on the origin, each fitting the cube [-0.5, 0.5]^3; scale with the model
// matrix. Box: 1 x 1 x 1. Sphere: diameter 1. Capsule: height 1 along y, radius 0.25.
// Cylinder: height 1 along y, diameter 1, capped. Plane: 1 x 1 in XZ facing +y.
// Quad: 1 x 1 in XY facing +z. UVs have v = 0 at the bottom, which for the plane is its +z edge,
// so a texture reads upright on a quad seen from +z and on a plane seen from above and +z.
enum class MeshKind { Box, Sphere, Capsule, Cylinder, Plane, Quad };

struct DrawMaterial {
  glm::vec4 color{1.0f};                   // multiplies the texture; alpha is used when transparent
  std::shared_ptr<const Texture> texture;  // optional; re-uploaded when its revision changes
  glm::vec2 uvTiling{1.0f};                // tiled or offset, the texture repeats; else clamps
  glm::vec2 uvOffset{0.0f};
  float dissolveHeight = kDissolveAlwaysShown;  // resolved: own "_DissolveHeight" over the global one
  glm::vec4 dissolveColor{0.0f};                // edge glow near the cut; alpha 0 paints no edge
  // Object space of the mesh -> the space whose y is the dissolve height coordinate. Identity
  // dissolves each mesh in its own object space; inverse(characterRoot) * model sweeps a whole
  // character made of several meshes from its feet to its head.
  glm::mat4 dissolveSpace{1.0f};
  int stencilComp = kStencilAlways;
  int stencilRef = 0;         // 0..255
  bool writeStencil = false;  // the portal mask: writes stencilRef where it passes the depth test,
                              // draws no colour and no depth, and is drawn before everything else
  bool transparent = false;   // alpha-blended, drawn after the opaque draws, back to front
  bool unlit = false;         // colour * texture only; otherwise one directional light + ambient
  bool doubleSided = false;   // no back-face culling (planes and quads seen from behind)
};

// A unit mesh, or one submesh of a model's geometry (mesh_geometry.h), skinned by `jointCount`
// matrices from FrameDescription::joints (mesh space -> mesh space, the skin's pose) and morphed
// by its blend shape weights (0..1). A rigid model mesh has no joints.
struct MeshDraw {
  MeshKind mesh = MeshKind::Box;
  glm::mat4 model{1.0f};
  DrawMaterial material;
  std::shared_ptr<const MeshGeometry> geometry;  // drawn instead of `mesh` when set
  int submesh = 0;
  int firstJoint = 0;
  int jointCount = 0;
  std::array<float, 4> blendShapeWeights{};  // the first four shapes of the geometry
};

// Screen-sized squares (the point cloud, particles): depth-tested against the world, blended,
// never writing depth.
struct PointsDraw {
  std::vector<glm::vec3> points;  // world space
  std::vector<glm::vec4> colors;  // optional, one per point; `color` for all when the counts differ
  glm::vec4 color{1.0f};
  float sizePixels = 4.0f;
};

struct CameraDraw {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};  // behind the background; alpha is ignored
};

struct DirectionalLight {
  glm::vec3 direction{-0.3f, -1.0f, -0.4f};  // the way the light travels, world space
  glm::vec3 color{0.8f};
  glm::vec3 ambient{0.35f};
};

// The post-processing look, applied to the 3D image only (the UI is drawn after it). The defaults
// change nothing.
struct ColorGrade {
  float exposure = 0.0f;    // stops: the colour is multiplied by 2^exposure
  glm::vec3 tint{1.0f};     // colour filter
  float contrast = 1.0f;    // around mid-grey
  float saturation = 1.0f;  // 0 grey, 1 unchanged
  float vignette = 0.0f;    // 0 none .. 1 corners fully vignetteColor
  glm::vec3 vignetteColor{0.0f};
};

// --- UI draws

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

// One UI element in screen pixels, drawn in list order over the 3D image. It is a text when
// `text` is not empty (the image fields are then ignored), otherwise a quad of `color` times
// `texture`. A rotated or scaled element turns and scales about its pivot.
struct UiDraw {
  glm::vec2 center{0.0f};                  // centre of the rect before rotation and scale
  glm::vec2 size{0.0f};                    // width and height of the rect
  float rotationDegrees = 0;               // positive turns counter-clockwise on screen
  glm::vec2 pivot{0.5f};                   // in the rect, (0, 0) top-left .. (1, 1) bottom-right
  glm::vec2 scale{1.0f};                   // about the pivot; text scales with it
  glm::vec4 color{1.0f};                   // quad tint, or the text colour; alpha fades the whole element
  std::shared_ptr<const Texture> texture;  // optional
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};    // u0, v0, u1, v1 with v = 0 the texture's top row

  // Text: UTF-8 with the rich-text tags <b>, <i> (ignored), <color=#RRGGBB[AA]|name> and
  // <size=N> (pixels), each closed by its </...>. Malformed tags are drawn as written.
  // Lines break at "\n", and at word and CJK boundaries to fit the rect's width when `wrap`.
  // Lines that overflow the rect are still drawn.
  std::string text;
  float fontSize = 32.0f;  // pixels
  TextAlign align = TextAlign::Left;
  TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
  bool bold = false;
  bool wrap = true;
  float lineSpacing = 1.0f;  // multiplies the font's line height
};

// --- The frame

struct FrameDescription {
  int width = 0;
  int height = 0;
  CameraDraw camera;
  DirectionalLight light;
  std::vector<MeshDraw> background;  // the simulated camera image; drawn first, then depth and
                                     // stencil are cleared, so it never hides the world
  std::vector<MeshDraw> world;       // already culled by layer by the caller
  std::vector<glm::mat4> joints;     // the skinned draws' joint matrices, each draw's in a row
  std::vector<PointsDraw> points;
  bool blur = false;  // full-screen blur of the 3D image, under the UI
  ColorGrade grade;
  std::vector<UiDraw> ui;
};

}  // namespace engine
