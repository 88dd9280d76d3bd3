/*
 * Builds a fixed scene that brings together meshes, a portal, a partly dissolved character, still
 * particles, post-processing and a HUD. The simulated phone is aimed first and its pose and field
 * of view are copied to the scene's camera, so both start with the same view. The 3D objects hang
 * under one world root and are placed relative to it, while the HUD and the post-processing object
 * are created apart from it. The returned struct gives the caller handles to the camera, the world
 * root, the HUD and the object the camera must not draw.
 */
#include "sim/frames/sample_ar_scene.h"

#include "platform/loop/engine.h"
#include "platform/object/layers.h"
#include "platform/render/camera.h"
#include "platform/render/frame_description.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/post_process_volume.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "sim/ar/ar_room_simulation.h"

namespace sim {
namespace {

using engine::Color;
using engine::ObjectHandle;

// The camera's culling mask leaves this layer out.
constexpr int kLeftOutLayer = 12;

// Makes a new material on each call, so a property set on one object's material does not show on
// another's.
engine::MaterialAsset MaterialOf(const char* shader, Color color) {
  auto m = std::make_shared<engine::Material>(shader);
  m->color = color;
  return m;
}

// Position and scale are local to the parent, so moving the parent carries the mesh along.
ObjectHandle Mesh(engine::Engine& e, const char* name, ObjectHandle parent, int layer,
                  engine::PrimitiveMesh mesh, glm::vec3 position, glm::vec3 scale,
                  engine::MaterialAsset material) {
  ObjectHandle h = e.CreateObject(name, parent);
  h->SetLayer(layer);
  h->GetTransform().SetLocalPosition(position);
  h->GetTransform().SetLocalScale(scale);
  auto& r = h->AddComponent<engine::MeshRenderer>();
  r.mesh = mesh;
  r.SetSharedMaterial(std::move(material));
  return h;
}

std::shared_ptr<engine::Texture> Stripes() {
  auto t = std::make_shared<engine::Texture>(32, 32);
  t->name = "stripes";
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = t->Pixel(x, y);
      // Diagonal bands four pixels wide: x + y from 0 to 3 is light, 4 to 7 dark, and so on.
      const bool dark = ((x + y) / 4) % 2;
      p[0] = dark ? 40 : 250;
      p[1] = dark ? 120 : 200;
      // Blue rises with y and ends at 31 * 8 = 248, which still fits a byte. The gradient makes a
      // vertically flipped picture noticeable.
      p[2] = static_cast<std::uint8_t>(y * 8);
      p[3] = 255;
    }
  return t;
}

ObjectHandle UiObject(engine::Engine& e, const char* name, ObjectHandle parent, glm::vec2 position,
                      glm::vec2 size) {
  ObjectHandle h = e.CreateObject(name, parent);
  auto& rect = h->AddComponent<engine::UiRect>();
  rect.SetSize(size);
  rect.SetAnchoredPosition(position);
  return h;
}

}  // namespace

