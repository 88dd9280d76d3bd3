/*
 * Checks that a timeline clip's component, operation and text argument are resolved, converted and
 * called as registered in a HookTable. The Hooks fixture fills one table; OneClip and ParseClean
 * turn a few strings into a parsed asset; Validate reports problems against that table, and Fire
 * binds the asset and dispatches its clips from an object. The Effects component writes down what
 * it receives, so a test can compare the converted value with the clip's text. Registration has to
 * come before validating or binding, since both look names up in the table.
 */
#include "platform/timeline/hook_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "platform/content/field_codecs.h"
#include "platform/timeline/timeline_binding.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace fx {
// The enumerators' values are their positions, 0 to 3, and the argument cases rely on them: "BEAM"
// must arrive as 1 and "3" as GATE. Reordering them changes the expected texts.
enum class EFFECT { SNOW, BEAM, APPEARANCE, GATE };
}  // namespace fx

template <>
struct engine::EnumNames<fx::EFFECT> {
  // The names stand in enumerator order, so the index of a name is its value. They also appear in
  // this order in the message expected for an invalid enum argument.
  static constexpr std::array<std::string_view, 4> names{"SNOW", "BEAM", "APPEARANCE", "GATE"};
};

namespace fx {

// Records each call with the value it received.
struct Effects : Component {
  // Calls in order, as text. A test reads both the operation and the converted value from one
  // string, for example "Count 4" for the argument "+4".
  std::vector<std::string> calls;
  void Finish() { calls.push_back("Finish"); }
  void Show(bool animate) { calls.push_back(fmt::format("Show {}", animate)); }
  void Count(int n) { calls.push_back(fmt::format("Count {}", n)); }
  // The parameter type sets the accepted range: std::uint8_t takes 0 to 255, so "255" is called
  // and "256" and "-1" are reported before a call.
  void Small(std::uint8_t n) { calls.push_back(fmt::format("Small {}", n)); }
  void Scale(float f) { calls.push_back(fmt::format("Scale {}", f)); }
  void Voice(const std::string& name) { calls.push_back("Voice " + name); }
  void View(std::string_view name) { calls.push_back(fmt::format("View {}", name)); }
  void Resume(EFFECT e) { calls.push_back(fmt::format("Resume {}", static_cast<int>(e))); }
  void SetMode(int mode) { calls.push_back(fmt::format("SetMode {}", mode)); }
  bool Checked() const {
    // The operation has to be const to cover const member functions, yet it must leave a trace.
    // The cast is defined because the component itself was not created const.
    const_cast<Effects*>(this)->calls.push_back("Checked");
    return true;
  }
  void Fail() { throw std::runtime_error("effect missing"); }
};

}  // namespace fx

namespace other {
// Shares its short name with fx::Effects. Once both are registered, a clip that says just
// "Effects" is ambiguous and must give the qualified name.
struct Effects : Component {
  void Finish() {}
};
}  // namespace other

