/*
 * Drives scripted touches and mouse input through the event system and checks who hears about
 * them: buttons, pointer event sources and queries for whether a finger is over UI. Each fixture
 * builds a small canvas around the screen centre and subscribes counters or recorders. The touch
 * helpers feed one frame of input and step the engine, so expectations can follow at once. Presses
 * are tracked per finger from began to ended, and most cases turn on what happens to the button or
 * the finger between those two.
 */
#include "platform/ui/event_system.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/pointer_events.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

using namespace engine;
using testing_support::UiTest;

namespace {

// Positions given to MakeButton and MakeImage are offsets from this point, while touches use
// screen coordinates, with y growing upwards.
constexpr glm::vec2 kCentre{540, 960};

// Button A at the screen centre and button B above it, 200 x 100 each.
class Clicks : public UiTest {
 public:
  // The counting handlers are subscribed first, ahead of any handler a test adds to the same
  // button.
  Clicks() {
    canvas = MakeCanvas("Canvas");
    a = &MakeButton("A", canvas, {0, 0}, {200, 100});
    b = &MakeButton("B", canvas, {0, 300}, {200, 100});
    subs.push_back(a->OnClick().Subscribe([this](Unit) { ++clicksA; }));
    subs.push_back(b->OnClick().Subscribe([this](Unit) { ++clicksB; }));
  }

  // Public because the `act` functions in the case table are not members and reach the buttons
  // through a Clicks reference.
  ObjectHandle canvas;
  Button* a;
  Button* b;
  int clicksA = 0;
  int clicksB = 0;
  // Holds the subscriptions for the length of the test; clearing it ends them. As the last member
  // it is destroyed first, before the counters its handlers write to.
  std::vector<Subscription> subs;
};

struct Step {
  const char* where;  // "A", "B", "off", or "" for a frame without touches; null: `act` only
  TouchPhase phase = TouchPhase::Began;
  // Runs before the step's touch is sent. A plain function pointer accepts only lambdas without
  // captures, hence the fixture parameter.
  void (*act)(Clicks&) = nullptr;
};

struct ClickCase {
  const char* name;
  std::vector<Step> steps;
  int expectA;
  int expectB = 0;
};

// A covers x 440 to 640 and y 910 to 1010, so its point (570, 970) lies inside but off centre. Any
// other name gives (940, 260), clear of both buttons.
glm::vec2 Where(const std::string& w) {
  if (w == "A") return kCentre + glm::vec2(30, 10);
  if (w == "B") return kCentre + glm::vec2(-30, 300);
  return kCentre + glm::vec2(400, -700);
}

class ClickRule : public Clicks, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickRule, Holds) {
  for (const Step& s : GetParam().steps) {
    if (s.act) s.act(*this);
    // No frame is stepped for such a step, so its action falls between the touches around it.
    if (!s.where) continue;
    if (*s.where) {
      Touch(0, Where(s.where), s.phase);
    } else {
      // The finger is missing from this frame's input, without an ended or cancelled phase.
      Touches({});
    }
  }
  Touches({});  // a frame after the last touch changes nothing
  EXPECT_EQ(clicksA, GetParam().expectA);
  EXPECT_EQ(clicksB, GetParam().expectB);
}

