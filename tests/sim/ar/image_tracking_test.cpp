/*
 * Checks how pictures lying in a simulated room are recognised, tracked and lost, as each
 * platform's service tells it. Tests aim the camera or script the room simulation, tick frames
 * through a FrameClock, then read the outcome: the Android service is polled for the images
 * updated in the current frame, while the ARKit one calls handlers that write a log. A change to
 * the camera or a picture shows in the reports only after the next tick, so a frame is run between
 * a change and its check. The first run also starts the session.
 */
#include "ar_sim_test_util.h"
#include "sim/ar/sim_arcore_service.h"
#include "sim/ar/sim_arkit_service.h"

#include <gmock/gmock.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace sim {
namespace {

using engine::ar::AugmentedImage;
using engine::ar::ImageAnchor;
using engine::ar::ImageTrackingState;
using testing::FrameClock;
using testing::QuickConfig;

// 1 mm above the table top at 0.72 m, so the picture lies just over the plane and not in it.
const glm::vec3 kMarkerAt{0.0f, 0.721f, 1.0f};
const glm::vec3 kPosterAt{0.8f, 0.721f, 1.0f};

// The database indices 0 and 3 leave a gap, so a test can tell an index from a position in the
// list.
Room MarkerRoom() {
  Room room = testing::FloorAndTable();
  room.pictures.push_back(testing::Picture(0, "marker", kMarkerAt));
  room.pictures.push_back(testing::Picture(3, "poster", kPosterAt));
  return room;
}

// The eye is about 0.7 m from the marker and some 35 degrees off its upright normal. LookAway
// keeps the same eye but faces level along -z, which puts the marker behind the camera.
void LookAtMarker(ArRoomSimulation& sim) { sim.Camera().LookAt({0.0f, 1.3f, 0.6f}, kMarkerAt); }
void LookAway(ArRoomSimulation& sim) { sim.Camera().LookAt({0.0f, 1.3f, 0.6f}, {0.0f, 1.3f, -1.0f}); }

struct Sighting {
  const char* name;
  glm::vec3 eye;
  glm::vec3 target;
  bool recognised;
};

void PrintTo(const Sighting& c, std::ostream* out) { *out << c.name; }

class Recognition : public ::testing::TestWithParam<Sighting> {};

TEST_P(Recognition, NeedsThePictureInViewNearEnoughAndFacingTheCamera) {
  const Sighting& s = GetParam();
  SimArCoreService service(MarkerRoom(), {}, QuickConfig());
  service.Simulation().Camera().LookAt(s.eye, s.target);
  FrameClock clock;
  clock.Run(service);
  std::vector<AugmentedImage> images;
  service.GetUpdatedImages(images);
  // Searched by name, because the poster may be in view as well and be reported beside the marker.
  const bool marker = std::any_of(images.begin(), images.end(), [](const AugmentedImage& i) { return i.name == "marker"; });
  EXPECT_EQ(marker, s.recognised);
}

// Measured to the marker, TooFar stands about 2.8 m away, against 0.7 m for FromAbove. TooOblique
// is 1.2 m away but only 59 mm above the picture's surface, some 87 degrees off its normal.
// FromUnderneath is under 0.5 m away, on the side the picture does not face. OutOfView has
// FromAbove's eye but looks the other way.
INSTANTIATE_TEST_SUITE_P(
    Marker, Recognition,
    ::testing::Values(Sighting{"FromAbove", {0.0f, 1.3f, 0.6f}, kMarkerAt, true},
                      Sighting{"TooFar", {0.0f, 2.4f, -1.2f}, kMarkerAt, false},
                      Sighting{"TooOblique", {0.0f, 0.78f, -0.2f}, kMarkerAt, false},
                      Sighting{"FromUnderneath", {0.0f, 0.3f, 0.8f}, kMarkerAt, false},
                      Sighting{"OutOfView", {0.0f, 1.3f, 0.6f}, {0.0f, 1.3f, -1.0f}, false}),
    [](const ::testing::TestParamInfo<Sighting>& info) { return std::string(info.param.name); });

class AndroidImages : public ::testing::Test {
 protected:
  AndroidImages() : service_(MarkerRoom(), {}, QuickConfig()) {}

  // The marker's entry in this frame's updated images, if any.
  std::optional<AugmentedImage> Marker() {
    // The tests count on this call replacing what buffer_ held, and on reading not using the
    // update up: some call Marker twice in one frame and expect the entry both times.
    service_.GetUpdatedImages(buffer_);
    for (const AugmentedImage& i : buffer_) {
      if (i.name == "marker") return i;
    }
    // No entry means nothing was reported for this frame, which is also the case for a marker that
    // was paused or stopped earlier.
    return std::nullopt;
  }
  void Run(int frames = 1) { clock_.Run(service_, frames); }

