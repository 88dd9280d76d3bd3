#pragma once
// The photo flow on the simulated phone: a camera and one box made in code, the real HUD (its
// canvas, the hint bar's nested canvas, the capture button), a visible transition overlay and the
// capture manager; taps on UI objects; what the photo and the preview hold.
//
// Parts of the flow belong to managers built elsewhere (the popup base, the error popup, the
// audio, the tap bursts); Built(type) tells whether the real one is here, and tests that need one
// skip, saying so, where only its stand-in is.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "platform/content/content_library.h"
#include "platform/device/device.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_reader.h"
#include "platform/render/screen_capture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "sim/device/sim_device.h"
#include "sim/input/scripted_input.h"
#include "support/app_fixture.h"
#include "ui/capture_manager.h"
#include "ui/capture_preview_popup.h"
#include "ui/game_ui_manager.h"

namespace testing_support {

class CaptureFlow : public AppTest {
 protected:
  void StartApp(int width = 216, int height = 468) {
    options.screenWidth = width;
    options.screenHeight = height;
    Start();
    if (!engine::EventSystem::Current()) events = std::make_unique<engine::EventSystem>(engine());
  }
  bool Built(const char* type) const { return host->Content().Registry().Find(type) != nullptr; }
  bool HaveFrames() { return engine::ScreenCapture::Of(engine()).Available(); }

  engine::ObjectHandle Ui(const char* name, engine::ObjectHandle parent, glm::vec2 at, glm::vec2 size) {
    engine::ObjectHandle h = engine().CreateObject(name, parent);
    h->SetLayer(engine::kLayerUI);
    h->AddComponent<engine::UiRect>().SetSize(size);
    h->GetTransform().SetLocalPosition({at.x, at.y, 0});
    return h;
  }
  engine::Canvas& CanvasOn(engine::ObjectHandle h, int order) {
    auto& c = h->AddComponent<engine::Canvas>();
    c.sortOrder = order;
    return c;
  }

  void BuildScene() {
    engine::ObjectHandle cam = engine().CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    auto& camera = cam->AddComponent<engine::Camera>();
    camera.clearMode = engine::CameraClear::SolidColor;
    camera.backgroundColor = {0.2f, 0.3f, 0.2f, 1};
    box = engine().CreateObject("Box");
    box->GetTransform().SetPosition({0, 0, 3});
    auto material = std::make_shared<engine::Material>("Velkin/Unlit");
    material->color = {0, 0, 1, 1};
    box->AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);

    hudObject = engine().Instantiate("HUD");
    ASSERT_TRUE(hudObject);
    hud = hudObject->GetComponent<Ravo::manager::GameUIManager>();
    hudCanvas = hudObject->GetComponent<engine::Canvas>();
    ASSERT_TRUE(hud && hudCanvas && hud->CaptureButton);
    captureButton = hud->CaptureButton->GetObjectHandle();
    hintObject = hudObject->GetTransform().Find("SubPopup");
    ASSERT_TRUE(hintObject);
    hintCanvas = hintObject->GetComponent<engine::Canvas>();

    transition = engine().CreateObject("TransitionCanvas");
    transition->SetTag("TransitionCanvas");
    CanvasOn(transition, 100);
    // Over everything, so it must let touches through.
    auto& fade = Ui("Fade", transition, {0, 0}, {2000, 4000})->AddComponent<engine::Image>();
    fade.color = {1, 1, 1, 0.25f};
    fade.SetRaycastTarget(false);

    engine::ObjectHandle managers = engine().CreateObject("CaptureManager");
    capture = &managers->AddComponent<Ravo::manager::CaptureManager>();
    capture->canvas = engine::Ref<engine::Canvas>(hudCanvas);
    capture->subpopupCanvas = engine::Ref<engine::Canvas>(hintCanvas);
    Frames(1);
    hintObject->SetActive(true);  // the hint bar hides itself at start
  }

  // A finger down on the object's centre for one frame; the click arrives with the up.
  void Tap(engine::ObjectHandle target) {
    const auto rect = engine::UiRect::Of(*target.Get())->GetScreenRect();
    ASSERT_TRUE(rect);
    host->Input().Down(0, rect->Center());
    Frames(1);
    host->Input().Up(0);
    Frames(1);
  }
  void TapOn(const engine::Ref<engine::Button>& button) {
    ASSERT_TRUE(button.Get()) << "no such button";
    Tap(button->GetObjectHandle());
  }

  Ravo::popup::CapturePreviewPopup* Preview() {
    return engine().FindFirstObjectOfType<Ravo::popup::CapturePreviewPopup>();
  }
  // Takes a photo with the capture button; the preview it opened, once it has grown to full size.
  Ravo::popup::CapturePreviewPopup* TakePhoto() {
    Tap(captureButton);
    Seconds(0.2);
    return Preview();
  }
  void ClosePreviewsNow() {
    while (auto* p = Preview()) {
      engine().Destroy(p->GetObjectHandle());
      Frames(1);
    }
  }

  std::string ImagePath() const { return Ravo::manager::CaptureManager::CaptureFilePath(); }
  static std::vector<std::uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::optional<engine::Texture> StoredPhoto() const { return engine::DecodePng(Bytes(ImagePath())); }
  // The screen as drawn now.
  engine::Texture Screen() {
    engine::Texture t;
    engine::ScreenCapture::Of(engine()).Render(t);
    return t;
  }

  std::unique_ptr<engine::EventSystem> events;
  engine::ObjectHandle box, hudObject, hintObject, transition, captureButton;
  engine::Canvas* hudCanvas = nullptr;
  engine::Canvas* hintCanvas = nullptr;
  Ravo::manager::GameUIManager* hud = nullptr;
  Ravo::manager::CaptureManager* capture = nullptr;
};

#define REQUIRE_FRAMES() \
  if (!HaveFrames())     \
  GTEST_SKIP() << "no OpenGL ES 3 renderer here: " << engine::ScreenCapture::Of(engine()).UnavailableReason()

}  // namespace testing_support
