// Elvarn as a model: the shipped timelines pose him as their clips say, his head and hand colliders
// ride on their joints so a touch finds them in every pose, the lip sync opens his real mouth in a
// rendered frame, and reference frames of sleep, idle, magic and whisper.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "app/character/performance_fixture.h"
#include "platform/content/content_library.h"
#include "audio/ravo_lip_sync.h"
#include "platform/model/model_animator.h"
#include "platform/model/model_builder.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/frame_description.h"
#include "platform/render/material.h"
#include "platform/render/png_writer.h"
#include "platform/render/screen_capture.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/timeline/timeline_loader.h"
#include "world/elvarn_material_controller.h"
#include "support/frame_compare.h"

namespace {

// Joint, collider and picture tests put a shipped timeline on the director's player, paused, and
// evaluate it at a fixed time, so what they measure does not depend on how many frames have run.
// SetUp builds the scene and finds the animator that joint lookups go through, so it must finish
// first. ElvarnFrames builds on it with real props and a fixed camera for tests that look at
// pixels. The lip sync and blink tests step frames instead, because those movements only show over
// time.
class ElvarnModel : public testing_support::PerformanceTest {
 protected:
  void SetUp() override {
    options.screenWidth = 180;
    options.screenHeight = 320;
    StartScene();
    // A problem reported while the content loaded stops the test here, instead of showing up later
    // as a wrong pose.
    ASSERT_TRUE(host->Content().TakeProblems().empty());
    animator = Find("World/ElvarnCharacter").GetComponentInChildren<engine::ModelAnimator>(true);
    ASSERT_NE(animator, nullptr);
    // The director assigns its own opening timeline in its first frame. Letting that happen now
    // keeps it from replacing the asset that Pose puts in.
    Frames(2);
  }

  // The character's own player, posed at `time` of a shipped timeline and held there.
  void Pose(const std::string& timeline, double time) {
    auto asset = engine::LoadTimelineAsset(host->Resources(), "TIMELINE/" + timeline);
    // A failed ASSERT leaves Pose only, not the calling test, so the checks after the call would
    // then measure the previous pose.
    ASSERT_TRUE(asset);
    // Pausing keeps later frames from moving the time on, and the time is set after the asset so
    // that it applies to the new timeline. Evaluate then writes the pose at once, so Joint can be
    // read without stepping a frame.
    player().Pause();
    player().SetAsset(asset);
    player().SetTime(time);
    player().Evaluate();
  }
  // A joint's position in the character's own space (his feet at the origin, facing +z).
  glm::vec3 Joint(const char* name) {
    // ASSERT cannot be used in a function that returns a value, so a missing joint is recorded as
    // a failure and reads as the origin.
    const engine::Object* joint = animator->FindNode(name).Get();
    EXPECT_NE(joint, nullptr) << name;
    return joint ? animator->GetTransform().InverseTransformPoint(joint->GetTransform().Position()) : glm::vec3(0);
  }
  engine::Object& Tagged(const char* tag) {
    for (auto* c : Find("World/ElvarnCharacter").GetComponentsInChildren<engine::Collider>(true))
      if (c->GetObject().CompareTag(tag)) return c->GetObject();
    // Throwing lets callers hold a plain reference; googletest reports the exception as a failure
    // of the test.
    throw std::runtime_error(std::string("no collider tagged ") + tag);
  }
  engine::Camera& Camera() { return *Find("AR Camera").GetComponent<engine::Camera>(); }
  void LookAt(glm::vec3 from, glm::vec3 at) {
    engine::Transform& t = Find("AR Camera").GetTransform();
    // The position goes first, because the direction to `at` is worked out from where the camera
    // stands.
    t.SetPosition(from);
    t.LookAt(at);
  }

