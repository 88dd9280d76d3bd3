/*
 * Checks how a ContentLibrary turns JSON scenes and templates into live objects, and how it
 * reports what it cannot resolve. The fixture registers two test components and makes the library
 * the engine's source for both scenes and templates. A test writes files into a temporary
 * directory, loads or instantiates them through the engine, then takes the collected problems and
 * looks at the resulting components.
 */
#include "platform/content/content_library.h"

#include <gtest/gtest.h>

#include "platform/object/layers.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

enum class Mode { Calm, Busy, Wild };

}  // namespace

// A specialization has to stand in a namespace enclosing the template, hence the break in the
// unnamed one. It comes before Everything, whose field declaration needs the names.
template <>
struct engine::EnumNames<Mode> {
  // In enumerator order: index 2, "Wild", is Mode::Wild.
  static constexpr std::array<std::string_view, 3> names{"Calm", "Busy", "Wild"};
};

namespace {

struct Target : Component {
  int hits = 0;
  static void DescribeFields(Fields<Target>& f) { f.Add("hits", &Target::hits); }
};

// One member for each kind of field the tests load. created is left out of DescribeFields on
// purpose of the check: it is set by OnCreate and not from JSON.
struct Everything : Component {
  bool flag = false;
  int count = 0;
  long long big = 0;
  float ratio = 0;
  double precise = 0;
  std::string text;
  glm::vec2 v2{0};
  glm::vec3 v3{0};
  glm::vec4 v4{0};
  // glm takes w first, so this is the identity rotation.
  glm::quat rotation{1, 0, 0, 0};
  Color color;
  Mode mode = Mode::Calm;
  std::vector<int> list;
  std::map<std::string, float> table;
  ObjectHandle other;
  Ref<Target> target;
  TemplateRef prefab;
  bool created = false;
  void OnCreate() override { created = true; }

  // The strings are the keys used in the JSON files; renaming a member does not affect files,
  // renaming a string does.
  static void DescribeFields(Fields<Everything>& f) {
    f.Add("flag", &Everything::flag).Add("count", &Everything::count).Add("big", &Everything::big);
    f.Add("ratio", &Everything::ratio).Add("precise", &Everything::precise).Add("text", &Everything::text);
    f.Add("v2", &Everything::v2).Add("v3", &Everything::v3).Add("v4", &Everything::v4);
    f.Add("rotation", &Everything::rotation).Add("color", &Everything::color).Add("mode", &Everything::mode);
    f.Add("list", &Everything::list).Add("table", &Everything::table).Add("other", &Everything::other);
    f.Add("target", &Everything::target).Add("prefab", &Everything::prefab);
  }
};

class Content : public EngineTest {
 protected:
  Content() {
    registry.Register<Everything>();
    registry.Register<Target>();
    library = std::make_unique<ContentLibrary>(dir.Path(), registry, nullptr);
    engine->SetSceneSource(library.get());
    engine->SetTemplateSource(library.get());
  }
  // The engine holds a plain pointer to the library, so it goes first; library, registry and
  // directory follow in reverse order of declaration.
  ~Content() override { engine.reset(); }

  TempDir dir;
  ComponentRegistry registry;
  std::unique_ptr<ContentLibrary> library;
};

// The path Holder/Child names an object that comes later in the text, so references can only be
// resolved once the objects exist. The value of big does not fit in 32 bits.
constexpr const char* kWholeScene = R"({
  "objects": [
    { "name": "Holder", "layer": "ARVelkin", "tag": "ElvarnHead", "position": [1, 2, 3],
      "components": [ { "type": "Everything",
        "flag": true, "count": -7, "big": 9000000000, "ratio": 0.25, "precise": 0.125, "text": "こんにちは",
        "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "rotation": [0, 90, 0], "color": "#FF000080",
        "mode": "Wild", "list": [3, 1, 2], "table": {"a": 1.5}, "other": "Holder/Child",
        "target": "Holder/Child", "prefab": "Thing" } ],
      "children": [ { "name": "Child", "active": false, "components": [ { "type": "Target", "hits": 4 } ] } ] }
  ] })";

