#pragma once
// What the simulator reads of the running app, for the trace and for script conditions.
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace sim {

struct AppSnapshot {
  std::string scene;
  std::optional<std::string> state;      // the experience state, in an AR scene
  std::optional<std::string> hint;       // the hint bar's hint name, when shown
  std::string hintText;
  std::vector<std::string> popups;       // titles of the open popups, bottom to top
  std::optional<std::string> timeline;   // the director's current timeline
  bool quitRequested = false;
};

AppSnapshot TakeSnapshot(engine::Engine& engine);
// The same into `into`, whose storage it reuses (for a snapshot taken every frame).
void TakeSnapshot(engine::Engine& engine, AppSnapshot& into);

// The screen centre of an active UI object found by path ("Canvas/Button"); false if none.
bool UiObjectCenter(engine::Engine& engine, const std::string& path, float& x, float& y, std::string* why);
// Where the main camera shows an active scene object found by path: the centre of its collider (what
// a touch ray must meet) or else its position, projected to screen pixels. False, with the reason,
// when there is no such object or camera, or the point lies behind the camera or off the screen.
bool SceneObjectScreenPoint(engine::Engine& engine, const std::string& path, float& x, float& y, std::string* why);

}  // namespace sim
