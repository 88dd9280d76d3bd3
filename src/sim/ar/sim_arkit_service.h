/*
 * Declares a service that owns its room simulation and layers the app-facing tracking state,
 * anchor records and event queues over it. Tick moves everything forward and runs the handlers
 * inside the call. Between ticks the inline getters either forward to the simulation and the
 * anchor store or return what the service last stored.
 */
#pragma once
// The iOS-style AR service of the simulated phone, over a described room. Image anchors are made
// only for the pictures in the configured reference image set.
#include "platform/ar/arkit_service.h"
#include "platform/ar/handler_list.h"
#include "sim/ar/anchor_store.h"
#include "sim/ar/ar_room_simulation.h"

#include <string>
#include <vector>

namespace sim {

class SimArKitService final : public engine::ar::ArKitService {
 public:
  SimArKitService(Room room, ArDeviceProfile profile, ArSimConfig config = {});

  ArRoomSimulation& Simulation() { return sim_; }
  const ArRoomSimulation& Simulation() const { return sim_; }
  // The state of the latest frame (NotAvailable before the first).
  engine::ar::ArKitTrackingState TrackingState() const { return state_; }
  // Set together with the state by UpdateTracking; None goes with Normal and also with
  // NotAvailable.
  engine::ar::ArKitTrackingReason TrackingReason() const { return reason_; }

  void Tick(std::int64_t frame, double time) override;
  // Only forwards: the old session's anchors stay until Tick sees that a session started and calls
  // ForgetSession.
  void StartSession() override { sim_.StartSession(); }
  void StopSession() override { sim_.StopSession(); }
  engine::ar::ArConnection OnAppPause(std::function<void(bool paused)> handler) override;
  engine::ar::Pose CameraPose() const override { return sim_.ReportedCameraPose(); }
  float CameraVerticalFovDegrees() const override { return sim_.Camera().verticalFovDegrees; }

  engine::ar::ArConnection OnFrame(std::function<void(const engine::ar::ArKitFrame&)> handler) override;
  // A reset drops planes and app anchors at once, while removals of image anchors and probes are
  // queued for Deliver.
  void SetPlaneDetection(engine::ar::PlaneDetection detection, bool resetExistingAnchors) override;
  engine::ar::PlaneDetection GetPlaneDetection() const override { return detection_; }
  std::vector<engine::ar::ArKitHitResult> HitTest(glm::dvec2 normalizedPoint) const override;
  std::optional<engine::ar::TrackedPlane> Plane(engine::ar::PlaneId id) const override;
  engine::ar::AnchorId AddAnchor(const glm::mat4& transform, engine::ar::PlaneId plane) override;
  std::optional<engine::ar::Pose> AnchorPose(engine::ar::AnchorId id) const override { return anchors_.PoseOf(id); }
  void DestroyAnchor(engine::ar::AnchorId id) override { anchors_.Remove(id); }
  engine::ar::ArConnection OnImageAnchorAdded(std::function<void(const engine::ar::ImageAnchor&)> handler) override;
  engine::ar::ArConnection OnImageAnchorUpdated(std::function<void(const engine::ar::ImageAnchor&)> handler) override;
  engine::ar::ArConnection OnImageAnchorRemoved(std::function<void(const engine::ar::ImageAnchor&)> handler) override;
  engine::ar::ArConnection OnEnvironmentProbeAdded(std::function<void(const engine::ar::EnvironmentProbe&)> handler) override;
  engine::ar::ArConnection OnEnvironmentProbeUpdated(std::function<void(const engine::ar::EnvironmentProbe&)> handler) override;
  engine::ar::ArConnection OnEnvironmentProbeRemoved(std::function<void(const engine::ar::EnvironmentProbe&)> handler) override;
  bool IsCameraAuthorized() const override { return sim_.CameraGranted(); }

 private:
  // Removed comes only from a reset in SetPlaneDetection; a new session drops its records without
  // it.
  enum class Change { Added, Updated, Removed };
  // One per referenced picture, for the life of the service. tracked implies exists; exists
  // without tracked is an anchor that is not being followed at the moment.
  struct ImageAnchorState {
    size_t picture = 0;  // index into the room's pictures
    bool exists = false;
    bool tracked = false;
    std::string identifier{};
    engine::ar::Pose pose{};  // as last tracked
  };
  struct ProbeState {
    bool exists = false;
    // Simulation time in seconds; it has meaning only while exists is true and the probe has an
    // update period.
    double nextUpdate = 0.0;
    std::string identifier{};
    // Made once by the constructor and kept across sessions.
    std::shared_ptr<const engine::ar::EnvironmentCubeMap> cubeMap;
  };
  // Holds a copy of the anchor, so a removal can still describe it after the record has been
  // cleared.
  struct ImageEvent {
    Change change;
    engine::ar::ImageAnchor anchor;
  };
  struct ProbeEvent {
    Change change;
    engine::ar::EnvironmentProbe probe;
  };

  void UpdateTracking();
  void ForgetSession();
  void UpdateImageAnchors();
  void UpdateProbes();
  engine::ar::ImageAnchor DescribeImage(const ImageAnchorState& state) const;
  engine::ar::EnvironmentProbe DescribeProbe(size_t index) const;
  void Deliver();

  // Must stay above detection_: members are initialised in declaration order, and detection_ reads
  // sim_.Config().
  ArRoomSimulation sim_;
  engine::ar::PlaneDetection detection_;
  engine::ar::ArKitTrackingState state_ = engine::ar::ArKitTrackingState::NotAvailable;
  engine::ar::ArKitTrackingReason reason_ = engine::ar::ArKitTrackingReason::None;
  // Not reset with the session, so a new session does not reuse the old one's identifiers.
  std::uint32_t anchorCount_ = 0;  // numbers anchor identifiers
  std::vector<ImageAnchorState> images_;
  std::vector<RoomProbe> probeSpecs_;  // the room's probes as lit by its light
  std::vector<ProbeState> probes_;
  AnchorStore anchors_;  // anchors added on planes
  // Filled by the update methods and by SetPlaneDetection, emptied by Deliver, and discarded by
  // ForgetSession.
  std::vector<ImageEvent> imageEvents_;
  std::vector<ProbeEvent> probeEvents_;

  engine::ar::HandlerList<bool> pauseHandlers_;
  engine::ar::HandlerList<const engine::ar::ArKitFrame&> frameHandlers_;
  engine::ar::HandlerList<const engine::ar::ImageAnchor&> imageAdded_, imageUpdated_, imageRemoved_;
  engine::ar::HandlerList<const engine::ar::EnvironmentProbe&> probeAdded_, probeUpdated_, probeRemoved_;
};

}  // namespace sim
