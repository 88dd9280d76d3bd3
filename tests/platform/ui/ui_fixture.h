#pragma once
// An engine with a UI event system and scripted pointer input, plus builders for UI trees.
// The default screen is 1080 x 1920 and canvases default to that reference resolution, so one UI
// unit is one pixel and a canvas's centre is at (540, 960).
#include <glm/vec2.hpp>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"
#include "support/engine_fixture.h"

namespace testing_support {

// Feeds each frame what the test queued for it; the mouse keeps its last state.
class ScriptedInput : public engine::InputSource {
 public:
  std::vector<engine::Touch> next;
  bool mouseButton = false;
  glm::vec2 mousePosition{0};

  void Poll(long long, engine::InputState& state) override {
    state.touches = std::move(next);
    next.clear();
    state.mouseButtonDown = mouseButton && !state.mouseButton;
    state.mouseButton = mouseButton;
    state.mousePosition = mousePosition;
  }
};

class UiTest : public EngineTest {
 protected:
  UiTest() : events(*engine) { engine->SetInputSource(&input); }
  ~UiTest() override { engine.reset(); }

  engine::ObjectHandle MakeCanvas(const char* name, int sortOrder = 0, engine::ObjectHandle parent = {}) {
    engine::ObjectHandle h = Create(name, parent);
    h->AddComponent<engine::Canvas>().sortOrder = sortOrder;
    return h;
  }
  // A raycast-target image of `size` at `position` (its centre, with the default pivot) in its
  // parent's centred frame.
  engine::ObjectHandle MakeImage(const char* name, engine::ObjectHandle parent, glm::vec2 position,
                                 glm::vec2 size) {
    engine::ObjectHandle h = Create(name, parent);
    auto& rect = h->AddComponent<engine::UiRect>();
    rect.SetAnchoredPosition(position);
    rect.SetSize(size);
    h->AddComponent<engine::Image>();
    return h;
  }
  engine::Button& MakeButton(const char* name, engine::ObjectHandle parent, glm::vec2 position,
                             glm::vec2 size) {
    return MakeImage(name, parent, position, size)->AddComponent<engine::Button>();
  }

  // One frame with these touches.
  void Touches(std::vector<engine::Touch> touches) {
    input.next = std::move(touches);
    engine->Step();
  }
  void Touch(int finger, glm::vec2 at, engine::TouchPhase phase) { Touches({{finger, at, {0, 0}, phase}}); }
  void Tap(glm::vec2 at, int finger = 0) {
    Touch(finger, at, engine::TouchPhase::Began);
    Touch(finger, at, engine::TouchPhase::Ended);
  }

  ScriptedInput input;
  engine::EventSystem events;
};

}  // namespace testing_support
