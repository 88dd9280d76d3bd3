// What the scene renderer puts in a frame, read from the description (no GL needed).
#include "platform/render/scene_renderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/blur_effect.h"
#include "platform/render/camera.h"
#include "platform/render/camera_background.h"
#include "platform/render/frame_description.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/render_space.h"
#include "platform/render/scene_material.h"
#include "platform/render/shader_globals.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Builds small scenes on a 400 by 800 pixel screen and keeps the description made from them. The
// pixel positions and sizes expected in the tests below follow from that screen size.
class SceneRendering : public testing_support::EngineTest {
 protected:
  SceneRendering() { engine->Screen().SetNativeSize(400, 800); }

  // The tag is what makes this the scene's main camera. The angles are in degrees.
  Camera& MakeCamera(glm::vec3 position = {0, 0, 0}, glm::vec3 euler = {0, 0, 0}) {
    ObjectHandle h = Create("Main Camera");
    h->SetTag("MainCamera");
    h->GetTransform().SetPosition(position);
    h->GetTransform().SetEulerAngles(euler);
    return h->AddComponent<Camera>();
  }
  // Creates an object with a single material on its renderer. Without a parent it stands at the
  // top of the scene; reach the object itself through the returned renderer.
  MeshRenderer& MakeMesh(const char* name, MaterialAsset material, ObjectHandle parent = {}, int layer = 0) {
    ObjectHandle h = Create(name, parent);
    h->SetLayer(layer);
    auto& r = h->AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::move(material));
    return r;
  }
  // Makes a new material on every call, so two meshes share one only when a test passes them the
  // same pointer.
  static MaterialAsset Mat(const char* shader = "Velkin/Dissolve") {
    return std::make_shared<Material>(shader);
  }

  // Refills the one frame member, so a second call replaces what the first one described and
  // references into the frame should not be kept across calls.
  const FrameDescription& Describe() {
    renderer.Describe(*engine, frame);
    return frame;
  }
  // Where a point of the engine's world lands in normalized device coordinates.
  glm::vec3 Ndc(glm::vec3 world) const {
    // Follows the renderer's own path: engine world to render space, then view, then projection.
    // The division by w makes sense only for points in front of the camera, where w is positive.
    const glm::vec4 clip =
        frame.camera.projection * frame.camera.view * glm::vec4(RenderSpacePoint(world), 1);
    return glm::vec3(clip) / clip.w;
  }

  SceneRenderer renderer;
  FrameDescription frame;
};

// One camera pose with three points to look for. The points are in world space and assume the
// camera stands at (0, 1, 0).
struct ViewCase {
  const char* name;
  glm::vec3 euler;  // the camera's
  glm::vec3 ahead;  // a point its forward axis goes through
  glm::vec3 right;  // a point to its right
  glm::vec3 above;  // a point above its axis
};

class SceneCameraView : public SceneRendering, public ::testing::WithParamInterface<ViewCase> {};

// The engine's cameras look along +z of their object with +x to the right (a left-handed world).
TEST_P(SceneCameraView, ProjectsAheadToTheCentreRightToTheRightAndUpUp) {
  const ViewCase& c = GetParam();
  MakeCamera({0, 1, 0}, c.euler);
  Describe();
  EXPECT_EQ(frame.width, 400);
  EXPECT_EQ(frame.height, 800);
  // A point on the forward axis must land in the middle of the screen, at a depth between the near
  // and far planes.
  const glm::vec3 ahead = Ndc(c.ahead);
  EXPECT_NEAR(ahead.x, 0, 1e-4);
  EXPECT_NEAR(ahead.y, 0, 1e-4);
  EXPECT_GT(ahead.z, -1);
  EXPECT_LT(ahead.z, 1);
  EXPECT_GT(Ndc(c.right).x, 0.1f);
  EXPECT_NEAR(Ndc(c.right).y, 0, 1e-4);
  EXPECT_GT(Ndc(c.above).y, 0.1f);
  // Behind the camera is clipped away.
  const glm::vec3 behind = glm::vec3(0, 1, 0) - (c.ahead - glm::vec3(0, 1, 0));
  // The point ahead mirrored through the camera: for the forward pose (0, 1, 5) becomes (0, 1,
  // -5). Ndc would divide the sign of w away, so the clip coordinates are examined directly.
  const glm::vec4 clip = frame.camera.projection * frame.camera.view * glm::vec4(RenderSpacePoint(behind), 1);
  EXPECT_LT(clip.w, 0);
}

