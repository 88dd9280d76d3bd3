// A transform's change stamp moves with every change of its stored pose and only then: caches of
// world poses stay good while a follower writes the pose already held, and see every real change,
// down to the sign of a zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/object/object.h"
#include "platform/object/transform.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class TransformStamp : public EngineTest {};

TEST_F(TransformStamp, MovesWithEveryChangeOfTheStoredBitsOnly) {
  ObjectHandle parent = Create("parent");
  ObjectHandle child = Create("child", parent);
  parent->GetTransform().SetLocalPosition({1, 2, 3});
  parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
  Transform& t = child->GetTransform();
  t.SetLocalPosition({0.5f, 0, 2});
  t.SetLocalEulerAngles({10, 20, 30});
  t.SetLocalScale({2, 2, 2});

  struct Row {
    const char* name;
    std::function<void(Transform&)> set;
    bool changes;
  };
  const Row rows[] = {
      {"the same local position", [](Transform& t) { t.SetLocalPosition(t.LocalPosition()); }, false},
      {"the same local rotation", [](Transform& t) { t.SetLocalRotation(t.LocalRotation()); }, false},
      {"the same local scale", [](Transform& t) { t.SetLocalScale(t.LocalScale()); }, false},
      {"a world position one step away", [](Transform& t) { t.SetPosition(t.Position() + glm::vec3(0, 0, 1e-3f)); }, true},
      {"a local position one float away",
       [](Transform& t) { t.SetLocalPosition({std::nextafter(t.LocalPosition().x, 1.0f), 0, 2}); }, true},
      {"negative zero for zero", [](Transform& t) { t.SetLocalPosition(t.LocalPosition() * glm::vec3(1, -1, 1)); }, true},
      {"a scale turned inside out", [](Transform& t) { t.SetLocalScale({2, 2, -2}); }, true},
      {"a rotation", [](Transform& t) { t.SetLocalEulerAngles({10, 20, 31}); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::uint64_t before = t.ChangeStamp();
    row.set(t);
    EXPECT_EQ(t.ChangeStamp() != before, row.changes);
  }
  EXPECT_TRUE(std::signbit(t.LocalPosition().y)) << "negative zero is stored, not taken for the zero held";
  // A root's world pose is its local one: writing it back is no change.
  Transform& root = parent->GetTransform();
  const std::uint64_t rootStamp = root.ChangeStamp();
  root.SetPosition(root.Position());
  root.SetRotation(root.Rotation());
  EXPECT_EQ(root.ChangeStamp(), rootStamp);
  const std::uint64_t before = t.ChangeStamp();
  t.SetParent(ObjectHandle{}, true);  // a new chain is a change whatever the pose
  EXPECT_GT(t.ChangeStamp(), before);
}

// The world matrix is kept between calls; after every change on the way up it must be, bit for bit,
// the one multiplied out afresh.
TEST_F(TransformStamp, KeptWorldMatrixFollowsEveryChangeOnTheWayUp) {
  ObjectHandle root = Create("root");
  ObjectHandle middle = Create("middle", root);
  ObjectHandle leaf = Create("leaf", middle);
  ObjectHandle elsewhere = Create("elsewhere");
  elsewhere->GetTransform().SetLocalPosition({0, 0, 20});
  leaf->GetTransform().SetLocalPosition({0, 1, 2});
  auto fresh = [](const Transform& t) {
    glm::mat4 m = t.LocalMatrix();
    for (Object* p = t.Parent().Get(); p; p = p->GetTransform().Parent().Get()) m = p->GetTransform().LocalMatrix() * m;
    return m;
  };
  struct Row {
    const char* name;
    std::function<void()> change;
  };
  const Row rows[] = {
      {"nothing", [] {}},
      {"the root moved", [&] { root->GetTransform().SetLocalPosition({1, 2, 3}); }},
      {"the middle turned", [&] { middle->GetTransform().SetLocalEulerAngles({0, 45, 10}); }},
      {"the middle scaled", [&] { middle->GetTransform().SetLocalScale({2, 1, 0.5f}); }},
      {"the leaf itself moved", [&] { leaf->GetTransform().SetLocalPosition({3, 0, 0}); }},
      {"the middle moved to another parent", [&] { middle->GetTransform().SetParent(elsewhere, false); }},
      {"the new parent turned", [&] { elsewhere->GetTransform().SetLocalEulerAngles({90, 0, 0}); }},
      {"the old root moved (no longer on the way up)", [&] { root->GetTransform().SetLocalPosition({-5, 0, 0}); }},
      {"the leaf taken to the root, keeping its pose", [&] { leaf->GetTransform().SetParent(ObjectHandle{}, true); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (Transform* t : {&leaf->GetTransform(), &middle->GetTransform()}) (void)t->LocalToWorld();  // kept
    row.change();
    for (const Transform* t : {&leaf->GetTransform(), &middle->GetTransform(), &root->GetTransform()}) {
      const glm::mat4 kept = t->LocalToWorld(), computed = fresh(*t);
      EXPECT_EQ(std::memcmp(&kept, &computed, sizeof kept), 0) << t->Owner().Name();
      const glm::vec3 position = t->Position();
      const glm::vec3 expected = t->Parent() ? glm::vec3(fresh(t->Parent()->GetTransform()) * glm::vec4(t->LocalPosition(), 1))
                                             : t->LocalPosition();
      EXPECT_EQ(std::memcmp(&position, &expected, sizeof position), 0) << t->Owner().Name();
    }
  }
}

}  // namespace