  SimArCoreService service_;
  FrameClock clock_;
  std::vector<AugmentedImage> buffer_;
};

TEST_F(AndroidImages, TrackedWhileInViewWithItsDatabaseEntry) {
  LookAtMarker(service_.Simulation());
  Run();
  auto marker = Marker();
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->databaseIndex, 0);
  EXPECT_EQ(marker->trackingState, ImageTrackingState::Tracking);
  EXPECT_FLOAT_EQ(marker->extentX, 0.2f);
  EXPECT_FLOAT_EQ(marker->extentZ, 0.15f);
  // Exact equality can be asked for because QuickConfig turns pose noise and drift off.
  EXPECT_EQ(marker->centerPose.position, kMarkerAt);
  Run();
  EXPECT_TRUE(Marker()) << "a tracked image is reported every frame";
}

TEST_F(AndroidImages, OutOfViewPausesOnceThenStaysQuiet) {
  LookAtMarker(service_.Simulation());
  Run();
  LookAway(service_.Simulation());
  Run();
  auto marker = Marker();
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->trackingState, ImageTrackingState::Paused);
  // Still out of view, but the pause was reported in the frame before and is not repeated.
  Run();
  EXPECT_FALSE(Marker());
  LookAtMarker(service_.Simulation());
  Run();
  ASSERT_TRUE(Marker());
  EXPECT_EQ(Marker()->trackingState, ImageTrackingState::Tracking);
}

TEST_F(AndroidImages, ScriptedStopHoldsUntilResumed) {
  LookAtMarker(service_.Simulation());
  Run();
  ASSERT_TRUE(service_.Simulation().StopPictureTracking("marker"));
  EXPECT_EQ(Marker()->trackingState, ImageTrackingState::Tracking) << "events wait for the next frame";
  Run();
  EXPECT_EQ(Marker()->trackingState, ImageTrackingState::Stopped);
  // Marker reads the last of these five frames only.
  Run(5);
  EXPECT_FALSE(Marker()) << "stopped, though in view, and not reported again";
  service_.Simulation().ResumePictureTracking("marker");
  Run();
  EXPECT_EQ(Marker()->trackingState, ImageTrackingState::Tracking);
}

TEST_F(AndroidImages, NeverSeenImagesAreNotReportedNorStopped) {
  LookAway(service_.Simulation());
  service_.Simulation().StopPictureTracking("marker");
  Run(3);
  EXPECT_FALSE(Marker());
  // An image that has not been tracked yet cannot carry an anchor, so the returned id tests false.
  EXPECT_FALSE(service_.CreateImageAnchor(0, {}));
  EXPECT_FALSE(service_.Simulation().StopPictureTracking("no such picture"));
}

TEST_F(AndroidImages, ImagesComeInDatabaseOrderAndPauseWhenTrackingIsLost) {
  // Aims midway between the pictures at x = 0 and x = 0.8, about 1.5 m from either, so both are
  // recognised in the same frame.
  service_.Simulation().Camera().LookAt({0.4f, 2.0f, 0.3f}, {0.4f, 0.72f, 1.0f});
  Run();
  service_.GetUpdatedImages(buffer_);
  ASSERT_EQ(buffer_.size(), 2u);
  EXPECT_EQ(buffer_[0].databaseIndex, 0);
  EXPECT_EQ(buffer_[1].databaseIndex, 3);
  service_.Simulation().LoseTracking();
  Run();
  service_.GetUpdatedImages(buffer_);
  ASSERT_EQ(buffer_.size(), 2u);
  EXPECT_EQ(buffer_[0].trackingState, ImageTrackingState::Paused);
  EXPECT_EQ(buffer_[1].trackingState, ImageTrackingState::Paused);
}

TEST_F(AndroidImages, AnchorOnTheImageFollowsItWhileTracked) {
  LookAtMarker(service_.Simulation());
  Run();
  engine::ar::Pose onTop;
  onTop.position = kMarkerAt + glm::vec3(0.0f, 0.05f, 0.0f);
  const auto anchor = service_.CreateImageAnchor(0, onTop);
  ASSERT_TRUE(anchor);

  engine::ar::Pose moved;
  moved.position = kMarkerAt + glm::vec3(0.1f, 0.0f, 0.0f);
  // The turn is about the vertical axis, so the anchor's 5 cm offset straight up stays (0, 0.05,
  // 0) and only the picture's shift of 10 cm shows in the expected position.
  moved.rotation = EulerDegrees({0.0f, 90.0f, 0.0f});
  service_.Simulation().MovePicture("marker", moved);
  Run();
  auto pose = service_.AnchorPose(anchor);
  ASSERT_TRUE(pose);
  EXPECT_NEAR(glm::distance(pose->position, moved.position + glm::vec3(0.0f, 0.05f, 0.0f)), 0.0f, 1e-5f);
  // A quaternion and its negative are the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(pose->rotation, moved.rotation)), 1.0f, 1e-5f);

  // Out of view the picture is moved again: the anchor keeps the last tracked pose.
  LookAway(service_.Simulation());
  engine::ar::Pose away;
  away.position = kMarkerAt - glm::vec3(0.3f, 0.0f, 0.0f);
  service_.Simulation().MovePicture("marker", away);
  Run();
  EXPECT_NEAR(glm::distance(service_.AnchorPose(anchor)->position, pose->position), 0.0f, 1e-6f);
}

