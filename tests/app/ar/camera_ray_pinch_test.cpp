// The camera's line of sight and the pinch stream.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "ar/camera_info_manager.h"
#include "ar/pinch_manager.h"
#include "platform/input/input.h"
#include "platform/object/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"
#include "sim/input/scripted_input.h"
#include "support/engine_fixture.h"
#include "touch_queue.h"

namespace {

using Ravo::manager::CameraInfo;
using Ravo::manager::CameraInfoManager;
using Ravo::manager::PinchManager;

class CameraRay : public testing_support::EngineTest {
 protected:
  CameraRay() {
    engine::ObjectHandle camera = Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    camera->GetTransform().SetPosition({0, 1, 0});  // looking along +z
    auto& manager = Create("CameraInfoManager")->AddComponent<CameraInfoManager>();
    manager.OnCameraRaycastHit()
        .Subscribe([this](const CameraInfo& info) { hits.push_back(info); })
        .Release();
    manager.OnCameraRaycastUnhit().Subscribe([this](engine::Unit) { ++misses; }).Release();
  }
  engine::Object& Box(const char* name, glm::vec3 position, glm::vec3 size,
                      int layer = engine::kLayerDefault) {
    engine::Object& o = *Create(name).Get();
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    o.AddComponent<engine::BoxCollider>().size = size;
    return o;
  }
  void Reset() {
    hits.clear();
    misses = 0;
  }

