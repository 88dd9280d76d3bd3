// Desktop input in, the phone's input out: each case is a few events over frames and the script
// lines the mapper gives for them, as the recorder would write them.
#include "sim/preview/input_mapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sim::PreviewEvent;
using sim::PreviewKey;

// Feeds desktop events to the mapper, cuts them into frames and compares the commands taken for
// each frame, as script text, with the expected lines. The small builders make the events, and a
// marker event that the mapper never receives says where a frame ends. The mapper remembers held
// keys and fingers between frames, so the order of events and frame ends in a case matters. What
// the window itself should do comes back from Handle instead and is checked separately.
PreviewEvent Mouse(PreviewEvent::Kind kind, float x, float y, bool ctrl = false, bool shift = false, int button = 1) {
  PreviewEvent e;
  e.kind = kind;
  e.point = {x, y};
  e.ctrl = ctrl;
  e.shift = shift;
  e.button = button;
  return e;
}
PreviewEvent Key(PreviewEvent::Kind kind, PreviewKey key, bool ctrl = false) {
  PreviewEvent e;
  e.kind = kind;
  e.key = key;
  e.ctrl = ctrl;
  return e;
}
// Ctrl is on by default because a wheel turn without it gives no phone input.
PreviewEvent Wheel(float x, float y, float notches, bool ctrl = true) {
  PreviewEvent e;
  e.kind = PreviewEvent::Wheel;
  e.point = {x, y};
  e.wheel = notches;
  e.ctrl = ctrl;
  return e;
}
// Carries relative motion and no point, unlike a move built by Mouse. It turns the view while
// button 3 is held and does nothing after the release.
PreviewEvent Look(float dx, float dy) {
  PreviewEvent e;
  e.kind = PreviewEvent::MouseMove;
  e.motion = {dx, dy};
  return e;
}
// A case needs one more expected line than it has frame ends, because the events after the last
// one form a frame too. A click with one F between press and release expects two lines.
struct Case {
  const char* name;
  std::vector<PreviewEvent> events;  // F ends a frame
  std::vector<std::string> frames;   // each frame's commands as one script line ("" for none)
};

// Borrows FocusLost with a button number that no real event in the table uses; the test loop
// checks both, so a plain FocusLost would still reach the mapper.
PreviewEvent EndOfFrame() {
  PreviewEvent e;
  e.kind = PreviewEvent::FocusLost;
  e.button = 99;
  return e;
}

class MappingCase : public testing::TestWithParam<Case> {};

// Camera lines follow from this start. One frame of W moves z from 0 to -1/30 and the look point,
// one unit ahead, from -1 to -1.0333. A right drag of 360 turns the view by 90 degrees, from -z to
// +x, and leaves a tiny rounding remainder in z. Digit2 means the second picture in the list, so
// it reports index 3, while Digit9 has no picture and gives nothing.
TEST_P(MappingCase, GivesThePhoneInput) {
  // The phone at eye height looking along -z; the room has pictures of database index 0 and 3.
  sim::InputMapper mapper({0, 1.5f, 0}, {0, 0, -1}, {0, 3});
  std::vector<std::string> frames;
  auto take = [&] {
    sim::Command group;
    group.kind = sim::CommandKind::Group;
    group.group = mapper.TakeFrame();
    // A single command is written bare, as it would stand alone in a script. Several are joined
    // with semicolons, and an empty frame gives "", so quiet frames still count in the comparison.
    frames.push_back(group.group.size() == 1 ? sim::FormatCommand(group.group[0]) : sim::FormatCommand(group));
  };
  for (const PreviewEvent& e : GetParam().events) {
    if (e.kind == PreviewEvent::FocusLost && e.button == 99) take();
    else mapper.Handle(e);
  }
  // Closes the last frame, which has no marker; a case without any F gets its only frame here.
  take();
  EXPECT_EQ(frames, GetParam().frames);
}

const PreviewEvent F = EndOfFrame();