  engine::ModelAnimator* animator = nullptr;
};

TEST_F(ElvarnModel, TheTimelinesPoseHimAsTheirClipsSay) {
  Pose("Idle", 1.0);
  // These are copies taken before the next Pose, since Joint reads the live skeleton and each pose
  // overwrites the last.
  const glm::vec3 idleHand = Joint("hand.R"), idleHead = Joint("head"), idleRoot = Joint("root"),
                  idleHips = Joint("hips");
  EXPECT_NEAR(idleRoot.x, 0, 0.05f);  // standing at the origin
  EXPECT_NEAR(idleRoot.z, 0, 0.05f);

  Pose("Magic", 3.0);  // the hand raised to cast
  EXPECT_GT(Joint("hand.R").y, idleHand.y + 0.4f);
  EXPECT_GT(Joint("hand.R").y, Joint("head").y);

  Pose("Sleep", 2.0);  // seated on the chair, slumped towards the table
  EXPECT_LT(Joint("root").x, -0.2f) << "at the chair (x = -0.35)";
  EXPECT_GT(Joint("hips").y, idleHips.y + 0.1f) << "on the seat";
  EXPECT_GT(Joint("head").x, Joint("hips").x + 0.15f) << "leaning over to the table (+x)";
  EXPECT_GT(Joint("hand.R").y, 0.72f) << "arms on the table top";

  Pose("Whisper", 2.9);  // leaning towards the user, a hand at his mouth
  EXPECT_GT(Joint("head").z, idleHead.z + 0.05f);
  // The right hand in Idle serves as the measure here, although it is the left one that goes to
  // his mouth.
  EXPECT_LT(glm::distance(Joint("hand.L"), Joint("head")), glm::distance(idleHand, idleHead));

  Pose("Leave", 9.0);  // gone through the portal
  // He faces +z, so a negative z is behind the place where he stood.
  EXPECT_LT(Joint("root").z, -0.9f);

  Pose("Getup", 6.0);  // from the chair to the origin
  EXPECT_NEAR(Joint("root").x, 0, 0.05f);
}

TEST_F(ElvarnModel, HeadAndHandCollidersRideTheirJointsSoATouchFindsThemInEveryPose) {
  engine::Object& hand = Tagged("ElvarnHand");
  engine::Object& head = Tagged("ElvarnHead");
  // Being a child of the joint is what carries the collider along, so this is checked before any
  // pose is tried.
  EXPECT_EQ(hand.GetTransform().Parent().Get(), animator->FindNode("hand.R").Get());
  EXPECT_EQ(head.GetTransform().Parent().Get(), animator->FindNode("head").Get());
  struct At {
    const char* timeline;
    double time;
  } poses[] = {{"Idle", 1.0}, {"Magic", 3.0}, {"Whisper", 2.9}, {"Idle5", 1.5}, {"Whisper2", 1.0}};
  for (const At& at : poses) {
    SCOPED_TRACE(at.timeline);
    Pose(at.timeline, at.time);
    for (engine::Object* part : {&hand, &head}) {
      // A finger where the frame shows the collider, seen from its own side of him.
      const glm::vec3 at = part->GetTransform().Position();
      const glm::vec3 chest = animator->FindNode("chest")->GetTransform().Position();
      glm::vec3 away = at - chest;
      away.y = 0;
      // The head can sit almost straight above the chest, and normalizing a near-zero offset would
      // give a useless direction, so anything up to 0.05 falls back to +z.
      away = glm::length(away) > 0.05f ? glm::normalize(away) : glm::vec3(0, 0, 1);
      // For a hand 0.3 to the +x side of the chest, `away` is (1, 0, 0). With 0.3 of height added
      // and normalized it becomes about (0.96, 0.29, 0), which puts the camera 1.44 to the side of
      // the collider and 0.43 above it.
      LookAt(at + 1.5f * glm::normalize(away + glm::vec3(0, 0.3f, 0)), at);
      const std::optional<glm::vec3> screen = Camera().WorldToScreenPoint(part->GetTransform().Position());
      ASSERT_TRUE(screen);
      // Going to the screen and back along a ray follows the path of a real touch. The mask leaves
      // only his layer, so a prop in between cannot take the hit.
      auto hit = engine::Physics::Raycast(Camera().ScreenPointToRay(glm::vec2(*screen)), engine::Physics::kInfinity,
                                          engine::MaskOf(engine::kLayerARVelkin));
      ASSERT_TRUE(hit);
      EXPECT_EQ(&hit->collider->GetObject(), part) << hit->collider->GetObject().Path();
    }
  }
}

class ElvarnFrames : public ElvarnModel {
 protected:
  void SetUp() override {
    ElvarnModel::SetUp();
    // A skip in SetUp also keeps the test body from running. The base SetUp has to come before it,
    // because the check needs a running engine.
    if (!engine::ScreenCapture::Of(engine()).Available()) GTEST_SKIP() << "no OpenGL ES 3 renderer here";
    // The props as the world template places them, instead of the fixture's boxes.
    for (const char* box : {"World/chair", "World/table"}) Find(box).SetActive(false);
    for (auto [path, at] : {std::pair{"MODEL/chair", glm::vec3(-0.35f, 0, 0.05f)}, {"MODEL/table", glm::vec3(0.45f, 0, 0.1f)}}) {
      engine::ObjectHandle prop = engine().CreateObject(path, Find("World").Handle());
      prop->SetLayer(engine::kLayerARWorld);
      prop->GetTransform().SetLocalPosition(at);
      engine::BuildModel(engine(), host->Resources().LoadModel(path), *prop.Get());
      // This comes after BuildModel, which supplies the renderers. Setting the height by hand
      // keeps the pictures independent of how far a dissolve has got.
      for (auto* r : prop->GetComponentsInChildren<engine::Renderer>())
        for (const auto& m : r->Materials()) m->SetFloat("_DissolveHeight", engine::kDissolveAlwaysShown);
    }
    LookAt({0.35f, 1.05f, 2.3f}, {0, 0.6f, 0});
    // Shown, as after his summoning.
    Find("World/ElvarnCharacter").GetComponent<Ravo::manager::ElvarnMaterialController>()->ShowElvarn(0, nullptr, false);
    Frames(1);
  }
  engine::Texture Frame() {
    engine::Texture t;
    engine::ScreenCapture::Of(engine()).Render(t);
    return t;
  }
};

TEST_F(ElvarnFrames, SleepIdleMagicAndWhisperMatchTheirReferences) {
  struct Shot {
    const char* timeline;
    double time;
    const char* file;
  } shots[] = {{"Sleep", 2.0, "elvarn_sleep.png"}, {"Idle", 1.0, "elvarn_idle.png"},
               {"Magic", 3.0, "elvarn_magic.png"}, {"Whisper", 2.9, "elvarn_whisper.png"}};
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.timeline);
    // All the shots share the camera and props from SetUp, so moving either one there changes each
    // of these pictures.
    Pose(s.timeline, s.time);
    testing_support::ExpectMatchesReference(Frame(), std::filesystem::path(VELKIN_TEST_FIXTURES) / "render" / s.file);
  }
}

