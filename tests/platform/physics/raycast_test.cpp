#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/object/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/sphere_collider.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class Raycast : public EngineTest {
 protected:
  // A unit box whose near face is `distance` along +z from the origin.
  BoxCollider& BoxAt(const char* name, float distance, int layer = kLayerDefault) {
    ObjectHandle h = Create(name);
    h->SetLayer(layer);
    h->GetTransform().SetLocalPosition({0, 0, distance + 0.5f});
    return h->AddComponent<BoxCollider>();
  }
  static std::string HitName(const std::optional<RaycastHit>& hit) {
    return hit ? hit->collider->GetObject().Name() : "(none)";
  }
  static std::optional<RaycastHit> Forward(float maxDistance = Physics::kInfinity,
                                           LayerMask mask = kDefaultRaycastLayers) {
    return Physics::Raycast(glm::vec3(0), glm::vec3(0, 0, 1), maxDistance, mask);
  }
};

TEST_F(Raycast, NearestHitWinsWhateverTheOrderOfCreation) {
  BoxAt("far", 9);
  BoxAt("near", 3);
  BoxAt("middle", 6);
  auto hit = Forward();
  ASSERT_TRUE(hit);
  EXPECT_EQ(HitName(hit), "near");
  EXPECT_FLOAT_EQ(hit->distance, 3);
  EXPECT_NEAR(hit->point.z, 3, 1e-5);
  EXPECT_NEAR(hit->normal.z, -1, 1e-5);
}

struct MaskCase {
  const char* name;
  LayerMask mask;
  const char* expected;
};
void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.name;
}

class RaycastMask : public Raycast, public ::testing::WithParamInterface<MaskCase> {};

// Three boxes in a row: "Ignore Raycast" nearest, then the character, then the scenery.
TEST_P(RaycastMask, OnlyLayersInTheMaskAreSeen) {
  BoxAt("ignored", 1, kLayerIgnoreRaycast);
  BoxAt("velkin", 2, kLayerARVelkin);
  BoxAt("world", 3, kLayerARWorld);
  EXPECT_EQ(HitName(Forward(Physics::kInfinity, GetParam().mask)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, RaycastMask,
    ::testing::Values(MaskCase{"DefaultSkipsIgnoreRaycast", kDefaultRaycastLayers, "velkin"},
                      MaskCase{"AllLayers", kAllLayers, "ignored"},
                      MaskCase{"VelkinOnly", MaskOf(kLayerARVelkin), "velkin"},
                      MaskCase{"WorldOnly", MaskOf(kLayerARWorld), "world"},
                      MaskCase{"ByNames", MaskFromNames({"AnotherWorld", "ARWorld"}), "world"},
                      MaskCase{"Nothing", 0, "(none)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Raycast, MaximumDistanceLimitsTheReach) {
  struct Case {
    float face;
    float maxDistance;
    bool hits;
  };
  // The camera ray reaches 100 units: a surface just inside is seen, one just beyond is not.
  const Case cases[] = {{99.5f, 100, true},
                        {100.5f, 100, false},
                        {100.5f, Physics::kInfinity, true},
                        {3, 2.99f, false},
                        {3, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "face at " << c.face << ", reach " << c.maxDistance);
    BoxCollider& box = BoxAt("box", c.face);
    EXPECT_EQ(Forward(c.maxDistance).has_value(), c.hits);
    box.SetEnabled(false);
  }
}

TEST_F(Raycast, ARayStartingInsideAColliderPassesThroughIt) {
  // The camera carries a volume of its own; its ray must not stop there.
  ObjectHandle cam = Create("camera");
  cam->AddComponent<SphereCollider>().isTrigger = true;
  BoxAt("target", 4);
  EXPECT_EQ(HitName(Forward()), "target");
}

TEST_F(Raycast, TriggersAreHitUnlessTheQueryIgnoresThem) {
  BoxAt("volume", 2).isTrigger = true;
  BoxAt("solid", 5);
  EXPECT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1})), "volume");
  EXPECT_EQ(HitName(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::kInfinity, kDefaultRaycastLayers,
                                     QueryTriggers::Ignore)),
            "solid");
}

TEST_F(Raycast, CollidersLeaveTheQueryWhenDisabledDeactivatedOrDestroyed) {
  BoxCollider& disabled = BoxAt("disabled", 1);
  BoxCollider& inactive = BoxAt("inactive", 2);
  BoxCollider& destroyed = BoxAt("destroyed", 3);
  BoxAt("last", 4);
  disabled.SetEnabled(false);
  inactive.GetObject().SetActive(false);
  engine->Destroy(destroyed.GetObjectHandle());
  EXPECT_EQ(HitName(Forward()), "destroyed");  // a destroyed object stays until the end of the frame
  Frames(1);
  EXPECT_EQ(HitName(Forward()), "last");
  disabled.SetEnabled(true);
  EXPECT_EQ(HitName(Forward()), "disabled");
}

