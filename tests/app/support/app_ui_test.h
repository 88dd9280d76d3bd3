#pragma once
// The app on the simulated phone, with helpers for UI-driven tests: taps on objects by path, the
// back key, content copied from the real folder, and small scenes written by the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>

#include "platform/loop/engine.h"
#include "platform/ui/ui_rect.h"
#include "sim/host/app_host.h"
#include "sim/input/scripted_input.h"
#include "support/app_fixture.h"

namespace app_test {

// A room with one floor, enough for the host to start.
inline constexpr const char* kMinimalRoom =
    R"({"name": "r", "planes": [{"id": "floor", "kind": "floor", "height": 0,
        "rect": {"center": [0, 0], "size": [2, 2]}}]})";

class AppUiTest : public testing_support::AppTest {
 protected:
  // The test's own content folder, starting as a copy of the real content.
  void UseCopyOfRealContent() {
    UseOwnContent();
    std::filesystem::copy(
        VELKIN_TEST_CONTENT, content.Path(),
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  // The test's own content folder with nothing but a room.
  void UseMinimalContent() {
    UseOwnContent();
    content.Write("rooms/living_room.json", kMinimalRoom);
  }
  void WriteScene(const std::string& name, const std::string& json) {
    content.Write("scenes/" + name + ".json", json);
  }
  void WriteTemplate(const std::string& name, const std::string& json) {
    content.Write("templates/" + name + ".json", json);
  }

  engine::Object* Find(std::string_view path) { return engine().FindByPath(path).Get(); }
  template <class T>
  T* Get(std::string_view path) {
    engine::Object* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  glm::vec2 CenterOf(std::string_view path) {
    engine::Object* o = Find(path);
    EXPECT_TRUE(o) << path;
    if (!o) return {-1, -1};
    engine::UiRect* rect = engine::UiRect::Of(*o);
    auto screen = rect ? rect->GetScreenRect() : std::nullopt;
    EXPECT_TRUE(screen) << path << " is not on a canvas";
    return screen ? screen->Center() : glm::vec2(-1, -1);
  }
  // Down in one frame, up in the next (the click arrives in that frame's input phase).
  void TapAt(glm::vec2 point, int finger = 0) {
    host->Input().Down(finger, point);
    Frames(1);
    host->Input().Up(finger);
    Frames(1);
  }
  void TapOn(std::string_view path) { TapAt(CenterOf(path)); }
  void PressBack() {
    host->Input().PressBack();
    Frames(1);
  }
  double Now() { return engine().GetTime().Seconds(); }
  // Runs frames until the condition holds or `seconds` have passed; whether it held.
  template <class F>
  bool RunUntil(F condition, double seconds) {
    const long long frames = static_cast<long long>(seconds * engine().GetTime().TargetFrameRate() + 0.5);
    for (long long i = 0; i < frames; ++i) {
      if (condition()) return true;
      Frames(1);
    }
    return condition();
  }
};

}  // namespace app_test