using P = TouchPhase;
// A click needs the press and the release on the same button; where the finger went in between
// does not matter, as LeavesAndComesBack shows. The button must also stay usable throughout. In
// DeactivatedAndBackWhilePressed both actions run between the same two frames, so the event system
// never sees a frame with the button inactive, yet the press must still be lost. In
// BeganTwiceWithoutEnd the second press replaces the first, so B gets no click and A gets one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickRule,
    ::testing::Values(
        ClickCase{"DownAndUpOnTheButton", {{"A", P::Began}, {"A", P::Ended}}, 1},
        ClickCase{"MovesWithinTheButton",
                  {{"A", P::Began}, {"A", P::Moved}, {"A", P::Stationary}, {"A", P::Ended}},
                  1},
        ClickCase{"UpOnAnotherButton", {{"A", P::Began}, {"B", P::Moved}, {"B", P::Ended}}, 0, 0},
        ClickCase{"UpOffTheUi", {{"A", P::Began}, {"off", P::Ended}}, 0},
        ClickCase{
            "LeavesAndComesBack", {{"A", P::Began}, {"off", P::Moved}, {"A", P::Moved}, {"A", P::Ended}}, 1},
        ClickCase{"DownOffUpOnTheButton", {{"off", P::Began}, {"A", P::Moved}, {"A", P::Ended}}, 0},
        ClickCase{"Cancelled", {{"A", P::Began}, {"A", P::Canceled}}, 0},
        ClickCase{"TouchVanishesWithoutEnding", {{"A", P::Began}, {""}}, 0},
        ClickCase{"MadeNonInteractableWhilePressed",
                  {{"A", P::Began},
                   {nullptr, P::Began, [](Clicks& c) { c.a->SetInteractable(false); }},
                   {"A", P::Ended}},
                  0},
        ClickCase{"NonInteractableWhenPressed",
                  {{"A", P::Began, [](Clicks& c) { c.a->SetInteractable(false); }},
                   {"A", P::Ended, [](Clicks& c) { c.a->SetInteractable(true); }}},
                  0},
        ClickCase{"DeactivatedWhilePressed",
                  {{"A", P::Began},
                   {nullptr, P::Began, [](Clicks& c) { c.a->GetObject().SetActive(false); }},
                   {"A", P::Ended}},
                  0},
        ClickCase{"DeactivatedAndBackWhilePressed",
                  {{"A", P::Began},
                   {nullptr, P::Began, [](Clicks& c) { c.a->GetObject().SetActive(false); }},
                   {"A", P::Stationary, [](Clicks& c) { c.a->GetObject().SetActive(true); }},
                   {"A", P::Ended}},
                  0},
        ClickCase{"ButtonComponentDisabled",
                  {{"A", P::Began, [](Clicks& c) { c.a->SetEnabled(false); }}, {"A", P::Ended}},
                  0},
        ClickCase{
            "TwoTapsTwoClicks", {{"A", P::Began}, {"A", P::Ended}, {"A", P::Began}, {"A", P::Ended}}, 2},
        ClickCase{"BeganTwiceWithoutEnd", {{"B", P::Began}, {"A", P::Began}, {"A", P::Ended}}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Clicks, ReachTheButtonThroughAChildGraphic) {
  ObjectHandle label = Create("Label", a->GetObjectHandle());
  label->AddComponent<UiRect>().SetSize({50, 20});
  label->AddComponent<Text>().text = "OK";
  // Makes sure the label really is the topmost hit. Otherwise the tap would land on the button's
  // own image and say nothing about passing clicks up to the parent.
  ASSERT_EQ(events.Raycast(kCentre).object, label);
  Tap(kCentre);
  EXPECT_EQ(clicksA, 1);
}

TEST_F(Clicks, TwoFingersClickTwoButtonsIndependently) {
  const glm::vec2 pa = Where("A"), pb = Where("B");
  // Fingers 0 and 5 each hold their own press, so ending one must neither click nor drop the
  // other.
  Touches({{0, pa, {}, P::Began}, {5, pb, {}, P::Began}});
  Touches({{0, pa, {}, P::Stationary}, {5, pb, {}, P::Ended}});
  EXPECT_EQ(clicksB, 1);
  EXPECT_EQ(clicksA, 0);
  Touches({{0, pa, {}, P::Ended}});
  EXPECT_EQ(clicksA, 1);
}

// Clicks arrive in the input phase, before any update of the frame.
struct UpdateCounter : Component {
  int updates = 0;
  void OnUpdate() override { ++updates; }
};

TEST_F(Clicks, ArriveInTheInputPhaseBeforeUpdates) {
  auto& counter = Create("Counter")->AddComponent<UpdateCounter>();
  Frames(2);
  std::vector<Phase> phases;
  int updatesAtClick = -1;
  subs.push_back(a->OnClick().Subscribe([&](Unit) {
    phases.push_back(engine->CurrentPhase());
    updatesAtClick = counter.updates;
  }));
  Touch(0, kCentre, P::Began);
  // Read between the press frame and the release frame. If the click came after the updates of its
  // frame, the handler would see `before` + 1.
  const int before = counter.updates;
  Touch(0, kCentre, P::Ended);
  EXPECT_EQ(phases, std::vector<Phase>{Phase::Input});
  EXPECT_EQ(updatesAtClick, before);
}

TEST_F(Clicks, MouseClicksOnlyWhenNothingTouches) {
  input.mousePosition = kCentre;
  // Held for one frame and released in the next, which is a full click with the mouse.
  input.mouseButton = true;
  Frames(1);
  input.mouseButton = false;
  Frames(1);
  EXPECT_EQ(clicksA, 1);

  // A touch elsewhere hides the mouse for those frames.
  input.mouseButton = true;
  // The mouse still rests on A and its button goes down and up, but both frames carry a touch, so
  // no second click follows.
  Touch(0, Where("off"), P::Began);
  input.mouseButton = false;
  Touch(0, Where("off"), P::Ended);
  EXPECT_EQ(clicksA, 1);
}

TEST_F(Clicks, HandlersMayDestroyOrDisableTheirButton) {
  // Destroys the button from inside its own click notification, after the counting handler has
  // run.
  subs.push_back(a->OnClick().Subscribe([this](Unit) { engine->Destroy(a->GetObjectHandle()); }));
  subs.push_back(b->OnClick().Subscribe([this](Unit) { b->GetObject().SetActive(false); }));
  Tap(Where("A"));
  Tap(Where("B"));
  Frames(1);
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 1);
  // Looked up by name through the canvas, because `a` must not be used once its object is
  // destroyed.
  EXPECT_FALSE(canvas->GetTransform().Find("A"));
}