// Pinch fingers start 150 to each side of the pointer: x 500 gives 350 and 650. Dragging by 100
// widens the gap by 100, so each finger moves 50, to 300 and 700. One wheel notch moves each
// finger 20, and two notches back move each 40 inwards, from 330 to 370. The wheel's first frame
// only puts the fingers down; the movement follows in the next. With no further notches, seven
// empty frames pass before the fingers lift.
INSTANTIATE_TEST_SUITE_P(
    Table, MappingCase,
    testing::Values(
        Case{"ClickIsOneFingerTap",
             {Mouse(PreviewEvent::MouseDown, 540, 960), F, Mouse(PreviewEvent::MouseUp, 540, 960)},
             {"down 0 540 960", "up 0"}},
        Case{"DragReportsWhereTheFingerEndedEachFrame",
             {Mouse(PreviewEvent::MouseDown, 100, 100), F, Mouse(PreviewEvent::MouseMove, 110, 100),
              Mouse(PreviewEvent::MouseMove, 120.5f, 104), F, Mouse(PreviewEvent::MouseUp, 120.5f, 104)},
             {"down 0 100 100", "move 0 120.5 104", "up 0"}},
        Case{"PressAndReleaseInOneFrame", {Mouse(PreviewEvent::MouseDown, 5, 6), Mouse(PreviewEvent::MouseUp, 5, 6)},
             {"down 0 5 6; up 0"}},
        Case{"CtrlDragPinchesAroundThePressPoint",
             {Mouse(PreviewEvent::MouseDown, 500, 800, true), F, Mouse(PreviewEvent::MouseMove, 600, 800, true), F,
              Mouse(PreviewEvent::MouseUp, 600, 800, true)},
             {"down 0 350 800; down 1 650 800", "move 0 300 800; move 1 700 800", "up 0; up 1"}},
        Case{"CtrlWheelPinchesAroundThePointerFromTheNextFrame",
             {Wheel(500, 800, 1), F, F, Wheel(500, 800, -2), F, Key(PreviewEvent::KeyUp, PreviewKey::Ctrl)},
             {"down 0 350 800; down 1 650 800", "move 0 330 800; move 1 670 800", "move 0 370 800; move 1 630 800",
              "up 0; up 1"}},
        Case{"WheelPinchEndsWhenTheWheelRests",
             {Wheel(500, 800, 1), F, F, F, F, F, F, F, F, F},
             {"down 0 350 800; down 1 650 800", "move 0 330 800; move 1 670 800", "", "", "", "", "", "", "",
              "up 0; up 1"}},
        Case{"WheelWithoutCtrlIsNotAPinch", {Wheel(500, 800, 1, false)}, {""}},
        Case{"ShiftClickHoldsAFingerWhileTheMouseMovesAnother",
             {Mouse(PreviewEvent::MouseDown, 200, 300, false, true), Mouse(PreviewEvent::MouseUp, 200, 300, false, true), F,
              Mouse(PreviewEvent::MouseDown, 600, 300), F, Mouse(PreviewEvent::MouseMove, 650, 300), F,
              Mouse(PreviewEvent::MouseUp, 650, 300), Mouse(PreviewEvent::MouseDown, 0, 0, false, true)},
             {"down 2 200 300", "down 0 600 300", "move 0 650 300", "up 0; up 2"}},
        Case{"BackKeys", {Key(PreviewEvent::KeyDown, PreviewKey::Escape), F, Key(PreviewEvent::KeyDown, PreviewKey::Backspace)},
             {"back", "back"}},
        Case{"PAndTToggle",
             {Key(PreviewEvent::KeyDown, PreviewKey::P), Key(PreviewEvent::KeyDown, PreviewKey::T), F,
              Key(PreviewEvent::KeyDown, PreviewKey::P), Key(PreviewEvent::KeyDown, PreviewKey::T)},
             {"pause; tracking lost", "resume; tracking regained"}},
        Case{"DigitsStopAndTrackTheRoomsPictures",
             {Key(PreviewEvent::KeyDown, PreviewKey::Digit2), F, Key(PreviewEvent::KeyDown, PreviewKey::Digit2), F,
              Key(PreviewEvent::KeyDown, PreviewKey::Digit9)},
             {"picture stopped 3", "picture tracked 3", ""}},
        Case{"FAsksForAFrame", {Key(PreviewEvent::KeyDown, PreviewKey::F)}, {"frame"}},
        Case{"HeldWWalksForwardEveryFrame",
             {Key(PreviewEvent::KeyDown, PreviewKey::W), F, F, Key(PreviewEvent::KeyUp, PreviewKey::W)},
             {"camera 0 1.5 -0.033333335 look 0 1.5 -1.0333333", "camera 0 1.5 -0.06666667 look 0 1.5 -1.0666667", ""}},
        Case{"EGoesUp", {Key(PreviewEvent::KeyDown, PreviewKey::E)}, {"camera 0 1.5333333 0 look 0 1.5333333 -1"}},
        Case{"RightDragLooksRound",
             {Mouse(PreviewEvent::MouseDown, 0, 0, false, false, 3), Look(360, 0), F,
              Mouse(PreviewEvent::MouseUp, 0, 0, false, false, 3), Look(100, 0)},
             {"camera 0 1.5 0 look 1 1.5 4.371139e-08", ""}},
        Case{"SpaceAndPeriodAreTheWindowsOwn",
             {Key(PreviewEvent::KeyDown, PreviewKey::Space), Key(PreviewEvent::KeyDown, PreviewKey::Period),
              Key(PreviewEvent::KeyDown, PreviewKey::F1)},
             {""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's own controls come back from Handle, never as the phone's input.
TEST(InputMapper, WindowControlsComeBackFromHandle) {
  sim::InputMapper mapper({0, 1.5f, 0}, {0, 0, -1}, {});
  EXPECT_TRUE(mapper.Handle(Key(PreviewEvent::KeyDown, PreviewKey::Space)).togglePause);
  EXPECT_EQ(mapper.Handle(Key(PreviewEvent::KeyDown, PreviewKey::Period)).stepFrames, 1);
  EXPECT_TRUE(mapper.Handle(Key(PreviewEvent::KeyDown, PreviewKey::F1)).toggleHelp);
  // Checked after all three keys, so a command left behind by any of them would show up here.
  EXPECT_TRUE(mapper.TakeFrame().empty());
}

}  // namespace
