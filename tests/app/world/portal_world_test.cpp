// The portal, the background and the walls of the other world, on the real "PortalWorld" and
// "CameraRigExtras" templates. The world stands at the origin: the portal's plane is z = 0 facing
// the room (+z), the doorway 1 wide and 1.8 high, the other world behind it down to z = -4.
#include <gtest/gtest.h>

#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/frame_description.h"
#include "platform/render/mesh_renderer.h"
#include "app/ar/ar_scene_fixture.h"
#include "support/app_fixture.h"
#include "world/elvarn_material_controller.h"
#include "world/bg_collider_manager.h"
#include "world/bg_manager.h"
#include "world/portal_manager.h"

namespace {

using Ravo::manager::BgColliderManager;
using Ravo::manager::PortalManager;

class PortalWorldTest : public testing_support::AppTest {
 protected:
  void Begin() {
    Start();
    camera = engine().Instantiate("CameraRigExtras");
    world = engine().Instantiate("PortalWorld");
    ASSERT_TRUE(camera && world);
    MoveTo({0, 1.2f, 1.5f});
    bg = BgManager::Slot();
    ASSERT_NE(bg, nullptr);
    ASSERT_FALSE(bg->matList.empty());
  }
  // Moves the phone and runs the frame whose physics step sees it there.
  void MoveTo(glm::vec3 p) {
    camera->GetTransform().SetPosition(p);
    Frames(1);
  }
  // -1 when the background's materials disagree.
  int BackgroundStencil() const {
    const int first = bg->matList.front()->FindInt("_StencilComp").value_or(-1);
    for (auto& m : bg->matList)
      if (m->FindInt("_StencilComp").value_or(-1) != first) return -1;
    return first;
  }
  engine::Object& Walls() { return *world->GetTransform().Find("bgModel/BgCollider").Get(); }
  BgColliderManager& WallManager() { return *Walls().GetComponent<BgColliderManager>(); }
  void WalkIn() {
    MoveTo({0, 1.2f, -0.1f});
    MoveTo({0, 1.2f, -2});
    ASSERT_TRUE(bg->GetPlayerInsideFlg());
  }
  void ExpectOutside() {
    EXPECT_FALSE(bg->GetPlayerInsideFlg());
    EXPECT_EQ(BackgroundStencil(), engine::kStencilEqual);
    EXPECT_FALSE(Walls().ActiveSelf());
  }