// A yaw of 90 turns forward from +z to +x, which carries the camera's right side to -z, hence the
// point (5, 1, -1). A positive pitch looks down: straight ahead is then (0, -4, 0), five units
// below the camera, and its up side faces +z.
INSTANTIATE_TEST_SUITE_P(Poses, SceneCameraView,
                         ::testing::Values(ViewCase{"Forward", {0, 0, 0}, {0, 1, 5}, {1, 1, 5}, {0, 2, 5}},
                                           ViewCase{"YawRight", {0, 90, 0}, {5, 1, 0}, {5, 1, -1}, {5, 2, 0}},
                                           ViewCase{
                                               "PitchDown", {90, 0, 0}, {0, -4, 0}, {1, -4, 0}, {0, -4, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendering, DrawsActiveRenderersOnTheCameraLayersOnly) {
  Camera& camera = MakeCamera();
  // Only this layer is hidden, so the mesh named Other is the one left out by the mask.
  camera.HideLayers(MaskOf(kLayerAnotherWorld));
  MakeMesh("World", Mat(), {}, kLayerARWorld);
  MakeMesh("Other", Mat(), {}, kLayerAnotherWorld);
  // Two separate switches are covered: here the whole object is inactive, and on the next line
  // only the renderer component is disabled.
  MakeMesh("Off", Mat()).GetObject().SetActive(false);
  MakeMesh("Disabled", Mat()).SetEnabled(false);
  MeshRenderer& two = MakeMesh("TwoMaterials", Mat(), {}, kLayerARVelkin);
  // The empty middle slot yields no draw, so three slots give two draws.
  two.SetSharedMaterials({Mat(), nullptr, Mat("Velkin/Unlit")});
  two.mesh = PrimitiveMesh::Capsule;

  Describe();
  ASSERT_EQ(frame.world.size(), 3u);  // World, and TwoMaterials' two materials
  // Draws 1 and 2 both belong to TwoMaterials, in slot order: the first carries its mesh kind, the
  // second the unlit shader.
  EXPECT_EQ(frame.world[1].mesh, MeshKind::Capsule);
  EXPECT_TRUE(frame.world[2].material.unlit);

  // Showing the layer again adds Other: 3 + 1 draws. It also shows that the frame was refilled,
  // since appending to the old one would have given 7.
  camera.ShowLayers(MaskOf(kLayerAnotherWorld));
  Describe();
  EXPECT_EQ(frame.world.size(), 4u);
}

TEST_F(SceneRendering, PlacesMeshesWhereTheirObjectsAre) {
  MakeCamera({0, 0, -3});
  MeshRenderer& box = MakeMesh("Box", Mat());
  box.GetTransform().SetPosition({0.5f, 0.25f, 2});
  // Three different factors, so that an exchange of axes would show in the lengths below.
  box.GetTransform().SetLocalScale({2, 3, 4});
  Describe();
  ASSERT_EQ(frame.world.size(), 1u);
  // Column 3 of the matrix holds the position, and columns 0 to 2 hold the object's axes, whose
  // lengths are its scale.
  const glm::mat4& model = frame.world[0].model;
  EXPECT_EQ(glm::vec3(model[3]), RenderSpacePoint({0.5f, 0.25f, 2}));
  // The mesh's faces keep their size along each axis.
  EXPECT_FLOAT_EQ(glm::length(glm::vec3(model[0])), 2);
  EXPECT_FLOAT_EQ(glm::length(glm::vec3(model[1])), 3);
  EXPECT_FLOAT_EQ(glm::length(glm::vec3(model[2])), 4);
  // A proper placement stays proper, so the renderer keeps the meshes' winding.
  EXPECT_GT(glm::determinant(glm::mat3(model)), 0);
}

// The cut sweeps a character made of several meshes from its feet (y 0 of the highest object of its
// layer) to its head, wherever and however large the character stands.
TEST_F(SceneRendering, DissolvesACharacterInTheSpaceOfItsLayersRoot) {
  // The world root, the character's scale and its rotation are all set away from their defaults,
  // so a dissolve space that left any of them in would give other heights.
  MakeCamera({0, 1, -3});
  ObjectHandle world = Create("World");
  world->SetLayer(kLayerARWorld);
  world->GetTransform().SetPosition({1, 0.72f, 2});
  // The character has a layer of its own, which makes it, and not the world above it, the highest
  // object of the head's layer.
  ObjectHandle character = Create("Elvarn", world);
  character->SetLayer(kLayerARVelkin);
  character->GetTransform().SetLocalScale(glm::vec3(0.5f));
  character->GetTransform().SetLocalEulerAngles({0, 30, 0});
  MeshRenderer& head = MakeMesh("Head", Mat(), character, kLayerARVelkin);
  head.GetTransform().SetLocalPosition({0, 1.5f, 0});
  MeshRenderer& chair = MakeMesh("Chair", Mat(), world, kLayerARWorld);
  chair.GetTransform().SetLocalPosition({0.3f, 0.2f, 0});

  Describe();
  ASSERT_EQ(frame.world.size(), 2u);
  // Taken to the character's space, the head's centre is at its local height of 1.5. In the world
  // it stands at 0.72 + 1.5 * 0.5, or 1.47.
  const glm::vec4 headCentre = frame.world[0].material.dissolveSpace * glm::vec4(0, 0, 0, 1);
  EXPECT_NEAR(headCentre.y, 1.5f, 1e-5);
  // The box's top is half a unit above its centre, so it lies at 2.0. The scale of 0.5 does not
  // shrink the distance, because it sits on the root of that space.
  const glm::vec4 headTop = frame.world[0].material.dissolveSpace * glm::vec4(0, 0.5f, 0, 1);
  EXPECT_NEAR(headTop.y, 2.0f, 1e-5);
  // The chair shares its layer with the world object, so its height is measured from there: 0.2,
  // although it stands at 0.92 in the world.
  const glm::vec4 chairCentre = frame.world[1].material.dissolveSpace * glm::vec4(0, 0, 0, 1);
  EXPECT_NEAR(chairCentre.y, 0.2f, 1e-5);
}

// set changes the material or the engine-wide values before they are resolved, and check looks at
// the result.
struct MaterialCase {
  const char* name;
  std::function<void(Material&, ShaderGlobals&)> set;
  std::function<void(const DrawMaterial&)> check;
};

class SceneMaterials : public SceneRendering, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(SceneMaterials, ResolveOwnValuesOverGlobalOnesAndTheShadersKind) {
  Material m("Velkin/Character");
  // Set for every case, so that the defaults case can tell the material's own colour from a
  // default one.
  m.color = {0.5f, 0.25f, 1, 1};
  // The values are changed through the engine's own globals and fetched again on the next line, so
  // both calls must reach the same object.
  GetParam().set(m, ShaderGlobals::Of(*engine));
  const DrawMaterial d = DrawMaterialOf(m, ShaderGlobals::Of(*engine));
  GetParam().check(d);
}

// The cases together spell out the order of lookup: a value on the material wins over a global
// one, a global one over the default, and the shader's name decides the kind of drawing unless a
// value says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Values, SceneMaterials,
    ::testing::Values(MaterialCase{"Defaults", [](Material&, ShaderGlobals&) {},
                                   [](const DrawMaterial& d) {
                                     EXPECT_EQ(d.color, glm::vec4(0.5f, 0.25f, 1, 1));
                                     EXPECT_EQ(d.dissolveHeight, kDissolveAlwaysShown);
                                     EXPECT_EQ(d.stencilComp, kStencilAlways);
                                     EXPECT_EQ(d.stencilRef, kDefaultStencilRef);
                                     EXPECT_FALSE(d.writeStencil || d.transparent || d.unlit ||
                                                  d.doubleSided);
                                   }},
                      MaterialCase{"GlobalDissolveHeight",
                                   [](Material&, ShaderGlobals& g) { g.SetFloat("_DissolveHeight", -2.4f); },
                                   [](const DrawMaterial& d) { EXPECT_EQ(d.dissolveHeight, -2.4f); }},
                      MaterialCase{"OwnDissolveHeightOverGlobal",
                                   [](Material& m, ShaderGlobals& g) {
                                     // Both places get a value, so the result shows which of them
                                     // wins.
                                     g.SetFloat("_DissolveHeight", -2.4f);
                                     m.SetFloat("_DissolveHeight", 0.5f);
                                   },
                                   [](const DrawMaterial& d) { EXPECT_EQ(d.dissolveHeight, 0.5f); }},
                      MaterialCase{
                          "DissolveColourFromGlobals",
                          [](Material&, ShaderGlobals& g) {
                            g.SetColor("_DissolveColor", {0, 1, 1, 1});
                          },
                          [](const DrawMaterial& d) { EXPECT_EQ(d.dissolveColor, glm::vec4(0, 1, 1, 1)); }},
                      MaterialCase{"OtherWorldStencil",
                                   [](Material& m, ShaderGlobals& g) {
                                     // The global comparison would let everything through; the
                                     // material's own one must replace it.
                                     g.SetInt("_StencilComp", kStencilAlways);
                                     m.SetInt("_StencilComp", kStencilEqual);
                                     m.SetInt("_StencilRef", 4);
                                   },
                                   [](const DrawMaterial& d) {
                                     EXPECT_EQ(d.stencilComp, kStencilEqual);
                                     EXPECT_EQ(d.stencilRef, 4);
                                   }},
                      MaterialCase{"PortalMaskByShader",
                                   [](Material& m, ShaderGlobals&) { m.shader = "Velkin/PortalMask"; },
                                   [](const DrawMaterial& d) { EXPECT_TRUE(d.writeStencil); }},
                      MaterialCase{"MaskSwitchedOffByValue",
                                   [](Material& m, ShaderGlobals&) {
                                     // This shader would write the stencil by its name, but an
                                     // explicit 0 on the material switches that off.
                                     m.shader = "Velkin/StencilMask";
                                     m.SetInt("_StencilWrite", 0);
                                   },
                                   [](const DrawMaterial& d) { EXPECT_FALSE(d.writeStencil); }},
                      MaterialCase{"UnlitTransparentByShader",
                                   [](Material& m, ShaderGlobals&) { m.shader = "Velkin/UnlitTransparent"; },
                                   [](const DrawMaterial& d) { EXPECT_TRUE(d.unlit && d.transparent); }},
                      MaterialCase{"BothFacesAndTiling",
                                   [](Material& m, ShaderGlobals&) {
                                     // A cull value of 0 means that no face is culled, so both
                                     // sides are drawn.
                                     m.SetInt("_Cull", 0);
                                     // The first two components are the tiling and the last two
                                     // the offset.
                                     m.SetColor("_MainTex_ST", {2, 3, 0.5f, 0.25f});
                                   },
                                   [](const DrawMaterial& d) {
                                     EXPECT_TRUE(d.doubleSided);
                                     EXPECT_EQ(d.uvTiling, glm::vec2(2, 3));
                                     EXPECT_EQ(d.uvOffset, glm::vec2(0.5f, 0.25f));
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneRendering, ADissolveOrStencilChangeOnOneRendererLeavesTheSharedAssetsOtherUsers) {
  MakeCamera();
  MaterialAsset shared = Mat();
  MeshRenderer& a = MakeMesh("A", shared);
  MakeMesh("B", shared);
  // GetMaterial gives the renderer a copy of its own, where the shared one would change both
  // meshes. The next line must reach that same copy, as draw 0 is expected to show both changes.
  a.GetMaterial()->SetFloat("_DissolveHeight", -1);
  a.GetMaterial()->SetInt("_StencilComp", kStencilEqual);
  Describe();
  ASSERT_EQ(frame.world.size(), 2u);
  EXPECT_EQ(frame.world[0].material.dissolveHeight, -1);
  EXPECT_EQ(frame.world[0].material.stencilComp, kStencilEqual);
  EXPECT_EQ(frame.world[1].material.dissolveHeight, kDissolveAlwaysShown);
  EXPECT_EQ(frame.world[1].material.stencilComp, kStencilAlways);
}

// A camera picture made of one quad at a fixed place. It counts how often it is asked for, so a
// test can tell whether the renderer wanted it at all.
class FixedImage : public CameraBackground {
 public:
  float fov = 60;
  void CurrentImage(CameraImage& out) override {
    ++calls;
    MeshDraw d;
    d.mesh = MeshKind::Quad;
    // The place is in the picture's own eye space, where the view looks along -z: three units
    // ahead, slightly right and up.
    d.model = glm::translate(glm::mat4(1), {0.2f, 0.1f, -3});
    out.meshes.push_back(d);
    out.verticalFovDegrees = fov;
  }
  int calls = 0;
};

TEST_F(SceneRendering, TheCameraPictureStaysOnTheScreenWhereverTheSceneCameraLooks) {
  FixedImage image;
  image.fov = 50;
  // The engine is handed a pointer to a local object, so the registration is taken back at the end
  // of the test, before the object goes out of scope.
  engine->Services().Set<CameraBackground>(&image);
  // The pose is moved and turned on purpose: the picture must come out the same in eye space
  // whatever these numbers are.
  Camera& camera = MakeCamera({3, 1, -2}, {10, 40, 0});
  camera.fieldOfView = 70;
  Describe();
  ASSERT_EQ(frame.background.size(), 1u);
  // In eye space the quad's centre is where the picture put it, its x and y scaled from the
  // picture's lens to the camera's.
  const float k = std::tan(glm::radians(35.0f)) / std::tan(glm::radians(25.0f));
  // k is tan 35 / tan 25, about 1.50, from half of each lens angle. The quad is therefore expected
  // near (0.30, 0.15), with its depth unchanged. Multiplying by the view has to cancel the
  // camera's pose out of the model.
  const glm::vec4 eye = frame.camera.view * frame.background[0].model * glm::vec4(0, 0, 0, 1);
  EXPECT_NEAR(eye.x, 0.2f * k, 1e-4);
  EXPECT_NEAR(eye.y, 0.1f * k, 1e-4);
  EXPECT_NEAR(eye.z, -3, 1e-4);

  camera.clearMode = CameraClear::SolidColor;
  camera.backgroundColor = {0.2f, 0.4f, 0.6f, 1};
  Describe();
  EXPECT_TRUE(frame.background.empty());
  EXPECT_EQ(frame.camera.clearColor, glm::vec4(0.2f, 0.4f, 0.6f, 1));
  // Still 1 from the first description: with a solid background the picture is not even requested.
  EXPECT_EQ(image.calls, 1);
  engine->Services().Set<CameraBackground>(nullptr);
}

TEST_F(SceneRendering, ParticlesAreWorldPointsOrSquaresOnTheirCanvas) {
  MakeCamera({0, 0, -2});
  // Makes a system with two particles 0.1 apart that share a size and colour.
  auto particlesAt = [&](const char* name, ObjectHandle parent, glm::vec3 where) -> ParticleSystem& {
    ObjectHandle h = Create(name, parent);
    auto& ps = h->AddComponent<ParticleSystem>();
    Particle p;
    p.position = where;
    // A size in world units. Seen from 2 away on an 800 pixel high screen, it comes to about 34.6
    // pixels.
    p.size = 0.1f;
    p.color = {1, 0.5f, 0, 1};
    std::vector<Particle> list{p, p};
    list[1].position += glm::vec3(0.1f, 0, 0);
    ps.SetParticles(list);
    return ps;
  };
  particlesAt("Sparkles", {}, {0, 0, 0});

  ObjectHandle canvasObject = Create("TapCanvas");
  // The same as the screen's size, so one canvas unit is one pixel in the numbers below.
  canvasObject->AddComponent<Canvas>().referenceResolution = {400, 800};
  ObjectHandle burst = Create("Burst", canvasObject);
  burst->AddComponent<UiRect>().SetAnchoredPosition({-100, 200});
  ParticleSystem& ui = particlesAt("", canvasObject, {});
  ui.GetObject().SetActive(false);  // only the burst below
  ObjectHandle tapped = Create("Spark", burst);
  tapped->AddComponent<UiRect>();
  ParticleSystem& onCanvas = tapped->AddComponent<ParticleSystem>();
  Particle p;
  // Particle positions are in world space, so the offset is added to the object's own position
  // there.
  p.position = tapped->GetTransform().Position() + glm::vec3(10, 0, 0);
  p.size = 20;
  p.color = {1, 1, 1, 1};
  std::vector<Particle> one{p};
  onCanvas.SetParticles(one);

  Describe();
  // The two particles of one system are gathered in a single entry. The canvas ones are absent
  // here, because they go to the UI list as squares.
  ASSERT_EQ(frame.points.size(), 1u);
  EXPECT_EQ(frame.points[0].points.size(), 2u);
  EXPECT_EQ(frame.points[0].colors[0], glm::vec4(1, 0.5f, 0, 1));
  // 0.1 m at 2 m on an 800-pixel screen with a 60 degree lens.
  EXPECT_NEAR(frame.points[0].sizePixels, 0.1f * 800 / (2 * std::tan(glm::radians(30.0f))) / 2, 0.01f);
  ASSERT_EQ(frame.ui.size(), 1u);
  // The canvas is the screen: centre (200, 400) top-left pixels; the burst 100 left, 200 up; the
  // particle 10 right of it.
  EXPECT_NEAR(frame.ui[0].center.x, 110, 1e-3);
  EXPECT_NEAR(frame.ui[0].center.y, 200, 1e-3);
  EXPECT_EQ(frame.ui[0].size, glm::vec2(20, 20));

  // Switching the canvas off removes the particles under it, while the system out in the world
  // stays.
  canvasObject->GetComponent<Canvas>()->SetEnabled(false);
  Describe();
  EXPECT_TRUE(frame.ui.empty());
  EXPECT_EQ(frame.points.size(), 1u);
}

TEST_F(SceneRendering, TheLookComesFromTheCamerasBlurAndTheActiveVolume) {
  Camera& camera = MakeCamera();
  auto& blur = camera.GetObject().AddComponent<BlurEffect>();
  ObjectHandle volume = Create("Volume");
  auto profile = std::make_shared<PostProcessProfile>();
  profile->exposure = 0.5f;
  // The profile's tint has an alpha, but the grade takes only the three colour components.
  profile->tint = {1, 0.9f, 0.8f, 1};
  profile->vignette = 0.3f;
  volume->AddComponent<PostProcessVolume>().profile = profile;
  Describe();
  EXPECT_TRUE(frame.blur);
  EXPECT_EQ(frame.grade.exposure, 0.5f);
  EXPECT_EQ(frame.grade.tint, glm::vec3(1, 0.9f, 0.8f));
  EXPECT_EQ(frame.grade.vignette, 0.3f);

  // With the blur disabled and the volume's object inactive, the frame must return to neutral
  // values and keep nothing of the previous description.
  blur.SetEnabled(false);
  volume->SetActive(false);
  Describe();
  EXPECT_FALSE(frame.blur);
  EXPECT_EQ(frame.grade.exposure, 0);
  EXPECT_EQ(frame.grade.vignette, 0);
}

TEST_F(SceneRendering, UiFollowsCanvasOrderAndLeavesOutWhatIsOff) {
  auto canvas = [&](const char* name, int order) {
    ObjectHandle h = Create(name);
    auto& c = h->AddComponent<Canvas>();
    c.sortOrder = order;
    // The screen is 400 pixels wide and the reference 800, so every position, size and font size
    // below is halved.
    c.referenceResolution = {800, 1600};  // half a pixel per unit
    return h;
  };
  auto image = [&](const char* name, ObjectHandle parent, glm::vec2 at, glm::vec2 size,
                   glm::vec4 color) -> Image& {
    ObjectHandle h = Create(name, parent);
    h->AddComponent<UiRect>().SetSize(size);
    // Relative to the canvas's centre with y pointing up, while the resulting draws count pixels
    // from the top left.
    h->GetTransform().SetLocalPosition({at.x, at.y, 0});
    auto& i = h->AddComponent<Image>();
    i.color = Color::From(color);
    return i;
  };
  ObjectHandle top = canvas("Top", 10);
  ObjectHandle hud = canvas("HUD", 0);
  ObjectHandle off = canvas("Off", 5);
  // Created first but on the canvas with the highest order, so it must come out last.
  image("Flash", top, {0, 0}, {800, 1600}, {1, 1, 1, 1});
  Image& button = image("Button", hud, {100, -200}, {200, 100}, {1, 0, 0, 1});
  // Covers the whole canvas but is fully transparent, and therefore gives no draw.
  image("Clear", hud, {0, 0}, {800, 1600}, {0, 0, 0, 0});
  image("Hidden", off, {0, 0}, {10, 10}, {0, 1, 0, 1});
  off->GetComponent<Canvas>()->SetEnabled(false);
  button.GetTransform().SetLocalEulerAngles({0, 0, 30});

  auto sprite = std::make_shared<Sprite>();
  sprite->texture = std::make_shared<Texture>(64, 32);
  // On the 64 by 32 texture this rectangle runs from 16 to 48 across and from 8 to 24 down, which
  // gives the uv range 0.25 to 0.75 on both axes.
  sprite->rect = {16, 8, 32, 16};
  button.sprite = sprite;

  ObjectHandle label = Create("Label", hud);
  label->AddComponent<UiRect>().SetSize({400, 100});
  auto& text = label->AddComponent<Text>();
  text.text = "<b>写真</b> <color=#ff0>OK</color>";
  text.fontSize = 40;
  text.alignment = TextAlignment::LowerRight;

  Describe();
  // Five elements were made. The transparent one and the one on the disabled canvas drop out.
  ASSERT_EQ(frame.ui.size(), 3u);  // button, label (HUD), then the flash on top
  const UiDraw& b = frame.ui[0];
  EXPECT_NEAR(b.center.x, 200 + 50, 1e-3);
  EXPECT_NEAR(b.center.y, 400 + 100, 1e-3);  // 200 units down on a half-scale canvas, y from the top
  EXPECT_NEAR(b.size.x, 100, 1e-3);
  EXPECT_NEAR(b.size.y, 50, 1e-3);
  EXPECT_NEAR(b.rotationDegrees, 30, 1e-3);
  EXPECT_EQ(b.uv, glm::vec4(0.25f, 0.25f, 0.75f, 0.75f));
  EXPECT_EQ(b.texture, sprite->texture);
  const UiDraw& t = frame.ui[1];
  // The tags are still in the text at this stage; the description passes it on as written.
  EXPECT_EQ(t.text, text.text);
  EXPECT_FLOAT_EQ(t.fontSize, 20);
  // The single corner alignment is split into a horizontal and a vertical one.
  EXPECT_EQ(t.align, TextAlign::Right);
  EXPECT_EQ(t.verticalAlign, TextVerticalAlign::Bottom);
  EXPECT_EQ(frame.ui[2].size, glm::vec2(400, 800));
}

TEST_F(SceneRendering, WithoutAMainCameraOnlyTheUiIsDrawn) {
  MakeMesh("Box", Mat());
  ObjectHandle hud = Create("HUD");
  hud->AddComponent<Canvas>();
  // An image without a sprite still counts as something to draw, so one UI entry is expected.
  Create("Bar", hud)->AddComponent<Image>();
  Describe();
  EXPECT_TRUE(frame.world.empty());
  EXPECT_EQ(frame.ui.size(), 1u);
  // Without a camera to supply a colour, the frame is cleared to opaque black.
  EXPECT_EQ(frame.camera.clearColor, glm::vec4(0, 0, 0, 1));
}

}  // namespace