TEST_F(Content, EveryFieldKindLoadsAndDumpsBack) {
  dir.Write("scenes/Main.json", kWholeScene);
  dir.Write("templates/Thing.json", R"({"root": {"name": "Thing"}})");
  ASSERT_TRUE(engine->LoadScene("Main"));
  // Problems fail the test one by one with their full text, which says more than a count.
  auto problems = library->TakeProblems();
  for (auto& p : problems) ADD_FAILURE() << p.ToString();
  auto* e = engine->FindFirstObjectOfType<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->created);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -7);
  EXPECT_EQ(e->big, 9000000000LL);
  EXPECT_FLOAT_EQ(e->ratio, 0.25f);
  EXPECT_EQ(e->text, "こんにちは");
  EXPECT_EQ(e->v4, glm::vec4(1, 2, 3, 4));
  // The file gives Euler angles in degrees and the field is a quaternion; converting back needs a
  // tolerance.
  EXPECT_NEAR(EulerFromQuat(e->rotation).y, 90, 1e-3);
  // The last two digits of #FF000080 are alpha: 0x80 is 128 of 255.
  EXPECT_NEAR(e->color.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(e->mode, Mode::Wild);
  EXPECT_EQ(e->list, (std::vector<int>{3, 1, 2}));
  EXPECT_FLOAT_EQ(e->table.at("a"), 1.5f);
  ASSERT_TRUE(e->other);
  EXPECT_EQ(e->other->Name(), "Child");
  ASSERT_TRUE(e->target);
  // The same path serves both fields: other gets the object, target the Target component on it.
  // Its hits are loaded although the object is inactive.
  EXPECT_EQ(e->target->hits, 4);
  EXPECT_EQ(e->prefab.name, "Thing");
  EXPECT_EQ(e->GetObject().Layer(), kLayerARVelkin);
  EXPECT_EQ(e->GetObject().Tag(), "ElvarnHead");
  EXPECT_FALSE(e->target->Created());  // its object is inactive

  // The declaration also serves debug output.
  const ComponentType* type = registry.Find("Everything");
  // encode gives JSON text, so strings come with their quotes and an object reference turns back
  // into its path.
  EXPECT_EQ(type->Field("mode")->encode(*e), "\"Wild\"");
  EXPECT_EQ(type->Field("list")->encode(*e), "[3,1,2]");
  EXPECT_EQ(type->Field("other")->encode(*e), "\"Holder/Child\"");
}

// A scene with one mistake, and where and how the first problem should describe it.
struct BadCase {
  const char* name;
  const char* scene;
  const char* expectPointer;
  int expectLine;
  const char* expectText;
};

class MalformedScene : public Content, public ::testing::WithParamInterface<BadCase> {};

TEST_P(MalformedScene, ReportsFileLineAndPointer) {
  const BadCase& c = GetParam();
  dir.Write("scenes/Bad.json", c.scene);
  engine->LoadScene("Bad");
  auto problems = library->TakeProblems();
  ASSERT_FALSE(problems.empty()) << c.name;
  // Only the first problem is compared; a mistake may lead to more.
  const ContentProblem& p = problems.front();
  EXPECT_NE(p.file.find("Bad.json"), std::string::npos);
  EXPECT_EQ(p.pointer, c.expectPointer) << p.ToString();
  EXPECT_EQ(p.line, c.expectLine) << p.ToString();
  EXPECT_NE(p.message.find(c.expectText), std::string::npos) << p.ToString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScene,
    ::testing::Values(
        BadCase{"BadJson", "{\n \"objects\": [\n  {\"name\": \"A\",]\n }", "", 3, "not valid JSON"},
        BadCase{"UnknownType", "{\"objects\": [\n{\"name\": \"A\", \"components\": [\n{\"type\": \"Nope\"}]}]}",
                "/objects/0/components/0/type", 3, "unknown component type"},
        BadCase{"UnknownField", "{\"objects\": [{\"name\": \"A\", \"components\": [\n{\"type\": \"Target\",\n \"misses\": 1}]}]}",
                "/objects/0/components/0/misses", 3, "no field \"misses\""},
        BadCase{"WrongType", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Target\",\n\n \"hits\": \"4\"}]}]}",
                "/objects/0/components/0/hits", 3, "expected a whole number"},
        BadCase{"DanglingPath", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Everything\",\n \"other\": \"A/Nobody\"}]}]}",
                "/objects/0/components/0/other", 2, "no object at path"},
        BadCase{"WrongComponentAtPath", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Everything\", \"target\": \"A\"}]}]}",
                "/objects/0/components/0/target", 1, "no component"},
        BadCase{"DuplicatePath", "{\"objects\": [{\"name\": \"A\"},\n {\"name\": \"A\"}]}", "/objects/1", 2, "duplicate object path"},
        BadCase{"BadEnum", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Everything\", \"mode\": \"Sleepy\"}]}]}",
                "/objects/0/components/0/mode", 1, "expected one of Calm, Busy, Wild"},
        BadCase{"MissingTemplate", "{\"objects\": [{\"name\": \"A\", \"template\": \"Ghost\"}]}", "/objects/0/template", 1, "no template named"},
        BadCase{"TraversalTemplate", "{\"objects\": [{\"name\": \"A\", \"template\": \"../etc\"}]}", "/objects/0/template", 1,
                "no template named"}),
    [](const auto& info) { return std::string(info.param.name); });

