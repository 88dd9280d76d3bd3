// A phone-sized AR frame: the simulated room, the placed world, the point cloud and the HUD with
// texts, rendered and read back. Target: under 30 ms a frame.
#include <benchmark/benchmark.h>

#include "process_cpu.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>

#include "platform/render/frame_renderer.h"

namespace {

using namespace engine;

// Scales first and then moves, so `size` stretches the mesh about its own origin and `at` is where
// that origin lands. There is no rotation, and every other field keeps its default.
MeshDraw Mesh(MeshKind kind, glm::vec3 at, glm::vec3 size, glm::vec4 color) {
  MeshDraw d;
  d.mesh = kind;
  d.model = glm::scale(glm::translate(glm::mat4(1), at), size);
  d.material.color = color;
  return d;
}

// Built from constants and loop indices alone, with no random source or clock, so each run
// measures the same picture.
FrameDescription PhoneFrame() {
  FrameDescription f;
  f.width = 1080;
  f.height = 1920;
  f.camera.view = glm::lookAt(glm::vec3(0.3f, 1.4f, 2.2f), glm::vec3(0, 0.6f, 0), glm::vec3(0, 1, 0));
  // The aspect ratio repeats the width and height set above (1080 / 1920 = 0.5625); change them
  // together or the image is stretched.
  f.camera.projection = glm::perspective(glm::radians(60.0f), 1080.0f / 1920.0f, 0.05f, 50.0f);

  // One texture serves both the picture in the room and the four HUD icons.
  auto picture = std::make_shared<Texture>(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* p = picture->Pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      // Blue forms a checkerboard of 32-pixel squares: (40, 0) gives 1 + 0, odd, so 200; (40, 40)
      // gives 1 + 1, even, so 40.
      p[2] = ((x / 32 + y / 32) % 2) ? 200 : 40;
      p[3] = 255;
    }
  }
  // The room: floor, three walls, a table and a picture on it.
  f.background.push_back(Mesh(MeshKind::Plane, {0, 0, 0}, {8, 1, 8}, {0.55f, 0.5f, 0.45f, 1}));
  f.background.push_back(Mesh(MeshKind::Box, {0, 1.5f, -4}, {8, 3, 0.1f}, {0.8f, 0.8f, 0.75f, 1}));
  f.background.push_back(Mesh(MeshKind::Box, {-4, 1.5f, 0}, {0.1f, 3, 8}, {0.75f, 0.8f, 0.8f, 1}));
  f.background.push_back(Mesh(MeshKind::Box, {4, 1.5f, 0}, {0.1f, 3, 8}, {0.8f, 0.75f, 0.8f, 1}));
  f.background.push_back(Mesh(MeshKind::Box, {1.5f, 0.4f, -1}, {1.2f, 0.05f, 0.8f}, {0.5f, 0.35f, 0.2f, 1}));
  MeshDraw pic = Mesh(MeshKind::Plane, {1.5f, 0.43f, -1}, {0.3f, 1, 0.3f}, {1, 1, 1, 1});
  pic.material.texture = picture;
  f.background.push_back(pic);

  // The world: portal mask and frame, the other world behind it, furniture and a character.
  MeshDraw mask = Mesh(MeshKind::Quad, {-0.8f, 0.8f, -0.5f}, {0.8f, 1.6f, 1}, {1, 1, 1, 1});
  // The mask marks its pixels with 1, and the boxes behind it are compared for equality with the
  // same value, so both references must match.
  mask.material.writeStencil = true;
  mask.material.stencilRef = 1;
  f.world.push_back(mask);
  for (int i = 0; i < 6; ++i) {
    // Three columns by two rows; `i / 3` is an integer division. For i = 4 the box sits at x =
    // -0.8 and y = 0.4 + 0.8 = 1.2.
    MeshDraw other = Mesh(MeshKind::Box, {-0.8f + (i % 3 - 1) * 0.6f, 0.4f + i / 3 * 0.8f, -2.0f},
                          {0.5f, 0.5f, 0.5f}, {0.2f, 0.3f + 0.1f * i, 0.6f, 1});
    other.material.stencilComp = kStencilEqual;
    other.material.stencilRef = 1;
    f.world.push_back(other);
  }
  const glm::mat4 root = glm::translate(glm::mat4(1), {0.2f, 0, 0});
  const MeshKind parts[] = {MeshKind::Capsule, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Box};
  for (int i = 0; i < 20; ++i) {
    MeshDraw part = Mesh(parts[i % 4], {0.2f + 0.05f * (i % 5), 0.1f + 0.075f * i, 0.02f * (i % 3)},
                         {0.25f, 0.2f, 0.25f}, {0.9f, 0.7f - 0.01f * i, 0.5f, 1});
    part.material.dissolveHeight = 1.0f;
    part.material.dissolveColor = {0.4f, 0.9f, 1, 1};
    // Takes mesh coordinates to the root's frame instead of the world's. The part centres rise
    // from 0.1 to 1.525, so they lie on both sides of the dissolve height of 1.0.
    part.material.dissolveSpace = glm::inverse(root) * part.model;
    f.world.push_back(part);
  }
  for (int i = 0; i < 8; ++i) {
    MeshDraw chair =
        Mesh(MeshKind::Box, {0.9f + 0.1f * i, 0.2f, 0.3f}, {0.08f, 0.4f, 0.08f}, {0.4f, 0.25f, 0.1f, 1});
    // The comma keeps both assignments under the `if`: odd pieces are transparent at 0.6, even
    // ones stay opaque.
    if (i % 2) chair.material.transparent = true, chair.material.color.w = 0.6f;
    f.world.push_back(chair);
  }

