#pragma once
// The Android-style AR service of the simulated phone, over a described room.
#include "platform/ar/arcore_service.h"
#include "platform/ar/handler_list.h"
#include "sim/ar/anchor_store.h"
#include "sim/ar/ar_room_simulation.h"

#include <string>
#include <vector>

namespace sim {

class SimArCoreService final : public engine::ar::ArCoreService {
 public:
  SimArCoreService(Room room, ArDeviceProfile profile, ArSimConfig config = {});

  // The camera, the room and the scripted events.
  ArRoomSimulation& Simulation() { return sim_; }
  const ArRoomSimulation& Simulation() const { return sim_; }
  // Every permission the app asked for, in order.
  const std::vector<std::string>& RequestedPermissions() const { return requested_; }

  void Tick(std::int64_t frame, double time) override;
  void StartSession() override { sim_.StartSession(); }
  void StopSession() override { sim_.StopSession(); }
  engine::ar::ArConnection OnAppPause(std::function<void(bool paused)> handler) override;
  engine::ar::Pose CameraPose() const override { return sim_.ReportedCameraPose(); }
  float CameraVerticalFovDegrees() const override { return sim_.Camera().verticalFovDegrees; }

  engine::ar::SessionStatus Status() const override { return status_; }
  engine::ar::TrackingFailureReason TrackingFailure() const override;
  bool HasAndroidPermission(std::string_view permission) const override;
  void RequestAndroidPermission(std::string_view permission) override;
  void SetPlaneFindingMode(engine::ar::PlaneFindingMode mode) override { mode_ = mode; }
  engine::ar::PlaneFindingMode GetPlaneFindingMode() const override { return mode_; }
  std::optional<engine::ar::PlaneHit> HitTest(glm::vec2 screenPixel) const override;
  std::optional<engine::ar::TrackedPlane> Plane(engine::ar::PlaneId id) const override;
  engine::ar::AnchorId CreateAnchor(engine::ar::PlaneId plane, const engine::ar::Pose& pose) override;
  engine::ar::AnchorId CreateImageAnchor(int databaseIndex, const engine::ar::Pose& pose) override;
  void DestroyAnchor(engine::ar::AnchorId id) override { anchors_.Remove(id); }
  std::optional<engine::ar::Pose> AnchorPose(engine::ar::AnchorId id) const override { return anchors_.PoseOf(id); }
  void GetUpdatedImages(std::vector<engine::ar::AugmentedImage>& out) const override;
  bool PointCloudUpdatedThisFrame() const override { return sim_.PointCloudUpdated(); }
  std::span<const glm::vec3> PointCloudPoints() const override { return sim_.PointCloud(); }

 private:
  struct ImageState {
    bool known = false;  // seen at least once; unknown images are never reported
    engine::ar::ImageTrackingState state = engine::ar::ImageTrackingState::Paused;
    bool updated = false;  // reported in this frame
    engine::ar::Pose pose;  // as last tracked
  };
  void UpdateImages();
  engine::ar::SessionStatus StatusFor(ArPhase phase) const;

  ArRoomSimulation sim_;
  engine::ar::PlaneFindingMode mode_;
  engine::ar::SessionStatus status_ = engine::ar::SessionStatus::None;
  std::vector<std::string> held_;
  std::vector<std::string> requested_;
  std::vector<std::string> granting_;  // held from the next frame on
  std::vector<size_t> databaseOrder_;  // picture indices by database index
  std::vector<ImageState> images_;     // by picture index
  AnchorStore anchors_;
  engine::ar::HandlerList<bool> pauseHandlers_;
};

}  // namespace sim