  engine::ObjectHandle camera;
  engine::ObjectHandle world;
  BgManager* bg = nullptr;
};

TEST_F(PortalWorldTest, WalkingThroughThePortalSwitchesTheSidesStepByStep) {
  Begin();
  struct Step {
    float z;
    bool inside;
  };
  // In the volume (|z| < 0.35 with the phone's own radius) every step decides; out of it the last
  // decision stands.
  const Step steps[] = {{0.2f, false}, {-0.1f, true}, {0.1f, false},
                        {-0.2f, true}, {-0.8f, true}, {-2.5f, true}};
  for (const Step& s : steps) {
    MoveTo({0, 1.2f, s.z});
    SCOPED_TRACE(testing::Message() << "z = " << s.z);
    EXPECT_EQ(bg->GetPlayerInsideFlg(), s.inside);
    EXPECT_EQ(BackgroundStencil(), s.inside ? engine::kStencilAlways : engine::kStencilEqual);
    EXPECT_EQ(Walls().ActiveSelf(), s.inside);
  }
  EXPECT_TRUE(log.Contains("bgの中に入ってるよー"));
  EXPECT_TRUE(log.Contains("bgの外に入ってるよー"));
}

TEST_F(PortalWorldTest, CollidersOtherThanThePhoneAreIgnored) {
  Begin();
  engine::ObjectHandle ball = engine().CreateObject("Ball");
  ball->SetTag("Ball");
  ball->AddComponent<engine::SphereCollider>().radius = 0.1f;
  ball->AddComponent<engine::Rigidbody>();
  ball->GetTransform().SetPosition({0, 1, -0.1f});
  Frames(1);
  EXPECT_TRUE(log.Contains("Ball"));
  ExpectOutside();
}

TEST_F(PortalWorldTest, TouchingAWallFlashesOncePerContact) {
  Begin();
  WalkIn();
  for (int i = 0; i < 10; ++i) MoveTo({0, 1.2f, -4.0f - 0.01f * i});
  EXPECT_EQ(log.Count("白くなる"), 1);
  EXPECT_TRUE(WallManager().showWhite);

  MoveTo({0, 1.2f, -3.5f});  // back into the room of the other world
  EXPECT_EQ(log.Count("戻す"), 1);
  EXPECT_FALSE(WallManager().showWhite);
  EXPECT_TRUE(bg->GetPlayerInsideFlg());
  EXPECT_EQ(BackgroundStencil(), engine::kStencilAlways);

  MoveTo({1.95f, 1.2f, -2});  // the right wall
  EXPECT_EQ(log.Count("白くなる"), 2);
}

TEST_F(PortalWorldTest, LeavingThroughAWallOutwardsResetsTheBackground) {
  Begin();
  WalkIn();
  MoveTo({-1.25f, 1.2f, 0});  // in the front wall beside the doorway
  EXPECT_TRUE(WallManager().showWhite);
  MoveTo({-1.25f, 1.2f, 0.6f});  // out into the room, not through the portal
  EXPECT_FALSE(WallManager().showWhite);
  ExpectOutside();
}

TEST_F(PortalWorldTest, LeavingAWallTowardsTheOtherWorldKeepsTheUserInside) {
  Begin();
  WalkIn();
  MoveTo({-1.25f, 1.2f, 0});
  MoveTo({-1.25f, 1.2f, -0.6f});
  EXPECT_TRUE(bg->GetPlayerInsideFlg());
  EXPECT_EQ(BackgroundStencil(), engine::kStencilAlways);
  EXPECT_TRUE(Walls().ActiveSelf());
}

class PortalToggle : public PortalWorldTest, public testing::WithParamInterface<bool> {};

TEST_P(PortalToggle, ResetsToTheOutside) {
  Begin();
  PortalManager& portal = *engine().FindByPath("PortalWorld/Portal")->GetComponent<PortalManager>();
  const bool enabling = GetParam();
  if (enabling) {
    // A disabled portal does not see the phone: the user is put inside by hand.
    portal.SetEnabled(false);
    bg->SetPlayerInsideFlg(true);
    bg->SetRealWorldStencil();
    Walls().SetActive(true);
    Frames(1);
  } else {
    WalkIn();
  }
  portal.SetEnabled(enabling);
  ExpectOutside();
}

INSTANTIATE_TEST_SUITE_P(PortalManager, PortalToggle, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Enable" : "Disable";
                         });

// The side rule in isolation: an unrotated portal at the origin, so the phone's local y is exact.
struct SideRow {
  const char* name;
  float y;
  bool inside;
};

class PortalSide : public testing_support::AppTest, public testing::WithParamInterface<SideRow> {};