// Inside a template, paths start below its root: "Inner", not "Pair/Inner". Each copy must
// therefore resolve to its own child, though both roots carry the same name.
TEST_F(Content, TemplateCopyIsDeepAndItsReferencesPointInsideTheCopy) {
  dir.Write("templates/Pair.json", R"({"root": {"name": "Pair",
    "components": [{"type": "Everything", "other": "Inner", "target": "Inner"}],
    "children": [{"name": "Inner", "components": [{"type": "Target"}]}]}})");
  ObjectHandle a = engine->Instantiate("Pair");
  ObjectHandle b = engine->Instantiate("Pair");
  ASSERT_TRUE(a && b);
  auto* ea = a->GetComponent<Everything>();
  auto* eb = b->GetComponent<Everything>();
  EXPECT_TRUE(ea->created);
  EXPECT_EQ(ea->other->GetTransform().Parent(), a);
  EXPECT_EQ(eb->other->GetTransform().Parent(), b);
  // A write through one copy's reference must not show in the other.
  ea->target->hits = 10;
  EXPECT_EQ(eb->target->hits, 0);
  EXPECT_TRUE(library->TakeProblems().empty());
}

// The template contains itself, so expanding it would never end without a limit on depth. The load
// has to return and report that limit.
TEST_F(Content, NestedTemplatesAndCyclesAreReported) {
  dir.Write("templates/Loop.json", R"({"root": {"name": "Loop", "children": [{"template": "Loop"}]}})");
  dir.Write("scenes/S.json", R"({"objects": [{"template": "Loop"}]})");
  engine->LoadScene("S");
  auto problems = library->TakeProblems();
  ASSERT_FALSE(problems.empty());
  bool deep = false;
  // Any one of the problems may carry the message; their order and number are left open.
  for (auto& p : problems) deep |= p.message.find("nest too deeply") != std::string::npos;
  EXPECT_TRUE(deep);
}

// The nested copy has no name of its own in the scene and goes by that of its template root, which
// makes the path Room/Box/Lid.
TEST_F(Content, SceneReferencesReachIntoNestedTemplateCopies) {
  dir.Write("templates/Box.json", R"({"root": {"name": "Box", "children": [{"name": "Lid", "components": [{"type": "Target", "hits": 2}]}]}})");
  dir.Write("scenes/S.json", R"({"objects": [
    {"name": "Room", "children": [{"template": "Box"}]},
    {"name": "User", "components": [{"type": "Everything", "target": "Room/Box/Lid"}]}]})");
  engine->LoadScene("S");
  for (auto& p : library->TakeProblems()) ADD_FAILURE() << p.ToString();
  auto* e = engine->FindFirstObjectOfType<Everything>();
  ASSERT_TRUE(e && e->target);
  EXPECT_EQ(e->target->hits, 2);
}

}  // namespace