TEST_F(Clicks, StreamOfADestroyedButtonGivesNothing) {
  // Taken while the button lives and kept beyond it. Subscribing later must give an inactive
  // subscription, not touch the dead button.
  Observable<Unit> stream = a->OnClick();
  engine->Destroy(a->GetObjectHandle());
  Frames(1);
  int n = 0;
  Subscription s = stream.Subscribe([&](Unit) { ++n; });
  EXPECT_FALSE(s.Active());
  // The fixture's own click subscription to A is among these.
  subs.clear();  // subscriptions to the destroyed button end quietly
}

TEST_F(Clicks, PressTintsTheTargetGraphic) {
  Image& image = *a->GetObject().GetComponent<Image>();
  image.color = {1, 0.5f, 1, 1};
  EXPECT_EQ(image.Tint(), a->normalColor);
  Touch(0, kCentre, P::Began);
  EXPECT_EQ(image.Tint(), a->pressedColor);
  // The tint multiplies the image's own colour and does not replace it, so the 0.5 green set above
  // still counts.
  EXPECT_FLOAT_EQ(image.DrawColor().g, 0.5f * a->pressedColor.g);
  Touch(0, kCentre, P::Ended);
  EXPECT_EQ(image.Tint(), a->normalColor);
  a->SetInteractable(false);
  // Applied by SetInteractable itself; no frame is stepped in between.
  EXPECT_EQ(image.Tint(), a->disabledColor);
}

TEST_F(UiTest, OnlyOneEventSystemPerEngine) {
  // The fixture already has an event system on this engine, so the constructor must refuse
  // another.
  EXPECT_THROW(EventSystem second(*engine), std::logic_error);
}