SampleArScene BuildSampleArScene(engine::Engine& e, ArRoomSimulation& ar) {
  using engine::PrimitiveMesh;
  SampleArScene s;
  SimCamera& phone = ar.Camera();
  // Must come before the pose is read below. The pose is copied once, so a later move of the phone
  // does not reach this camera through this function.
  phone.LookAt({0.1f, 1.35f, -1.8f}, {0.0f, 0.6f, 0.2f});

  s.camera = e.CreateObject("Main Camera");
  s.camera->SetTag("MainCamera");
  s.camera->GetTransform().SetPosition(phone.pose.position);
  s.camera->GetTransform().SetRotation(phone.pose.rotation);
  auto& camera = s.camera->AddComponent<engine::Camera>();
  camera.fieldOfView = phone.verticalFovDegrees;
  // Keeps all layers but one, by clearing that layer's bit.
  camera.cullingMask = engine::kAllLayers & ~engine::MaskOf(kLeftOutLayer);

  const int world = engine::kLayerARWorld;
  s.world = e.CreateObject("AR_World(Clone)");
  s.world->SetLayer(world);
  // Children add this offset: the table's local z of 0.3 puts it at 0.5 in the world.
  s.world->GetTransform().SetPosition({0.0f, 0.0f, 0.2f});
  Mesh(e, "Table", s.world, world, PrimitiveMesh::Box, {0.75f, 0.3f, 0.3f}, {0.6f, 0.6f, 0.45f},
       MaterialOf("Velkin/Dissolve", {0.55f, 0.35f, 0.2f, 1}));
  Mesh(e, "Chair", s.world, world, PrimitiveMesh::Box, {-0.7f, 0.22f, 0.1f}, {0.35f, 0.44f, 0.35f},
       MaterialOf("Velkin/Dissolve", {0.35f, 0.55f, 0.3f, 1}));
  Mesh(e, "Portal", s.world, world, PrimitiveMesh::Quad, {0.0f, 0.8f, 0.65f}, {0.9f, 1.6f, 1.0f},
       MaterialOf("Velkin/PortalMask", {1, 1, 1, 1}));
  auto inside = MaterialOf("Velkin/Background", {0.25f, 0.45f, 0.95f, 1});
  // Equal comparison lets the sphere's pixels through only where the stencil buffer holds the
  // matching value. The sphere stands behind the portal quad as the phone sees it, at local z 1.8
  // against 0.65.
  inside->SetInt("_StencilComp", engine::kStencilEqual);
  Mesh(e, "bgModel", s.world, engine::kLayerAnotherWorld, PrimitiveMesh::Sphere, {0.0f, 0.9f, 1.8f},
       {1.9f, 1.9f, 1.9f}, inside);
  auto pane = MaterialOf("Velkin/Transparent", {0.6f, 0.9f, 1.0f, 0.45f});
  // An alpha of 0.45 and a place nearer the phone than the table and the character give blending
  // something to show behind the pane.
  Mesh(e, "Glass", s.world, world, PrimitiveMesh::Quad, {0.42f, 0.55f, -0.35f}, {0.35f, 0.5f, 1.0f}, pane);

  // The character dissolves from the feet up: cut through the chest, with a glowing edge.
  ObjectHandle elvarn = e.CreateObject("Elvarn", s.world);
  // The body and head are given this layer again when they are made; the helper sets the layer of
  // each mesh explicitly.
  elvarn->SetLayer(engine::kLayerARVelkin);
  elvarn->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.1f});
  auto skin = MaterialOf("Velkin/Character", {0.95f, 0.8f, 0.62f, 1});
  skin->SetFloat("_DissolveHeight", 0.1f);
  skin->SetColor("_DissolveColor", {0.3f, 1.0f, 1.0f, 1.0f});
  Mesh(e, "Body", elvarn, engine::kLayerARVelkin, PrimitiveMesh::Capsule, {0.0f, 0.55f, 0.0f},
       {0.45f, 1.1f, 0.45f}, skin);
  // A separate material from the body's, so the dissolve values set above do not apply to the
  // head.
  auto face = MaterialOf("Velkin/Character", {0.95f, 0.85f, 0.7f, 1});
  face->mainTexture = Stripes();
  Mesh(e, "Head", elvarn, engine::kLayerARVelkin, PrimitiveMesh::Sphere, {0.0f, 1.32f, 0.0f},
       {0.34f, 0.34f, 0.34f}, face);

  // Pure red, so it would stand out in a picture if the culling mask were ignored.
  s.hidden = Mesh(e, "LeftOut", s.world, kLeftOutLayer, PrimitiveMesh::Box, {-0.3f, 0.4f, -0.5f},
                  {0.3f, 0.3f, 0.3f}, MaterialOf("Velkin/Unlit", {1, 0, 0, 1}));

  ObjectHandle sparkles = e.CreateObject("Sparkles", s.world);
  sparkles->SetLayer(world);
  sparkles->GetTransform().SetLocalPosition({-0.25f, 1.1f, 0.0f});
  // Frozen, as the point cloud's particles are: placed, then neither moving nor ageing.
  auto& ps = sparkles->AddComponent<engine::ParticleSystem>();
  ps.Pause();
  std::vector<engine::Particle> points;
  for (int i = 0; i < 24; ++i) {
    engine::Particle p;
    // Lays out 6 columns and 4 rows: i % 6 moves x from -0.05 to 0.05, and the integer division i
    // / 6 moves y from 0 to 0.09. The positions start from the object's world position, so its
    // local position has to be set first.
    p.position = sparkles->GetTransform().Position() + glm::vec3(0.02f * static_cast<float>(i % 6) - 0.05f,
                                                                 0.03f * static_cast<float>(i / 6), 0.0f);
    p.size = 0.02f;
    p.color = {1.0f, 0.9f, 0.3f, 0.9f};
    points.push_back(p);
  }
  ps.SetParticles(points);

  ObjectHandle look = e.CreateObject("PostProcess");
  auto profile = std::make_shared<engine::PostProcessProfile>();
  profile->vignette = 0.3f;
  profile->saturation = 1.1f;
  look->AddComponent<engine::PostProcessVolume>().profile = profile;

  s.hud = e.CreateObject("HUD");
  s.hud->SetLayer(engine::kLayerUI);
  s.hud->AddComponent<engine::Canvas>();
  // The HUD's positions and sizes are in canvas units; the button and the thumbnail further down
  // mirror each other at x 380 and -380.
  ObjectHandle bar = UiObject(e, "TopBar", s.hud, {0, 880}, {1080, 160});
  bar->AddComponent<engine::Image>().color = {0.1f, 0.1f, 0.15f, 0.85f};
  ObjectHandle title = UiObject(e, "Title", bar, {0, 0}, {1000, 120});
  auto& text = title->AddComponent<engine::Text>();
  // One string mixes Japanese and Latin letters with bold and colour tags, so a font lacking
  // either script would show here.
  text.text = "<b>写真</b>を撮ろう <color=#FFD040>Velkin</color>";
  text.fontSize = 64;
  text.color = {1, 1, 1, 1};
  text.alignment = engine::TextAlignment::MiddleCenter;
  ObjectHandle button = UiObject(e, "CaptureButton", s.hud, {380, -800}, {200, 200});
  // The 15 degree turn means the button cannot be drawn correctly as an upright rectangle.
  button->GetTransform().SetLocalEulerAngles({0, 0, 15});
  button->AddComponent<engine::Image>().color = {0.95f, 0.45f, 0.3f, 1};
  ObjectHandle thumb = UiObject(e, "Thumb", s.hud, {-380, -800}, {200, 200});
  // A second texture with the same pattern as the head's, not a shared one, so changing one leaves
  // the other alone.
  thumb->AddComponent<engine::RawImage>().texture = Stripes();
  return s;
}

}  // namespace sim
