/*
 * Checks how overlapping colliders are paired and how both sides are told, from the first stay to
 * the single exit. The fixture sets up a phone with a trigger sphere and a body, and a static
 * wall, each with a recorder that appends to one shared event list. Tests move the phone or change
 * the scene, run frames, then take the list and compare it, order included. Several also read the
 * physics world's pair count, which shows whether a pair is still held when no events are heard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/trigger_listener.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Records what its object hears, as "stay:other" and "exit:other", with the frame.
struct Recorder : Component, TriggerListener {
  // Borrowed from the fixture and used without a null check, so it must be set before the first
  // frame in which the object can overlap anything.
  std::vector<std::string>* events = nullptr;
  std::function<void(Collider&)> onStay;
  void OnTriggerStay(Collider& other) override {
    // The event is recorded before the hook runs, so a hook that throws or ends the pair still
    // leaves its own stay in the list.
    events->push_back(GetObject().Name() + " stay " + other.GetObject().Name());
    if (onStay) onStay(other);
  }
  void OnTriggerExit(Collider& other) override {
    events->push_back(GetObject().Name() + " exit " + other.GetObject().Name());
  }
};

// The phone: a body with a small trigger sphere, like the main camera. The wall: a static box.
class Triggers : public EngineTest {
 protected:
  // The exits heard while the engine goes are recorded into `events`, so the engine goes first.
  ~Triggers() override { engine.reset(); }
  // The phone starts at the origin with radius 0.1 and the wall's near face is at z = 1.5, so
  // nothing overlaps until a test moves the phone.
  Triggers() {
    phone = Create("phone");
    phoneVolume = &phone->AddComponent<SphereCollider>();
    phoneVolume->radius = 0.1f;
    phoneVolume->isTrigger = true;
    phone->AddComponent<Rigidbody>();
    phone->AddComponent<Recorder>().events = &events;
    wall = Create("wall");
    wall->GetTransform().SetLocalPosition({0, 0, 2});
    wallBox = &wall->AddComponent<BoxCollider>();
    wall->AddComponent<Recorder>().events = &events;
  }
  void MovePhone(float z) { phone->GetTransform().SetLocalPosition({0, 0, z}); }
  // Empties the list as it returns it, so each check sees only what was heard since the one
  // before.
  std::vector<std::string> Take() { return std::exchange(events, {}); }

  // Belongs to the derived fixture, so without the reset in the destructor it would be gone before
  // the base's engine.
  std::vector<std::string> events;
  ObjectHandle phone, wall;
  // Both colliders belong to their objects; the pointers must not be used once the object has been
  // destroyed.
  SphereCollider* phoneVolume;
  BoxCollider* wallBox;
};

TEST_F(Triggers, StayOnEveryStepWhileOverlappingThenExitOnce) {
  Frames(2);
  EXPECT_TRUE(Take().empty());
  MovePhone(1.55f);  // 0.05 into the wall's near face
  Frames(3);
  const std::vector<std::string> stays = {"phone stay wall", "wall stay phone"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), stays.begin(), stays.end());
  // Three frames give three steps with both sides told in each, phone first: six entries.
  EXPECT_EQ(Take(), expected);
  MovePhone(0);
  Frames(3);
  // Three frames apart still give one exit for each side; the later two are silent.
  EXPECT_EQ(Take(), (std::vector<std::string>{"phone exit wall", "wall exit phone"}));
}

TEST_F(Triggers, ShapesThatOnlyTouchDoNotOverlap) {
  // 1.4 + 0.1 equals the face at 1.5, so the depth is zero, and a pair needs more than that.
  MovePhone(1.4f);  // the sphere's surface meets the box's face
  Frames(1);
  EXPECT_TRUE(Take().empty());
}

// The ways a pair can end without anything moving. The values index kEndNames, so the order of the
// two must match.
enum class End { Disabled, Deactivated, Destroyed, TriggerFlagCleared };

class TriggerEnd : public Triggers, public ::testing::WithParamInterface<End> {
 protected:
  void EndPair() {
    switch (GetParam()) {
      case End::Disabled:
        wallBox->SetEnabled(false);
        break;
      case End::Deactivated:
        wall->SetActive(false);
        break;
      case End::Destroyed:
        engine->Destroy(wall);
        break;
      case End::TriggerFlagCleared:
        // Both colliders stay active and still intersect here; the pair ends because neither is a
        // trigger any more.
        phoneVolume->isTrigger = false;
        break;
    }
  }
};

// However a pair ends, the side that remains hears one exit, at once, and then nothing.
TEST_P(TriggerEnd, TheRemainingSideHearsOneExit) {
  MovePhone(2);
  Frames(1);
  // Drops the stays of the first step, which show nothing about the ending.
  Take();
  EndPair();
  Frames(1);  // the end of the frame, where a destroyed wall goes
  auto heard = Take();
  // Keeps only the entries that start with "phone ", since what the wall still hears depends on
  // how it was ended.
  std::erase_if(heard, [](const std::string& e) { return e.rfind("phone ", 0) != 0; });
  ASSERT_FALSE(heard.empty());
  // The exit must come last but need not be alone: a destroyed wall remains until the end of the
  // frame, so a stay may come before it.
  EXPECT_EQ(heard.back(), "phone exit wall");
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "phone exit wall"), 1);
  Frames(2);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(PhysicsWorld::Of(*engine).OverlappingPairCount(), 0u);
}

constexpr const char* kEndNames[] = {"Disabled", "Deactivated", "Destroyed", "TriggerFlagCleared"};
void PrintTo(End e, std::ostream* os) {
  *os << kEndNames[static_cast<int>(e)];
}
// The result becomes part of the test's name, so the names must be unique and hold only letters,
// digits or underscores.
std::string EndName(const ::testing::TestParamInfo<End>& info) {
  return kEndNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ends, TriggerEnd,
                         ::testing::Values(End::Disabled, End::Deactivated, End::Destroyed,
                                           End::TriggerFlagCleared),
                         EndName);

TEST_F(Triggers, PairsNeedABodyAndNeverJoinTwoCollidersOfOneBody) {
  // Two static volumes overlapping: no body, no events.
  ObjectHandle a = Create("a");
  // The two boxes are centred 0.5 apart and so intersect, and one is a trigger; the missing body
  // is all that keeps them from pairing.
  a->GetTransform().SetLocalPosition({10, 0, 0});
  a->AddComponent<BoxCollider>().isTrigger = true;
  a->AddComponent<Recorder>().events = &events;
  ObjectHandle b = Create("b");
  b->GetTransform().SetLocalPosition({10, 0, 0.5f});
  b->AddComponent<BoxCollider>();
  b->AddComponent<Recorder>().events = &events;
  // A second collider below the phone's body: part of the same body as the phone's volume.
  ObjectHandle lens = Create("lens", phone);
  lens->AddComponent<SphereCollider>();
  lens->AddComponent<Recorder>().events = &events;
  Frames(2);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(PhysicsWorld::Of(*engine).OverlappingPairCount(), 0u);
}

// Which body a collider belongs to is kept between steps; every change above the collider that
// gives or takes its body must show in the next step's pairs.
TEST_F(Triggers, BodiesAreFoundAgainAfterEveryChangeAboveTheCollider) {
  // The crate lies 0.5 from the zone throughout, because the cart and the shelf both stay at the
  // origin. Whether the crate has an enabled body above it is therefore the one thing that decides
  // the count.
  ObjectHandle zone = Create("zone");
  zone->GetTransform().SetLocalPosition({10, 0, 0});
  zone->AddComponent<BoxCollider>().isTrigger = true;
  ObjectHandle cart = Create("cart");
  ObjectHandle shelf = Create("shelf");
  ObjectHandle crate = Create("crate", cart);
  crate->GetTransform().SetLocalPosition({10, 0, 0.5f});
  crate->AddComponent<BoxCollider>();
  // Filled in by the second row and used by later ones, through capture by reference.
  Rigidbody* body = nullptr;
  struct Row {
    const char* name;
    std::function<void()> change;
    size_t pairs;
  };
  // The rows build on one another: each change starts from the state the last one left, so they
  // cannot be reordered or run alone.
  const std::vector<Row> rows = {
      {"no body anywhere", [] {}, 0},
      {"a body added to the parent", [&] { body = &cart->AddComponent<Rigidbody>(); }, 1},
      {"the body disabled", [&] { body->SetEnabled(false); }, 0},
      {"the body enabled again", [&] { body->SetEnabled(true); }, 1},
      {"the collider moved to a parent without one", [&] { crate->GetTransform().SetParent(shelf); }, 0},
      {"that parent moved below the body", [&] { shelf->GetTransform().SetParent(cart); }, 1},
      {"the parent between moved out again", [&] { shelf->GetTransform().SetParent(ObjectHandle{}); }, 0},
      {"back, and the body removed", [&] {
         shelf->GetTransform().SetParent(cart);
         engine->Destroy(*body);
       }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change();
    Frames(2);
    EXPECT_EQ(PhysicsWorld::Of(*engine).OverlappingPairCount(), row.pairs);
  }
}

TEST_F(Triggers, VolumesElsewhereAreWatchedThroughTheCollidersStreams) {
  // Declared before the two subscriptions, whose callbacks hold a reference to it, so it is
  // destroyed after them.
  std::vector<std::string> watched;
  auto stays = wallBox->TriggerStays().Subscribe(
      [&](Collider* other) { watched.push_back("stay " + other->GetObject().Name()); });
  auto exits = wallBox->TriggerExits().Subscribe(
      [&](Collider* other) { watched.push_back("exit " + other->GetObject().Name()); });
  MovePhone(2);
  Frames(2);
  MovePhone(-3);
  Frames(1);
  EXPECT_EQ(watched, (std::vector<std::string>{"stay phone", "stay phone", "exit phone"}));
}

TEST_F(Triggers, AHandlerThatEndsThePairMidDeliveryLeavesNoStayAfterTheExit) {
  // Switching the wall off inside the phone's stay cancels the wall's own pending stay. The phone
  // hears its exit, the inactive wall hears nothing, and the second frame adds no more.
  phone->GetComponent<Recorder>()->onStay = [&](Collider& other) { other.GetObject().SetActive(false); };
  MovePhone(2);
  Frames(2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"phone stay wall", "phone exit wall"}));
}

TEST_F(Triggers, AThrowingListenerIsLoggedAndTheOtherSideStillHears) {
  // The throw comes after the phone's stay was recorded, so both entries are expected, and the
  // message must reach the log.
  phone->GetComponent<Recorder>()->onStay = [](Collider&) { throw std::runtime_error("boom"); };
  MovePhone(2);
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"phone stay wall", "wall stay phone"}));
  EXPECT_TRUE(log.Contains("boom"));
}

}  // namespace
