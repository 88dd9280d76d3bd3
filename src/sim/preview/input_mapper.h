#pragma once
// Desktop input turned into what a phone user does: touches, the back key, the phone walked and
// turned in the room, the app paused, tracking and printed pictures; and the window's own
// controls (pause and step the simulation, help, frame to PNG, quit). Knows nothing of SDL: the
// window hands it events with positions already in phone pixels (bottom-left origin), so the
// mapping can be tested as a table. Each frame, TakeFrame() gives that frame's commands.
//
//   left mouse                 finger 0 (press, drag, release)
//   Ctrl + left drag           a two-finger pinch around the press point (right or up spreads)
//   Ctrl + wheel               a two-finger pinch around the pointer (up spreads); it ends when the
//                              wheel rests for a moment or Ctrl is let go
//   Shift + left click         puts down a finger that stays (finger 2) while finger 0 moves; the
//                              next Shift + click lifts it
//   W A S D, Q E               walk forward, left, back, right; down, up (1 m/s)
//   right mouse drag, arrows   look around
//   Esc, Backspace             the back key
//   P  T  1..9                 pause / resume the app; lose / regain tracking; stop / track picture N
//   F                          frame to PNG
//   Space, Period              pause the simulation; step one frame while paused
//   F1                         help
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/script/script.h"

namespace sim {

enum class PreviewKey {
  W, A, S, D, Q, E, Up, Down, Left, Right, Escape, Backspace, P, T, F, Space, Period, F1,
  Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9, Ctrl, Shift, Other
};

struct PreviewEvent {
  enum Kind { MouseDown, MouseUp, MouseMove, Wheel, KeyDown, KeyUp, FocusLost } kind = MouseMove;
  int button = 1;            // 1 left, 3 right
  glm::vec2 point{0};        // phone pixels, origin at the bottom left
  bool onScreen = true;      // the pointer is over the phone's screen
  glm::vec2 motion{0};       // window pixels moved (MouseMove), right and down positive
  float wheel = 0;           // notches, up positive
  PreviewKey key = PreviewKey::Other;
  bool ctrl = false, shift = false;
};

// What the window does itself: not part of the app's input, never recorded.
struct PreviewControls {
  bool togglePause = false;  // of the simulation
  int stepFrames = 0;        // while paused
  bool toggleHelp = false;
  bool saveFrame = false;
};

class InputMapper {
 public:
  static constexpr float kWalkMetresPerFrame = 1.0f / 30.0f;
  static constexpr float kLookDegreesPerFrame = 2.0f;   // arrows
  static constexpr float kLookDegreesPerPixel = 0.25f;  // right mouse drag
  static constexpr float kPinchStart = 300.0f;          // pixels between the two fingers
  static constexpr float kPinchPerNotch = 40.0f;
  static constexpr int kWheelRestFrames = 8;

  // The phone's pose at the start, and the database index of each printed picture in room order
  // (key 1 is the first).
  InputMapper(glm::vec3 position, glm::vec3 forward, std::vector<int> pictures);

  PreviewControls Handle(const PreviewEvent& event);
  // The window's own controls in an event (Space, period, F1), whoever else reads it.
  static PreviewControls WindowControls(const PreviewEvent& event);
  // The commands for the coming frame, in the order they were given; held keys walk and look.
  std::vector<Command> TakeFrame();

  glm::vec3 Position() const { return position_; }
  float YawDegrees() const { return yaw_; }
  float PitchDegrees() const { return pitch_; }
  bool AppPaused() const { return appPaused_; }
  bool TrackingLost() const { return trackingLost_; }
  bool Pinching() const { return pinch_ != Pinch::None; }

 private:
  enum class Pinch { None, Drag, Wheel };
  void Finger(CommandKind kind, int finger, glm::vec2 point = {});
  void Simple(CommandKind kind, int index = 0);
  void StartPinch(Pinch how, glm::vec2 centre);
  void SetPinch(float distance);
  void EndPinch();
  glm::vec3 Forward() const;

  std::vector<Command> pending_;
  std::set<PreviewKey> held_;
  glm::vec3 position_;
  float yaw_ = 0, pitch_ = 0;  // degrees; yaw 0 looks along -z, pitch up positive
  bool poseChanged_ = false;
  std::vector<int> pictures_;
  std::set<int> stoppedPictures_;
  bool appPaused_ = false;
  bool trackingLost_ = false;

  bool finger0_ = false;  // finger 0 is down (left button)
  bool heldFinger_ = false;
  Pinch pinch_ = Pinch::None;
  glm::vec2 pinchCentre_{0};
  glm::vec2 pinchPress_{0};
  float pinchDistance_ = kPinchStart;
  float wheelDelta_ = 0;      // notches not yet given
  bool pinchStarted_ = false;  // its fingers go down in the coming frame
  int wheelRest_ = 0;
  bool looking_ = false;  // right button held
};

}  // namespace sim