// Without the fixture: an event system made or ended while its engine runs.
TEST(EventSystemLifetime, MayEndBeforeItsEngineAndStartMidFrame) {
  Engine e;
  testing_support::ScriptedInput input;
  e.SetInputSource(&input);
  ObjectHandle canvas = e.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  ObjectHandle box = e.CreateObject("Box", canvas);
  box->AddComponent<Image>();  // adds its rect: 100 x 100 at the centre

  // Held by pointer so that it can be ended while the engine lives on.
  auto first = std::make_unique<EventSystem>(e);
  first.reset();
  // Finger 2 presses on the box during a step in which no event system exists.
  input.next = {{2, kCentre, {}, TouchPhase::Began}};
  e.Step();  // the ended system's hook does nothing
  EXPECT_EQ(EventSystem::Current(), nullptr);

  // Made after this frame's input pass: the touch it never processed is tested where it is.
  EventSystem second(e);
  EXPECT_EQ(EventSystem::Current(), &second);
  // The answer comes from the touch still present in the current input, tested on demand. Finger 3
  // has no touch, so it is over nothing.
  EXPECT_TRUE(second.IsPointerOverUI(2));
  EXPECT_FALSE(second.IsPointerOverUI(3));
}

// ---------------------------------------------------------------- over UI

class OverUi : public UiTest {
 protected:
  // Panel takes hits at the centre. Glass, 500 above it, is an image that refuses them, so a
  // finger there does not count as over UI.
  OverUi() {
    canvas = MakeCanvas("Canvas");
    MakeImage("Panel", canvas, {0, 0}, {200, 200});
    MakeImage("Glass", canvas, {0, 500}, {200, 200})->GetComponent<Image>()->SetRaycastTarget(false);
  }
  // Read where the app reads it: after every update of the frame.
  struct Probe : Component {
    std::function<void()> check;
    void OnLateUpdate() override {
      // Empty until a test sets it, and calling an empty std::function throws.
      if (check) check();
    }
  };
  ObjectHandle canvas;
};

TEST_F(OverUi, AnswersPerFingerForTheFrame) {
  auto& probe = Create("Probe")->AddComponent<Probe>();
  // Steps before `check` is set, so `seen` holds just the four touch frames below.
  Frames(1);
  std::vector<std::string> seen;
  probe.check = [&] {
    std::string s;
    // One digit per finger, in the order 3, 7, 9, 4. In the first frame only finger 3 is on the
    // panel: "1000". In the second, 3 has left and 7 has arrived: "0100". Finger 4 stays on the
    // glass and reads 0 throughout.
    for (int finger : {3, 7, 9, 4}) s += events.IsPointerOverUI(finger) ? '1' : '0';
    seen.push_back(s);
  };
  const glm::vec2 onPanel = kCentre, offUi = kCentre + glm::vec2(0, -600),
                  onGlass = kCentre + glm::vec2(0, 500);
  Touches({{3, onPanel, {}, P::Began}, {7, offUi, {}, P::Began}, {4, onGlass, {}, P::Began}});
  Touches({{3, offUi, {}, P::Moved}, {7, onPanel, {}, P::Moved}, {4, onGlass, {}, P::Stationary}});
  Touches({{3, offUi, {}, P::Ended}, {7, onPanel, {}, P::Ended}, {4, onGlass, {}, P::Ended}});
  Touches({});
  // Finger 9 never touches; an ended touch answers for its last position in its end frame.
  EXPECT_EQ(seen, (std::vector<std::string>{"1000", "0100", "0100", "0000"}));
}

TEST_F(OverUi, MouseIsTestedWhereItIs) {
  input.mousePosition = kCentre;
  Frames(1);
  // -1 is the id that stands for the mouse.
  EXPECT_TRUE(events.IsPointerOverUI(-1));
  input.mousePosition = kCentre + glm::vec2(0, 500);  // over a picture that takes no hits
  Frames(1);
  EXPECT_FALSE(events.IsPointerOverUI(-1));
  // A UI change shows at once, without waiting for the next event pass.
  engine->FindByPath("Canvas/Glass")->GetComponent<Image>()->SetRaycastTarget(true);
  EXPECT_TRUE(events.IsPointerOverUI(-1));
}

// ---------------------------------------------------------------- pointer events