// Shapes are kept between casts; every way a shape can change must show in the next cast.
TEST_F(Raycast, KeptShapesFollowEveryChangeOfTransformsAndFields) {
  ObjectHandle elsewhere = Create("elsewhere");
  elsewhere->GetTransform().SetLocalPosition({0, 0, 20});
  ObjectHandle world = Create("world");
  ObjectHandle holder = Create("holder", world);
  ObjectHandle prop = Create("prop", holder);
  prop->GetTransform().SetLocalPosition({0, 0, 10});
  auto& sphere = prop->AddComponent<SphereCollider>();
  auto distance = [] {
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    return hit ? hit->distance : -1.0f;
  };
  EXPECT_FLOAT_EQ(distance(), 9.5f);
  world->GetTransform().SetLocalPosition({0, 0, 2});  // the root, two levels up
  EXPECT_FLOAT_EQ(distance(), 11.5f);
  holder->GetTransform().SetLocalScale(
      glm::vec3(0.5f));  // the middle: the centre moves in, the radius shrinks
  EXPECT_FLOAT_EQ(distance(), 6.75f);
  sphere.radius = 1;
  EXPECT_FLOAT_EQ(distance(), 6.5f);
  sphere.center = {0, 0, -2};
  EXPECT_FLOAT_EQ(distance(), 5.5f);
  holder->GetTransform().SetParent(elsewhere, false);  // the chain itself changes
  EXPECT_FLOAT_EQ(distance(), 23.5f);
  elsewhere->GetTransform().SetLocalEulerAngles({0, 180, 0});  // turned round: the offsets point back
  EXPECT_FLOAT_EQ(distance(), 15.5f);
}

TEST_F(Raycast, ADirectionOfZeroLengthHitsNothingAndOthersNeedNoNormalising) {
  BoxAt("box", 2);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
  auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 10});
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->distance, 2);
}

// Each shape under a scaled, turned parent: the ray along +z from the origin must enter it at the
// distance its world-space surface lies.
struct ShapeCase {
  const char* name;
  std::function<void(Object&)> add;
  glm::vec3 parentScale;
  glm::vec3 parentEuler;
  glm::vec3 ray;   // direction from the origin
  float distance;  // expected entry distance
};
void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class RaycastShape : public Raycast, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(RaycastShape, EntersTheWorldSpaceSurface) {
  const ShapeCase& c = GetParam();
  ObjectHandle parent = Create("parent");
  parent->GetTransform().SetLocalPosition({0, 0, 10});
  parent->GetTransform().SetLocalScale(c.parentScale);
  parent->GetTransform().SetLocalEulerAngles(c.parentEuler);
  ObjectHandle child = Create("shape", parent);
  c.add(*child.Get());
  auto hit = Physics::Raycast({0, 0, 0}, c.ray);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, c.distance, 1e-4);
  EXPECT_NEAR(glm::length(hit->normal), 1, 1e-4);
  EXPECT_LT(glm::dot(hit->normal, glm::normalize(c.ray)), 0);
}

void Sphere(Object& o) {
  o.AddComponent<SphereCollider>().radius = 1;
}
void Box(Object& o) {
  o.AddComponent<BoxCollider>().size = {2, 2, 2};
}
void CapsuleAlongZ(Object& o) {
  auto& c = o.AddComponent<CapsuleCollider>();
  c.radius = 0.5f;
  c.height = 4;
  c.direction = CapsuleDirection::Z;
}
void CapsuleAlongY(Object& o) {
  auto& c = o.AddComponent<CapsuleCollider>();
  c.radius = 0.5f;
  c.height = 4;
}
void OffsetSphere(Object& o) {
  auto& c = o.AddComponent<SphereCollider>();
  c.radius = 0.5f;
  c.center = {0, 0, -1};  // moves with the parent's scale
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RaycastShape,
    ::testing::Values(ShapeCase{"Sphere", Sphere, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 9},
                      // A sphere takes the largest axis of its scale.
                      ShapeCase{"SphereScaledUnevenly", Sphere, {1, 3, 2}, {0, 0, 0}, {0, 0, 1}, 7},
                      ShapeCase{"Box", Box, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 9},
                      ShapeCase{"BoxScaled", Box, {1, 1, 4}, {0, 0, 0}, {0, 0, 1}, 6},
                      // Turned 45 degrees about y: the ray meets an edge at sqrt(2) from the centre.
                      ShapeCase{"BoxTurned", Box, {1, 1, 1}, {0, 45, 0}, {0, 0, 1}, 10 - std::sqrt(2.0f)},
                      ShapeCase{"CapsuleEnd", CapsuleAlongZ, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 8},
                      ShapeCase{"CapsuleSide", CapsuleAlongY, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}, 9.5f},
                      // Turned onto its side, the capsule along y now lies along z.
                      ShapeCase{"CapsuleTurned", CapsuleAlongY, {1, 1, 1}, {90, 0, 0}, {0, 0, 1}, 8},
                      ShapeCase{"CapsuleScaledAcross", CapsuleAlongY, {2, 1, 1}, {0, 0, 0}, {0, 0, 1}, 9},
                      ShapeCase{"CentreOffsetScaled", OffsetSphere, {2, 2, 2}, {0, 0, 0}, {0, 0, 1}, 7},
                      ShapeCase{"CapsuleCap",
                                CapsuleAlongY,
                                {1, 1, 1},
                                {0, 0, 0},
                                {0, 0.18f, 1},
                                // Above the straight part where the ray reaches the capsule: it enters the
                                // cap sphere of centre (0, 1.5, 10) and radius 0.5.
                                [] {
                                  const glm::vec3 d = glm::normalize(glm::vec3(0, 0.18f, 1));
                                  const glm::vec3 m = -glm::vec3(0, 1.5f, 10);
                                  const float b = glm::dot(m, d), c = glm::dot(m, m) - 0.25f;
                                  return -b - std::sqrt(b * b - c);
                                }()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