TEST_F(ElvarnFrames, TheLipSyncOpensHisRealMouth) {
  Pose("Idle", 1.0);
  // The pose must be set before this, as the aim follows the head joint. Joint answers in his own
  // space and LookAt takes world space; the two agree while he stands unturned at the world
  // origin.
  LookAt({0, 1.0f, 0.75f}, Joint("head") + glm::vec3(0, 0.15f, 0));  // close on his face
  auto* sync = Find("World/ElvarnCharacter").GetComponentInChildren<Ravo::elvarn::RavoLipSync>(true);
  ASSERT_NE(sync, nullptr);
  engine::SkinnedMeshRenderer& face = *sync->skinMeshRenderer;
  // The weight is set and read through the lip sync's own index, so the test means nothing unless
  // that index is the mouth shape of this mesh.
  ASSERT_EQ(face.GetBlendShapeIndex("mouth_open"), sync->mainMathMorphindex);
  face.SetBlendShapeWeight(sync->mainMathMorphindex, 0);
  const engine::Texture closed = Frame();
  // A voice line: the lip sync follows its loudness.
  auto* voice = sync->GetObject().GetComponent<engine::AudioSource>();
  ASSERT_NE(voice, nullptr);
  voice->SetClip(host->Resources().LoadAudio("VOICE/magic_ei"));
  voice->Play();
  sync->SetUp();
  float weight = 0;
  // Waits at most 30 frames, about a second, and stops at the first one with a weight of 60 or
  // more, since the mouth may close again as the voice gets quieter.
  for (int i = 0; i < 30 && weight < 60; ++i) {
    Frames(1);
    weight = face.GetBlendShapeWeight(sync->mainMathMorphindex);
  }
  ASSERT_GE(weight, 60) << "the lip sync never opened the mouth";
  const engine::Texture open = Frame();
  // The open mouth shows its dark red inside where the closed one showed his muzzle.
  auto mouth = [](const engine::Texture& t) {
    int n = 0;
    for (size_t i = 0; i + 3 < t.rgba.size(); i += 4) {
      const int r = t.rgba[i], g = t.rgba[i + 1], b = t.rgba[i + 2];
      // Counts dark pixels in which red clearly leads. (80, 30, 40) counts, as 80 is below 90 and
      // above both 42 and 45; a bright (200, 60, 60) does not.
      if (r < 90 && r > g + 12 && r > b + 5 && g < 40) ++n;
    }
    return n;
  };
  // The margin of 30 pixels allows for dark red that is already in the closed picture and for
  // small differences between the two.
  EXPECT_GT(mouth(open), mouth(closed) + 30) << mouth(open) << " vs " << mouth(closed);
  // These pictures are for looking at only; nothing is compared with them.
  if (testing_support::UpdatingReferences()) {
    engine::WritePngFile(closed, std::filesystem::temp_directory_path() / "elvarn_mouth_closed.png");
    engine::WritePngFile(open, std::filesystem::temp_directory_path() / "elvarn_mouth_open.png");
  }
}

}  // namespace