namespace {

struct Base : Component {
  int hits = 0;
  void Hit() { ++hits; }
};
// Never registered itself. A clip naming Base has to find it through the inheritance.
struct Derived : Base {};

void RegisterAll(HookTable& hooks) {
  // Register returns something that can be chained, and the parameter type of each function
  // decides how a clip's text is converted. SetMode takes a plain int, so EnumArg supplies names
  // for it by position: "Calm" is 0 and "Busy" is 1. Stop shows that a callable taking the
  // component by reference works as well as a member function.
  hooks.Register<fx::Effects>("Finish", &fx::Effects::Finish)
      .Register<fx::Effects>("Show", &fx::Effects::Show)
      .Register<fx::Effects>("Count", &fx::Effects::Count)
      .Register<fx::Effects>("Small", &fx::Effects::Small)
      .Register<fx::Effects>("Scale", &fx::Effects::Scale)
      .Register<fx::Effects>("Voice", &fx::Effects::Voice)
      .Register<fx::Effects>("View", &fx::Effects::View)
      .Register<fx::Effects>("Resume", &fx::Effects::Resume)
      .Register<fx::Effects>("SetMode", &fx::Effects::SetMode, EnumArg{{"Calm", "Busy"}})
      .Register("Checked", &fx::Effects::Checked)
      .Register<fx::Effects>("Fail", &fx::Effects::Fail)
      .Register<fx::Effects>(
          "Stop", [](fx::Effects& e, bool hard) { e.calls.push_back(fmt::format("Stop {}", hard)); });
  hooks.Register<other::Effects>("Finish", &other::Effects::Finish);
  hooks.Register<Base>("Hit", &Base::Hit);
}

// One clip, written on line 3 so that every place in it is on that line.
std::string OneClip(const std::string& component, const std::string& operation,
                    const std::optional<std::string>& argument, const std::string& target = "") {
  // Doubled braces are fmt's escape for one literal brace. The clip's object is left open here so
  // that the argument can still be appended; the last line of the function closes the clip, the
  // list and the root.
  std::string clip = fmt::format(R"({{"time": 0, "target": "{}", "component": "{}", "operation": "{}")",
                                 target, component, operation);
  // An absent optional leaves the key out altogether, while an empty string writes "argument": "".
  // The EmptyText and TextMissing cases depend on this difference.
  if (argument) clip += fmt::format(R"(, "argument": "{}")", *argument);
  return "{\"duration\": 1,\n \"events\": [\n" + clip + "}]}";
}

std::shared_ptr<const TimelineAsset> ParseClean(const std::string& text) {
  std::vector<ContentProblem> problems;
  auto asset = TimelineAsset::Parse(text, "Hooks.json", problems);
  // A failure here means the JSON or its layout is wrong. Unknown components and operations do not
  // show up at this stage, because parsing is not given the hook table; they are left to Validate.
  EXPECT_TRUE(problems.empty()) << problems.front().ToString();
  return asset;
}

class Hooks : public EngineTest {
 protected:
  Hooks() : hooks(std::make_shared<HookTable>()) { RegisterAll(*hooks); }

  // Binds the asset's clips and dispatches them from `from`.
  bool Fire(Object& from, const std::shared_ptr<const TimelineAsset>& asset) {
    // The binding's events run parallel to the asset's, so the same index i picks a clip and its
    // resolved operation.
    auto binding = TimelineBinding::Bind(asset, hooks, nullptr);
    bool all = true;
    // The &= does not short-circuit: later clips are still dispatched after one has failed, and
    // the result is true only if all of them succeeded.
    for (size_t i = 0; i < asset->Events().size(); ++i)
      all &= Dispatch(from, asset->Events()[i], binding->Events()[i]);
    return all;
  }

  std::shared_ptr<HookTable> hooks;
};

// One clip and its expected outcome. An empty problemAt selects the dispatch half of the test, and
// a filled one selects the validation half, where it is the JSON pointer of the problem.
struct ArgumentCase {
  const char* name;
  const char* component;
  const char* operation;
  std::optional<std::string> argument;
  const char* problemAt;  // "" when the clip is valid
  const char* expected;   // the call it makes, or a part of the problem's message
};
void PrintTo(const ArgumentCase& c, std::ostream* os) {
  *os << c.name;
}

class HookArguments : public Hooks, public ::testing::WithParamInterface<ArgumentCase> {};

// Validation and dispatch agree: what validates is called with the converted value, and what does
// not is reported at its place.
TEST_P(HookArguments, ConvertOnceOrReportThePlace) {
  const ArgumentCase& c = GetParam();
  const std::string text = OneClip(c.component, c.operation, c.argument);
  auto asset = ParseClean(text);
  ASSERT_TRUE(asset);
  std::vector<ContentProblem> problems;
  // Validation uses the same table that Fire binds against later, so a disagreement between the
  // two shows up as a failed case.
  const bool valid = Validate(*asset, *hooks, problems);

  if (std::string_view(c.problemAt).empty()) {
    ASSERT_TRUE(valid) << problems.front().ToString();
    Object& o = *Create("Holder").Get();
    auto& effects = o.AddComponent<fx::Effects>();
    EXPECT_TRUE(Fire(o, asset));
    // Exactly one call, so a conversion that ran the operation twice would fail here.
    ASSERT_EQ(effects.calls.size(), 1u);
    EXPECT_EQ(effects.calls[0], c.expected);
    return;
  }
  EXPECT_FALSE(valid);
  // One bad clip must give a single problem, without follow-on reports. A missing argument points
  // at the clip, "/events/0", because there is no argument value to point at; a wrong one points
  // at "/events/0/argument".
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].file, "Hooks.json");
  EXPECT_EQ(problems[0].pointer, c.problemAt);
  EXPECT_EQ(problems[0].line, 3);
  EXPECT_NE(problems[0].message.find(c.expected), std::string::npos) << problems[0].message;
}