TEST_P(PortalSide, TheOffsetInFrontOfThePlaneCountsAsOutside) {
  Start();
  engine::ObjectHandle camera = engine().Instantiate("CameraRigExtras");
  BgManager& bg = engine().CreateObject("Bg")->AddComponent<BgManager>();
  engine::ObjectHandle portal = engine().CreateObject("Portal");
  auto& volume = portal->AddComponent<engine::SphereCollider>();
  volume.isTrigger = true;
  volume.radius = 0.5f;
  portal->AddComponent<PortalManager>();
  Frames(1);  // the background manager starts outside on its first frame
  camera->GetTransform().SetPosition({0, GetParam().y, 0});
  Frames(1);
  EXPECT_EQ(bg.GetPlayerInsideFlg(), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(PortalManager, PortalSide,
                         testing::Values(SideRow{"ExactlyTheOffset", 0.05f, false},
                                         SideRow{"JustBelow", 0.0499f, true}, SideRow{"OnThePlane", 0, true},
                                         SideRow{"FarInFront", 0.3f, false},
                                         SideRow{"FarBehind", -0.3f, true}),
                         [](const testing::TestParamInfo<SideRow>& info) {
                           return std::string(info.param.name);
                         });

// --- the background's materials

class BgMaterials : public testing_support::AppTest {
 protected:
  engine::MeshRenderer& Piece(const char* name, engine::ObjectHandle parent, int materials) {
    engine::ObjectHandle o = engine().CreateObject(name, parent);
    auto& r = o->AddComponent<engine::MeshRenderer>();
    std::vector<engine::MaterialAsset> shared;
    for (int i = 0; i < materials; ++i) shared.push_back(asset);
    r.SetSharedMaterials(shared);
    return r;
  }
  engine::MaterialAsset asset = std::make_shared<engine::Material>("Velkin/Lit");
};

TEST_F(BgMaterials, AreTheDescendantsOwnInstancesDepthFirst) {
  Start();
  engine::ObjectHandle root = engine().CreateObject("bgModel");
  root->AddComponent<engine::MeshRenderer>().SetSharedMaterial(asset);  // the root's own: left out
  auto& a = Piece("A", root, 2);
  auto& a1 = Piece("A1", a.GetObjectHandle(), 1);
  engine::ObjectHandle b = engine().CreateObject("B", root);  // no renderer, but a child with one
  auto& b1 = Piece("B1", b, 1);
  auto& c = Piece("C", root, 1);
  c.GetObject().SetActive(false);  // inactive pieces count too

  BgManager& bg = engine().CreateObject("Bg")->AddComponent<BgManager>();
  bg.bg = root;
  Frames(1);

  const std::vector<engine::MaterialAsset> expected = {a.Materials()[0], a.Materials()[1], a1.Materials()[0],
                                                       b1.Materials()[0], c.Materials()[0]};
  EXPECT_EQ(bg.matList, expected);
  for (auto& m : bg.matList) EXPECT_NE(m, asset);

  bg.SetRealWorldStencil();
  for (auto& m : bg.matList) EXPECT_EQ(m->FindInt("_StencilComp"), engine::kStencilAlways);
  bg.SetAnotherWorldStencil();
  for (auto& m : bg.matList) EXPECT_EQ(m->FindInt("_StencilComp"), engine::kStencilEqual);
  EXPECT_FALSE(asset->HasInt("_StencilComp")) << "the shared asset is never touched";
  EXPECT_FALSE(root->GetComponent<engine::MeshRenderer>()->HasOwnInstances());
}

TEST_F(BgMaterials, ABackgroundWithoutChildrenCollectsNothing) {
  Start();
  engine::ObjectHandle root = engine().CreateObject("bgModel");
  root->AddComponent<engine::MeshRenderer>().SetSharedMaterial(asset);
  BgManager& bg = engine().CreateObject("Bg")->AddComponent<BgManager>();
  bg.bg = root;
  bg.isPlayerInside = true;
  Frames(1);
  EXPECT_TRUE(bg.matList.empty());
  EXPECT_FALSE(bg.GetPlayerInsideFlg()) << "the first frame starts outside";
  bg.SetRealWorldStencil();  // nothing to set, nothing to fail
}

// The whole placed world: the user walks through the portal into the other world and back out to
// the room. Out in the room the character stands with him and is drawn everywhere again, not only
// inside the portal's opening.
class PortalWalk : public ar_test::ArSceneTest {
 protected:
  int CharacterStencil() {
    auto* character = Ravo::manager::ElvarnMaterialController::Slot();
    for (auto& r : character->renList)
      if (engine::Renderer* renderer = r.Get())
        for (const engine::MaterialAsset& m : renderer->Materials())
          if (m) return m->FindInt("_StencilComp").value_or(-1);
    return -1;
  }
  // In steps of 5 cm a frame, so every physics step in the portal's volume sees the phone.
  void Walk(float fromZ, float toZ) {
    const float step = toZ > fromZ ? 0.05f : -0.05f;
    for (float z = fromZ; step > 0 ? z <= toZ : z >= toZ; z += step) {
      LookAt({0.0f, 1.4f, z}, {0.0f, 1.2f, z + 3 * step / std::abs(step)});
      Frames(1);
    }
  }
};

TEST_F(PortalWalk, BackInTheRoomTheCharacterIsDrawnEverywhere) {
  StartAr("AR");
  ASSERT_TRUE(PlaceWorld());
  SetState(Ravo::manager::SORVIA_STATE::VELKIN_MOTION_SELECT);
  Frames(2);
  ASSERT_EQ(CharacterStencil(), Ravo::manager::ElvarnMaterialController::kRealWorldStencil);
  Walk(-1.6f, 2.0f);
  ASSERT_TRUE(BgManager::Slot()->GetPlayerInsideFlg()) << "walked into the other world";
  EXPECT_EQ(CharacterStencil(), Ravo::manager::ElvarnMaterialController::kRealWorldStencil);
  Walk(2.0f, -1.2f);
  ASSERT_FALSE(BgManager::Slot()->GetPlayerInsideFlg()) << "back in the room";
  EXPECT_EQ(CharacterStencil(), Ravo::manager::ElvarnMaterialController::kRealWorldStencil);
}

}  // namespace