class Pointers : public UiTest {
 protected:
  // Picture spans x 440 to 640 and y 860 to 1060. Corner is centred at (630, 1050) and reaches
  // (650, 1070), so it has an area outside its parent's rectangle.
  Pointers() {
    canvas = MakeCanvas("Canvas");
    picture = MakeImage("Picture", canvas, {0, 0}, {200, 200});
    MakeImage("Corner", picture, {90, 90}, {40, 40});  // a child sticking out of the picture
  }
  // Writes each event as "what id x,y" into one shared list, which checks the order across the
  // four streams as well as their contents. Recording two sources puts both into that list.
  void Record(PointerEvents& source) {
    auto add = [this](const char* what) {
      return [this, what](const PointerEventData& e) {
        seen.push_back(fmt::format("{} {} {},{}", what, e.pointerId, e.position.x, e.position.y));
      };
    };
    subs.push_back(source.OnPointerDown().Subscribe(add("down")));
    subs.push_back(source.OnPointerUp().Subscribe(add("up")));
    subs.push_back(source.OnPointerExit().Subscribe(add("exit")));
    subs.push_back(source.OnPointerClick().Subscribe(add("click")));
  }
  ObjectHandle canvas, picture;
  std::vector<std::string> seen;
  std::vector<Subscription> subs;
};

TEST_F(Pointers, DownExitUpClickWithFingerAndPosition) {
  Record(picture->AddComponent<PointerEvents>());
  Touch(2, {550, 970}, P::Began);
  Touch(2, {560, 970}, P::Moved);
  Touch(2, {900, 970}, P::Moved);   // off
  // (645, 1065) is outside Picture's own rectangle but on its child, and that counts as being on
  // the picture. The release therefore still clicks.
  Touch(2, {645, 1065}, P::Moved);  // back, on the child that sticks out
  Touch(2, {645, 1065}, P::Ended);
  // The move inside the picture leaves no entry, and coming back is not recorded either. The last
  // exit follows the click, because an ended touch leaves whatever it was over.
  EXPECT_EQ(seen, (std::vector<std::string>{"down 2 550,970", "exit 2 900,970", "up 2 645,1065",
                                            "click 2 645,1065", "exit 2 645,1065"}));
}

TEST_F(Pointers, EverySourceHearsAndPressesGoToTheNearestSource) {
  Record(picture->AddComponent<PointerEvents>());
  Record(picture->AddComponent<PointerEvents>());
  Tap(kCentre, 1);
  EXPECT_EQ(seen.size(), 8u);  // down, up, click, exit, twice

  // A source on the child takes the child's presses; the parent hears only its own.
  seen.clear();
  ObjectHandle corner = picture->GetTransform().Find("Corner");
  // Not recorded, so the down, up and click it takes do not show up in `seen`.
  corner->AddComponent<PointerEvents>();
  Tap(kCentre + glm::vec2(100, 100), 1);
  // Exit, unlike the press events, also reaches the parent, as the finger had been over it too. It
  // appears twice because Picture carries two recorded sources.
  EXPECT_EQ(seen, (std::vector<std::string>{"exit 1 640,1060", "exit 1 640,1060"}));
}

TEST_F(Pointers, SourceAddedToAButtonFeedsBesideTheClick) {
  Button& button = picture->AddComponent<Button>();
  int clicks = 0;
  subs.push_back(button.OnClick().Subscribe([&](Unit) { ++clicks; }));
  Record(picture->AddComponent<PointerEvents>());
  Tap(kCentre, 0);
  EXPECT_EQ(clicks, 1);
  // Down, up, click and exit: the button takes nothing away from the source on the same object.
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Pointers, ThrowingSubscriberIsLoggedAndTheRestRuns) {
  PointerEvents& source = picture->AddComponent<PointerEvents>();
  // Subscribed ahead of the recorder, so the recorded "down" has to survive the exception thrown
  // before it.
  subs.push_back(
      source.OnPointerDown().Subscribe([](const PointerEventData&) { throw std::runtime_error("boom"); }));
  Record(source);
  Tap(kCentre, 0);
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_TRUE(log.Contains("boom"));
}

}  // namespace