// The table pairs values on both sides of a limit. "99999999999" exceeds a 32-bit int, and "1e40"
// is a valid number but lies above the largest float, about 3.4e38, so it is out of range rather
// than not a number. Text such as "yes", "1.5" for an int or "beam" for BEAM must be refused, not
// rounded or guessed. The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HookArguments,
    ::testing::Values(
        ArgumentCase{"NoArgument", "fx::Effects", "Finish", std::nullopt, "", "Finish"},
        ArgumentCase{"AmbiguousShortName", "Effects", "Checked", std::nullopt, "/events/0/component",
                     "ambiguous (fx::Effects, other::Effects)"},
        ArgumentCase{"ConstMember", "fx::Effects", "Checked", std::nullopt, "", "Checked"},
        ArgumentCase{"UnexpectedArgument", "fx::Effects", "Finish", "now", "/events/0/argument",
                     "takes no argument"},
        ArgumentCase{"UnknownType", "Nobody", "Finish", std::nullopt, "/events/0/component",
                     "unknown component type \"Nobody\""},
        ArgumentCase{"UnknownOperation", "fx::Effects", "Finsh", std::nullopt, "/events/0/operation",
                     "fx::Effects has no timeline operation \"Finsh\""},
        ArgumentCase{"BoolTrue", "fx::Effects", "Show", "true", "", "Show true"},
        ArgumentCase{"BoolAnyCaseAndSpaces", "fx::Effects", "Show", " False ", "", "Show false"},
        ArgumentCase{"BoolWord", "fx::Effects", "Show", "yes", "/events/0/argument", "\"yes\" is not a bool"},
        ArgumentCase{"BoolMissing", "fx::Effects", "Show", std::nullopt, "/events/0",
                     "Show needs a bool argument"},
        ArgumentCase{"IntNegative", "fx::Effects", "Count", "-3", "", "Count -3"},
        ArgumentCase{"IntPlusSign", "fx::Effects", "Count", "+4", "", "Count 4"},
        ArgumentCase{"IntFraction", "fx::Effects", "Count", "1.5", "/events/0/argument",
                     "\"1.5\" is not an integer"},
        ArgumentCase{"IntTooBig", "fx::Effects", "Count", "99999999999", "/events/0/argument",
                     "out of range"},
        ArgumentCase{"NarrowIntTop", "fx::Effects", "Small", "255", "", "Small 255"},
        ArgumentCase{"NarrowIntOver", "fx::Effects", "Small", "256", "/events/0/argument",
                     "out of range for Small (0 to 255)"},
        ArgumentCase{"NarrowIntNegative", "fx::Effects", "Small", "-1", "/events/0/argument", "out of range"},
        ArgumentCase{"Float", "fx::Effects", "Scale", "0.25", "", "Scale 0.25"},
        ArgumentCase{"FloatExponent", "fx::Effects", "Scale", "1e3", "", "Scale 1000"},
        ArgumentCase{"FloatWord", "fx::Effects", "Scale", "abc", "/events/0/argument",
                     "\"abc\" is not a number"},
        ArgumentCase{"FloatNotANumber", "fx::Effects", "Scale", "nan", "/events/0/argument",
                     "is not a number"},
        ArgumentCase{"FloatOverflow", "fx::Effects", "Scale", "1e40", "/events/0/argument",
                     "out of range for Scale"},
        ArgumentCase{"Text", "fx::Effects", "Voice", "magic_01", "", "Voice magic_01"},
        ArgumentCase{"EmptyText", "fx::Effects", "Voice", "", "", "Voice "},
        ArgumentCase{"TextMissing", "fx::Effects", "Voice", std::nullopt, "/events/0",
                     "needs a text argument"},
        ArgumentCase{"TextView", "fx::Effects", "View", "gate", "", "View gate"},
        ArgumentCase{"EnumByName", "fx::Effects", "Resume", "BEAM", "", "Resume 1"},
        ArgumentCase{"EnumByValue", "fx::Effects", "Resume", "3", "", "Resume 3"},
        ArgumentCase{"EnumValueOutside", "fx::Effects", "Resume", "4", "/events/0/argument",
                     "not one of SNOW, BEAM, APPEARANCE, GATE (or its number 0 to 3)"},
        ArgumentCase{"EnumNameIsCaseSensitive", "fx::Effects", "Resume", "beam", "/events/0/argument",
                     "not one of"},
        ArgumentCase{"IntByGivenNames", "fx::Effects", "SetMode", "Busy", "", "SetMode 1"},
        ArgumentCase{"IntByGivenNamesUnknown", "fx::Effects", "SetMode", "Wild", "/events/0/argument",
                     "not one of Calm, Busy"},
        ArgumentCase{"Callable", "fx::Effects", "Stop", "true", "", "Stop true"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hooks, ShortNameReachesAnUnambiguousType) {
  auto asset = ParseClean(OneClip("Base", "Hit", std::nullopt));
  std::vector<ContentProblem> problems;
  EXPECT_TRUE(Validate(*asset, *hooks, problems));
  // Added as a derived type: found through the registered base.
  Object& o = *Create("Holder").Get();
  // The clip says "Base" while the object holds only a Derived, so the hit count proves that the
  // call reached the base part of this very component.
  auto& d = o.AddComponent<Derived>();
  EXPECT_TRUE(Fire(o, asset));
  EXPECT_EQ(d.hits, 1);
}

TEST_F(Hooks, TargetPathIsRelativeToThePlayersObjectAndMayBeInactive) {
  ObjectHandle root = Create("World");
  ObjectHandle body = Create("Body", root);
  ObjectHandle head = Create("Head", body);
  auto& effects = head->AddComponent<fx::Effects>();
  body->SetActive(false);  // created already: inactive targets still receive their calls
  EXPECT_TRUE(Fire(*root.Get(), ParseClean(OneClip("fx::Effects", "Finish", std::nullopt, "Body/Head"))));
  EXPECT_EQ(effects.calls.size(), 1u);
}

TEST_F(Hooks, MissingTargetsAreLoggedAndSkipped) {
  ObjectHandle root = Create("World");
  Create("Bare", root);
  // The order matters: the object is switched off before the component is added. In the inactive
  // target test above, the component was added while its object was still active, and it receives
  // its call.
  ObjectHandle dormant = Create("Dormant", root);
  dormant->SetActive(false);
  dormant->AddComponent<fx::Effects>();  // never active, so never created

  // Three stages of the lookup fail in turn: no such object, an object without the component, and
  // a component that was never created. Each makes Fire return false and leaves its own message in
  // the fixture's log.
  EXPECT_FALSE(Fire(*root.Get(), ParseClean(OneClip("fx::Effects", "Finish", std::nullopt, "Nowhere"))));
  EXPECT_TRUE(log.Contains("no object \"Nowhere\" below World"));
  EXPECT_FALSE(Fire(*root.Get(), ParseClean(OneClip("fx::Effects", "Finish", std::nullopt, "Bare"))));
  EXPECT_TRUE(log.Contains("World/Bare has no fx::Effects"));
  EXPECT_FALSE(Fire(*root.Get(), ParseClean(OneClip("fx::Effects", "Finish", std::nullopt, "Dormant"))));
  EXPECT_TRUE(log.Contains("World/Dormant has no fx::Effects that has been created"));
}

TEST_F(Hooks, ThrowingOperationIsLoggedWithItsClip) {
  Object& o = *Create("Holder").Get();
  o.AddComponent<fx::Effects>();
  // The exception must not escape Dispatch. It becomes a false result and a log line with file,
  // clip pointer, operation and the exception's text.
  EXPECT_FALSE(Fire(o, ParseClean(OneClip("fx::Effects", "Fail", std::nullopt))));
  EXPECT_TRUE(log.Contains("Hooks.json /events/0 fx::Effects.Fail: effect missing"));
}

TEST_F(Hooks, SecondRegistrationOfANameKeepsTheFirst) {
  // The version must stay the same when a registration is refused, since the table's contents have
  // not changed.
  const unsigned version = hooks->Version();
  // Fail is offered under the taken name on purpose: had it replaced Finish, the dispatch below
  // would throw, Fire would return false and no "Finish" would be recorded.
  hooks->Register<fx::Effects>("Finish", &fx::Effects::Fail);
  EXPECT_EQ(hooks->Version(), version);
  EXPECT_TRUE(log.Contains("fx::Effects.Finish is registered twice"));
  Object& o = *Create("Holder").Get();
  auto& effects = o.AddComponent<fx::Effects>();
  EXPECT_TRUE(Fire(o, ParseClean(OneClip("fx::Effects", "Finish", std::nullopt))));
  EXPECT_EQ(effects.calls, std::vector<std::string>{"Finish"});
}

}  // namespace