  std::vector<CameraInfo> hits;
  int misses = 0;
};

TEST_F(CameraRay, ReachesOneHundredUnits) {
  engine::Object& box = Box("Far", {0, 1, 99.5f}, glm::vec3(0.2f));
  Frames(1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(misses, 0);
  box.GetTransform().SetPosition({0, 1, 100.5f});
  Reset();
  Frames(2);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(misses, 2) << "one unhit event per frame";
}

TEST_F(CameraRay, ReportsTheObjectItsLayerAndTheDistanceToItsOrigin) {
  Box("Wardrobe", {0, 1, 20}, glm::vec3(10), engine::kLayerARWorld);
  Frames(3);
  ASSERT_EQ(hits.size(), 3u) << "one per frame";
  EXPECT_EQ(hits[0].colObjName, "Wardrobe");
  EXPECT_EQ(hits[0].layer, engine::kLayerARWorld);
  EXPECT_FLOAT_EQ(hits[0].distance, 20.0f) << "to the origin, not to the face hit at 15";
}

TEST_F(CameraRay, IgnoresTheIgnoreRaycastLayerAndNeedsACamera) {
  Box("Hidden", {0, 1, 5}, glm::vec3(1), engine::kLayerIgnoreRaycast);
  Frames(1);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(misses, 1);
  Box("Seen", {0, 1, 8}, glm::vec3(1));
  engine->Destroy(engine->FindWithTag("MainCamera"));
  Frames(1);  // gone at the end of the frame
  Reset();
  Frames(2);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(misses, 2);
}

class Pinch : public testing_support::EngineTest {
 protected:
  Pinch() {
    engine->SetInputSource(&fingers);
    auto& manager = Create("PinchManager")->AddComponent<PinchManager>();
    manager.OnPinch().Subscribe([this](float d) { deltas.push_back(d); }).Release();
  }
  // One frame with two fingers `apart` pixels apart (or one finger when apart < 0).
  void Frame(float apart) {
    fingers.next.push_back({0, {100, 500}, {0, 0}, engine::TouchPhase::Moved});
    if (apart >= 0) fingers.next.push_back({1, {100 + apart, 500}, {0, 0}, engine::TouchPhase::Moved});
    Frames(1);
  }

  ar_test::TouchQueue fingers;
  std::vector<float> deltas;
};

TEST_F(Pinch, KFramesOfAGesturePublishKMinusOneChanges) {
  Frame(-1);
  Frame(100);
  EXPECT_TRUE(deltas.empty()) << "a gesture's first frame publishes nothing";
  Frame(130);
  Frame(120);
  Frame(120);
  EXPECT_EQ(deltas, (std::vector<float>{30, -10, 0}));
}

TEST_F(Pinch, NoChangeSpansTwoGestures) {
  Frame(100);
  Frame(150);
  Frame(-1);  // one finger lifted: the gesture ends
  Frame(400);
  Frame(390);
  EXPECT_EQ(deltas, (std::vector<float>{50, -10}));
  deltas.clear();
  Frame(-1);
  Frame(-1);
  Frames(2);  // no touches at all
  Frame(50);
  EXPECT_TRUE(deltas.empty());
}

// Finger sequences as the phone reports them (Began, Moved or Stationary, Ended: one phase a
// frame), each frame's steps given before it. Fingers lie on one line, so a position is a distance.
struct FingerSequence {
  const char* name;
  std::vector<std::function<void(sim::ScriptedInput&)>> frames;
  std::vector<float> deltas;
};

void PrintTo(const FingerSequence& s, std::ostream* os) { *os << s.name; }

auto Down(int f, float x) { return [=](sim::ScriptedInput& in) { in.Down(f, {x, 500}); }; }
auto Move(int f, float x) { return [=](sim::ScriptedInput& in) { in.MoveTo(f, {x, 500}); }; }
auto Up(int f) { return [=](sim::ScriptedInput& in) { in.Up(f); }; }
template <class... Steps>
std::function<void(sim::ScriptedInput&)> Together(Steps... steps) {
  return [=](sim::ScriptedInput& in) { (steps(in), ...); };
}
auto Still() { return [](sim::ScriptedInput&) {}; }

class PinchSequence : public testing_support::EngineTest, public testing::WithParamInterface<FingerSequence> {
 protected:
  PinchSequence() {
    engine->SetInputSource(&fingers);
    auto& manager = Create("PinchManager")->AddComponent<PinchManager>();
    manager.OnPinch().Subscribe([this](float d) { deltas.push_back(d); }).Release();
  }
  sim::ScriptedInput fingers;
  std::vector<float> deltas;
};

// Two fingers 100 apart, parting to 150: the +50 every row starts with.
const auto kDown = Together(Down(0, 100), Down(1, 200));
const auto kPart = Move(1, 250);

TEST_P(PinchSequence, PublishesOnlyChangesWithinOneGesture) {
  for (const auto& frame : GetParam().frames) {
    frame(fingers);
    Frames(1);
  }
  EXPECT_EQ(deltas, GetParam().deltas);
}

INSTANTIATE_TEST_SUITE_P(
    Fingers, PinchSequence,
    testing::Values(
        FingerSequence{"OneGesture", {kDown, kPart, Move(1, 240), Still(), Move(0, 90)}, {50, -10, 0, 10}},
        // The lifting frame still reports the finger where it left; down again 400 further on, it is
        // a new touch, not a jump of the old one.
        FingerSequence{"LiftedAndPutDownByTheNextFrame", {kDown, kPart, Up(1), Down(1, 500), Move(1, 510)}, {50, 0, 10}},
        FingerSequence{"LiftedAndPutDownBetweenTwoFrames",
                       {kDown, kPart, Together(Up(1), Down(1, 500)), Move(1, 510)},
                       {50, 10}},
        // Finger 2 takes over from 1 in one frame: the pair the distance is measured on changes.
        FingerSequence{"AnotherFingerTakesOver",
                       {kDown, kPart, Together(Up(1), Down(2, 500)), Still(), Move(2, 510)},
                       {50, 0, 10}},
        FingerSequence{"BothFingersPutDownAgain",
                       {kDown, kPart, Together(Up(0), Up(1)), Together(Down(0, 700), Down(1, 710)), Move(1, 730)},
                       {50, 0, 20}},
        FingerSequence{"OneFingerBetween", {kDown, kPart, Up(1), Still(), Down(1, 600), Move(1, 620)}, {50, 0, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