// Records every image-anchor event as "added marker tracked" and the like.
class ArKitImages : public ::testing::Test {
 protected:
  explicit ArKitImages(ArSimConfig config = QuickConfig()) : service_(MarkerRoom(), {}, config) {
    // Makes one handler for each kind of event. The returned handler keeps its own copy of the
    // change pointer, which points to a string literal and so stays valid after the constructor
    // ends.
    auto record = [this](const char* change) {
      return [this, change](const ImageAnchor& a) {
        log_.push_back(fmt::format("{} {} {}", change, a.referenceName, a.isTracked ? "tracked" : "untracked"));
        identifiers_.push_back(a.identifier);
      };
    };
    connections_.push_back(service_.OnImageAnchorAdded(record("added")));
    connections_.push_back(service_.OnImageAnchorUpdated(record("updated")));
    connections_.push_back(service_.OnImageAnchorRemoved(record("removed")));
  }
  // Empties the log as it returns it, so a check sees only the events since the last call.
  // identifiers_ is not emptied and keeps the whole test's events in order.
  std::vector<std::string> Take() { return std::exchange(log_, {}); }
  void Run(int frames = 1) { clock_.Run(service_, frames); }

  SimArKitService service_;
  FrameClock clock_;
  std::vector<engine::ar::ArConnection> connections_;
  std::vector<std::string> log_;
  std::vector<std::string> identifiers_;
};

TEST_F(ArKitImages, AddedThenUpdatedWhileTrackedThenOnceUntracked) {
  LookAtMarker(service_.Simulation());
  Run();
  EXPECT_THAT(Take(), ::testing::ElementsAre("added marker tracked"));
  Run(2);
  EXPECT_THAT(Take(), ::testing::ElementsAre("updated marker tracked", "updated marker tracked"));
  LookAway(service_.Simulation());
  Run(3);
  EXPECT_THAT(Take(), ::testing::ElementsAre("updated marker untracked"));
  LookAtMarker(service_.Simulation());
  Run();
  EXPECT_THAT(Take(), ::testing::ElementsAre("updated marker tracked")) << "the same anchor, not a new one";
}

TEST_F(ArKitImages, OnlyReferenceImagesGetAnchors) {
  // The poster is seen too, but only the subclass below adds it to the reference images.
  service_.Simulation().Camera().LookAt({0.4f, 2.0f, 0.3f}, {0.4f, 0.72f, 1.0f});  // both pictures in view
  Run();
  EXPECT_THAT(Take(), ::testing::ElementsAre("added marker tracked"));
}

TEST_F(ArKitImages, ResetRemovesAnchorsAndTheyComeBackAsNewOnes) {
  LookAtMarker(service_.Simulation());
  Run();
  service_.SetPlaneDetection(engine::ar::PlaneDetection::Horizontal, true);
  // Drops the first "added" entry. The removal and the new anchor both arrive with the next frame,
  // so identifiers_ then holds the old anchor added, the old one removed and the new one added.
  Take();
  Run();
  EXPECT_THAT(Take(), ::testing::ElementsAre("removed marker untracked", "added marker tracked"));
  ASSERT_EQ(identifiers_.size(), 3u);
  EXPECT_EQ(identifiers_[0], identifiers_[1]);
  EXPECT_NE(identifiers_[0], identifiers_[2]);
}

TEST_F(ArKitImages, ANewSessionAddsThePicturesAgainWithoutRemovingTheOldOnes) {
  LookAtMarker(service_.Simulation());
  Run();
  Take();
  // The next AR scene starts its own session: it adds the anchors afresh, under new identifiers.
  service_.StopSession();
  // The clock is past frame 0 and will not start a session itself. Only two identifiers in the end
  // show that no removal was reported.
  service_.StartSession();
  Run();
  EXPECT_THAT(Take(), ::testing::ElementsAre("added marker tracked"));
  ASSERT_EQ(identifiers_.size(), 2u);
  EXPECT_NE(identifiers_[0], identifiers_[1]);
}

class ArKitImagesWithPoster : public ArKitImages {
 protected:
  // Static, because it is called to build the base class's argument before this object's base
  // exists.
  static ArSimConfig WithPoster() {
    ArSimConfig c = QuickConfig();
    c.arKitReferenceImages = {"marker", "poster"};
    return c;
  }
  ArKitImagesWithPoster() : ArKitImages(WithPoster()) {}
};

TEST_F(ArKitImagesWithPoster, OtherReferenceImagesAreReportedByName) {
  service_.Simulation().Camera().LookAt({0.4f, 2.0f, 0.3f}, {0.4f, 0.72f, 1.0f});
  Run();
  EXPECT_THAT(Take(), ::testing::ElementsAre("added marker tracked", "added poster tracked"));
}

TEST_F(ArKitImages, ScriptedStopUntracksTheAnchor) {
  LookAtMarker(service_.Simulation());
  Run();
  service_.Simulation().StopPictureTracking("marker");
  Take();
  // The stop takes effect in the first of these frames; the second adds no event, though the
  // camera still faces the marker.
  Run(2);
  EXPECT_THAT(Take(), ::testing::ElementsAre("updated marker untracked"));
}

}  // namespace
}  // namespace sim
