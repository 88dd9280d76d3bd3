#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Records every step it receives, with the frame, into a shared journal.
struct Journal {
  std::vector<std::string> entries;
};

class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string name) : journal_(&journal), name_(std::move(name)) {}
  void Note(const char* step) { journal_->entries.push_back(name_ + "." + step); }

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnFirstFrame() override { Note("first"); }
  void OnUpdate() override { Note("update"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  Journal* journal_;
  std::string name_;
};

class ObjectLifecycle : public EngineTest {
 protected:
  // Destruction steps write into the journal, so the engine goes first.
  ~ObjectLifecycle() override { engine.reset(); }
  Journal j;
};

TEST_F(ObjectLifecycle, HandleReadsPresentUntilEndOfFrameThenEmpty) {
  ObjectHandle h = Create("a");
  ObjectHandle child = Create("child", h);
  h->AddComponent<Recorder>(j, "a");
  Ref<Recorder> ref(h->GetComponent<Recorder>());

  engine->Destroy(h);
  EXPECT_TRUE(h);
  EXPECT_TRUE(child);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(h->MarkedForDestroy());
  Frames(1);
  EXPECT_FALSE(h);
  EXPECT_FALSE(child);
  EXPECT_FALSE(ref);
  EXPECT_EQ(j.entries.back(), "a.destroy");
  // A new object in the freed slot is not reached through the old handle.
  ObjectHandle again = Create("b");
  EXPECT_FALSE(h);
  EXPECT_TRUE(again);
}

// A child queued before its parent is in the parent's tree as well: its steps run once and both go.
TEST_F(ObjectLifecycle, ChildDestroyedBeforeItsParentGoesOnce) {
  ObjectHandle parent = Create("parent");
  ObjectHandle child = Create("child", parent);
  parent->AddComponent<Recorder>(j, "parent");
  child->AddComponent<Recorder>(j, "child");
  Frames(1);
  j.entries.clear();
  engine->Destroy(child);
  engine->Destroy(parent);
  Frames(1);
  EXPECT_FALSE(parent);
  EXPECT_FALSE(child);
  EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "child.destroy"), 1);
  EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "parent.destroy"), 1);
}

TEST_F(ObjectLifecycle, InactiveObjectCreatesOnlyWhenFirstActivated) {
  ObjectHandle parent = Create("parent");
  parent->SetActive(false);
  ObjectHandle h = Create("a", parent);
  h->AddComponent<Recorder>(j, "a");
  Frames(2);
  EXPECT_TRUE(j.entries.empty());
  parent->SetActive(true);
  EXPECT_EQ(j.entries, (std::vector<std::string>{"a.create", "a.enable"}));
  Frames(1);
  EXPECT_EQ(j.entries[2], "a.first");
  EXPECT_EQ(j.entries[3], "a.update");
  parent->SetActive(false);
  EXPECT_EQ(j.entries.back(), "a.disable");
  parent->SetActive(true);
  EXPECT_EQ(j.entries.back(), "a.enable");
  EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "a.create"), 1);
}

// The hint bar's pattern: created active, hidden by another manager before its first frame, then set
// up and shown again by a third. Its first-frame step runs in the frame after creation all the same,
// so it cannot come later and undo what was set on it.
TEST_F(ObjectLifecycle, FirstFrameStepKeepsToTheFrameAfterCreationWhenDeactivatedMeanwhile) {
  ObjectHandle h = Create("a");
  h->AddComponent<Recorder>(j, "a");
  h->SetActive(false);
  Frames(1);
  EXPECT_EQ(j.entries, (std::vector<std::string>{"a.create", "a.enable", "a.disable", "a.first"}));
  h->SetActive(true);
  Frames(2);
  EXPECT_EQ(std::count(j.entries.begin(), j.entries.end(), "a.first"), 1);
  EXPECT_EQ(j.entries.back(), "a.late");
  EXPECT_EQ(j.entries[4], "a.enable");
}

TEST_F(ObjectLifecycle, BatchRunsCreationAfterTheWholeTreeExists) {
  engine->BeginCreationBatch();
  ObjectHandle a = Create("a");
  a->AddComponent<Recorder>(j, "a");
  ObjectHandle b = Create("b", a);
  b->AddComponent<Recorder>(j, "b");
  EXPECT_TRUE(j.entries.empty());
  engine->EndCreationBatch();
  EXPECT_EQ(j.entries, (std::vector<std::string>{"a.create", "a.enable", "b.create", "b.enable"}));
}

TEST_F(ObjectLifecycle, FindFirstObjectOfTypeSkipsInactiveAndKeepsCreationOrder) {
  ObjectHandle a = Create("a");
  auto& ra = a->AddComponent<Recorder>(j, "a");
  ObjectHandle b = Create("b");
  auto& rb = b->AddComponent<Recorder>(j, "b");
  EXPECT_EQ(engine->FindFirstObjectOfType<Recorder>(), &ra);
  a->SetActive(false);
  EXPECT_EQ(engine->FindFirstObjectOfType<Recorder>(), &rb);
}