namespace {

TEST_F(ElvarnModel, HeBlinksNowAndThenInIdleAndNotWhileCasting) {
  auto* face = Find("World/ElvarnCharacter").GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
  ASSERT_NE(face, nullptr);
  const int eyes = face->GetBlendShapeIndex("eyes_closed");
  ASSERT_GE(eyes, 0);
  // Plays the timeline and returns two counts: blinks, and frames in which the eyes are closed at
  // all. Weights of 0, 50, 100, 100, 50, 0 give 1 blink and 4 frames.
  auto watch = [&](const std::string& timeline, double seconds) {
    auto asset = engine::LoadTimelineAsset(host->Resources(), "TIMELINE/" + timeline);
    player().SetAsset(asset);
    player().Play();
    int shutFrames = 0, blinks = 0;
    bool shut = false;
    for (int i = 0; i < static_cast<int>(seconds * 30); ++i) {
      Frames(1);
      const bool nowShut = face->GetBlendShapeWeight(eyes) > 90;
      // Only the change from open to shut counts, so eyes that stay shut for several frames are
      // still one blink.
      if (nowShut && !shut) ++blinks;
      shut = nowShut;
      shutFrames += face->GetBlendShapeWeight(eyes) > 0 ? 1 : 0;
    }
    return std::pair{blinks, shutFrames};
  };
  auto [idleBlinks, idleFrames] = watch("Idle", 4.9);
  EXPECT_GE(idleBlinks, 1);
  // A fifth of a second is 6 frames at 30 a second, so 16 leaves room for two blinks of up to 8
  // frames each.
  EXPECT_LE(idleFrames, 2 * 8) << "a blink is a fifth of a second, not a doze";
  // This is stricter than having no blinks: the weight may not rise above zero in any of the 195
  // frames.
  EXPECT_EQ(watch("Magic", 6.5).second, 0);
}

}  // namespace