  PointsDraw cloud;
  cloud.color = {1, 0.9f, 0.2f, 0.9f};
  cloud.sizePixels = 6;
  // Sine and cosine with different steps scatter the points repeatably, 0.01 to 0.022 above the
  // floor at height 0.
  for (int i = 0; i < 2000; ++i) {
    cloud.points.push_back({std::sin(i * 0.37f) * 3, 0.01f + (i % 7) * 0.002f, std::cos(i * 0.61f) * 3 - 1});
  }
  f.points.push_back(cloud);
  f.grade.saturation = 1.1f;
  f.grade.contrast = 1.05f;
  f.grade.vignette = 0.3f;

  // The HUD: buttons with labels, a hint bar and a story window.
  for (int i = 0; i < 5; ++i) {
    UiDraw button;
    button.center = {140.0f + 200 * i, 1780};
    button.size = {180, 120};
    button.color = {1, 1, 1, 0.85f};
    f.ui.push_back(button);
    // The copy keeps the button's centre and size, so the text is laid out in the same rectangle;
    // the colour has to be set anew.
    UiDraw label = button;
    label.text = i % 2 ? "<b>まほう</b>" : "ささやき";
    label.fontSize = 34;
    label.align = TextAlign::Center;
    label.verticalAlign = TextVerticalAlign::Middle;
    label.color = {0.2f, 0.2f, 0.3f, 1};
    f.ui.push_back(label);
  }
  for (int i = 0; i < 4; ++i) {
    UiDraw icon;
    icon.center = {80.0f + 120 * i, 100};
    icon.size = {90, 90};
    icon.texture = picture;
    icon.rotationDegrees = 10.0f * i;
    f.ui.push_back(icon);
  }
  UiDraw window;
  window.center = {540, 1450};
  window.size = {1000, 300};
  window.color = {0, 0, 0, 0.6f};
  f.ui.push_back(window);
  // Shares the window's centre but is smaller, leaving margins of 30 pixels at the sides and 20
  // above and below.
  UiDraw story = window;
  story.size = {940, 260};
  story.color = {1, 1, 1, 1};
  story.fontSize = 40;
  story.text =
      "<color=#FFD080>ヴェルキン</color>\nやあ、ひさしぶり。きょうは<b>とっておきの</b>魔法を見せてあげるよ。"
      "そっと近づいて、耳をすませてみて。";
  f.ui.push_back(story);
  UiDraw hint;
  hint.center = {540, 300};
  hint.size = {900, 80};
  hint.text = "床や机をうつしてください";
  hint.fontSize = 44;
  hint.align = TextAlign::Center;
  f.ui.push_back(hint);
  // Inherits the hint's size and alignment; 80 pixels further along, the two rectangles touch
  // without overlapping.
  UiDraw small = hint;
  small.center = {540, 380};
  small.text = "<size=28>Move the phone slowly</size>";
  f.ui.push_back(small);
  return f;
}

void BM_RenderPhoneFrame(benchmark::State& state) {
  std::string error;
  auto renderer = FrameRenderer::Create(&error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  FrameDescription frame = PhoneFrame();
  frame.blur = state.range(0) != 0;
  Texture out;
  renderer->Render(frame, out);  // uploads, glyphs and shader variants out of the way
  // Constructed after the warm-up render, so that cost stays out of `cpu_ms`, which its destructor
  // writes when the function ends.
  bench::ProcessCpuCounter cpu(state);
  for (auto _ : state) {
    renderer->Render(frame, out);
    benchmark::DoNotOptimize(out.rgba.data());
  }
  state.SetLabel(frame.blur ? "1080x1920, blur" : "1080x1920");
}
// Wall time sets the iteration count, since rasterizer threads' work would not show in the calling
// thread's CPU time.
BENCHMARK(BM_RenderPhoneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