// The scan remembers which components are a Recorder between calls: it must follow every component that
// comes or goes, by itself or with its object, and still skip what is inactive or about to go.
TEST_F(ObjectLifecycle, ForEachActiveFollowsComponentsComingAndGoingBetweenScans) {
  struct Other : Component {};
  auto names = [&] {
    std::vector<std::string> out;
    engine->ForEachActive<Recorder>([&](Recorder& r) { out.push_back(r.GetObject().Name()); });
    return out;
  };
  ObjectHandle a = Create("a");
  a->AddComponent<Recorder>(j, "a");
  ObjectHandle b = Create("b");
  b->AddComponent<Other>();
  EXPECT_EQ(names(), (std::vector<std::string>{"a"}));

  auto& rb = b->AddComponent<Recorder>(j, "b");
  ObjectHandle c = Create("c");
  c->AddComponent<Recorder>(j, "c");
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));

  c->SetActive(false);
  engine->Destroy(rb);
  EXPECT_EQ(names(), (std::vector<std::string>{"a"}));  // b's is marked now, freed at the end of the frame
  Frames(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"a"}));

  engine->Destroy(a);
  Frames(1);
  ObjectHandle d = Create("d");  // may take a's freed place
  d->AddComponent<Recorder>(j, "d");
  c->SetActive(true);
  EXPECT_EQ(names(), (std::vector<std::string>{"c", "d"}));
}

TEST_F(ObjectLifecycle, PersistentObjectsSurviveSceneReplacement) {
  ObjectHandle keep = Create("keep");
  ObjectHandle child = Create("child", keep);
  ObjectHandle gone = Create("gone");
  engine->DontDestroyOnLoad(child);  // the whole tree survives
  engine->LoadScene("Next");
  EXPECT_TRUE(keep);
  EXPECT_TRUE(child);
  EXPECT_FALSE(gone);
  EXPECT_EQ(engine->ActiveSceneName(), "Next");
}

TEST_F(ObjectLifecycle, ShuffledCreationOrderIsSeeded) {
  engine.reset();
  EngineOptions o;
  o.shuffleCreationSeed = 7;
  engine = std::make_unique<Engine>(o);
  engine->BeginCreationBatch();
  for (int i = 0; i < 8; ++i) Create("x")->AddComponent<Recorder>(j, std::to_string(i));
  engine->EndCreationBatch();
  std::vector<std::string> creates;
  for (auto& e : j.entries)
    if (e.ends_with(".create")) creates.push_back(e);
  ASSERT_EQ(creates.size(), 8u);
  std::vector<std::string> fileOrder;
  for (int i = 0; i < 8; ++i) fileOrder.push_back(std::to_string(i) + ".create");
  EXPECT_NE(creates, fileOrder);
}

TEST_F(ObjectLifecycle, TransformReparentKeepsWorldPose) {
  ObjectHandle parent = Create("p");
  parent->GetTransform().SetLocalPosition({1, 2, 3});
  parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent->GetTransform().SetLocalScale({2, 2, 2});
  ObjectHandle o = Create("o");
  o->GetTransform().SetLocalPosition({5, 0, 0});
  o->GetTransform().SetParent(parent, true);
  auto p = o->GetTransform().Position();
  EXPECT_NEAR(p.x, 5, 1e-4);
  EXPECT_NEAR(p.y, 0, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  auto s = o->GetTransform().LossyScale();
  EXPECT_NEAR(s.x, 1, 1e-4);
  ObjectHandle q = Create("q");
  q->GetTransform().SetLocalPosition({1, 0, 0});
  q->GetTransform().SetParent(parent, false);
  // Rotated 90 degrees about y and scaled by 2: local +x lands on world -z.
  auto w = q->GetTransform().Position();
  EXPECT_NEAR(w.x, 1, 1e-4);
  EXPECT_NEAR(w.z, 3 - 2, 1e-4);
  EXPECT_EQ(parent->GetTransform().Find("q"), q);
}

TEST(TransformEuler, RoundTripsInZxyOrder) {
  const glm::vec3 cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 200, 30}, {350, 10, 5}};
  for (auto c : cases) {
    glm::vec3 back = EulerFromQuat(QuatFromEuler(c));
    glm::quat a = QuatFromEuler(c), b = QuatFromEuler(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5) << c.x << "," << c.y << "," << c.z;
    for (int i = 0; i < 3; ++i) EXPECT_GE(back[i], 0.0f);
  }
  // Yaw 90 turns forward (z) to +x.
  glm::vec3 f = QuatFromEuler({0, 90, 0}) * glm::vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1, 1e-5);
}

TEST_F(ObjectLifecycle, LookAtPointsForwardAtTarget) {
  ObjectHandle o = Create("o");
  o->GetTransform().LookAt({0, 0, -5});
  glm::vec3 f = o->GetTransform().Forward();
  EXPECT_NEAR(f.z, -1, 1e-5);
  EXPECT_NEAR(o->GetTransform().Up().y, 1, 1e-5);
}

TEST_F(ObjectLifecycle, RequireNamesComponentAndField) {
  struct Needs : Component {
    Ref<Recorder> target;
    void Use() { Require(target, "target"); }
  };
  ObjectHandle o = Create("holder");
  auto& n = o->AddComponent<Needs>();
  try {
    n.Use();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("'target'"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Needs"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("holder"), std::string::npos);
  }
}

}  // namespace
