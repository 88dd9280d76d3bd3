#pragma once
// The part of the simulated AR service that both back-ends share: the room, the camera the
// simulator moves, the scripted events, the session's tracking phase, plane finding, picture
// visibility and the point cloud. The Android and iOS services wrap one each and turn its state
// into their own reports.
#include "platform/ar/arkit_service.h"
#include "sim/ar/ar_sim_config.h"
#include "sim/ar/feature_point_field.h"
#include "sim/ar/plane_tracker.h"
#include "sim/ar/room.h"
#include "sim/ar/sim_camera.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

enum class ArPhase {
  NotStarted,    // before the first frame
  Unavailable,   // no AR on this device, or no camera permission
  Initializing,
  Normal,
  Lost,          // scripted tracking loss
  Paused,        // app in the background
};

class ArRoomSimulation {
 public:
  ArRoomSimulation(Room room, ArDeviceProfile profile, ArSimConfig config);

  SimCamera& Camera() { return camera_; }
  const SimCamera& Camera() const { return camera_; }
  const Room& GetRoom() const { return room_; }
  const ArDeviceProfile& Profile() const { return profile_; }
  const ArSimConfig& Config() const { return config_; }

  // Scripted events. Each takes effect at the start of the next frame, in the order posted. The
  // picture events return false, and post nothing, for a name the room does not have.
  void LoseTracking(engine::ar::ArKitTrackingReason reason = engine::ar::ArKitTrackingReason::InsufficientFeatures);
  void RegainTracking();
  bool StopPictureTracking(std::string_view name);
  bool ResumePictureTracking(std::string_view name);
  bool MovePicture(std::string_view name, const engine::ar::Pose& pose);
  void PauseApp();
  void ResumeApp();

  // For the services: apply the posted events, then simulate one frame.
  void Advance(std::int64_t frame, double time, bool planeFinding);

  ArPhase Phase() const { return phase_; }
  engine::ar::ArKitTrackingReason LostReason() const { return lostReason_; }
  double SessionSeconds() const { return started_ ? time_ - startTime_ : 0.0; }
  double Time() const { return time_; }
  // App pause (true) and resume (false) that happened at the start of this frame, in order.
  std::span<const char> PauseChanges() const { return pauseChanges_; }

  PlaneTracker& Planes() { return planes_; }
  const PlaneTracker& Planes() const { return planes_; }

  struct PictureView {
    engine::ar::Pose pose;
    bool visible = false;  // recognisable this frame (only computed while tracking is normal)
    bool stopped = false;  // tracking forced off by a script
  };
  // Indexed like GetRoom().pictures.
  std::span<const PictureView> Pictures() const { return pictures_; }

  bool PointCloudUpdated() const { return cloudUpdated_; }
  std::span<const glm::vec3> PointCloud() const { return {cloud_.data(), cloudCount_}; }

 private:
  struct Event {
    enum class Kind { LoseTracking, RegainTracking, StopPicture, ResumePicture, MovePicture, Pause, Resume };
    Kind kind;
    int picture = -1;
    engine::ar::Pose pose{};
    engine::ar::ArKitTrackingReason reason = engine::ar::ArKitTrackingReason::None;
  };
  int PictureIndex(std::string_view name) const;
  void Apply(const Event& event);
  bool Recognisable(const PictureView& view) const;

  Room room_;
  ArDeviceProfile profile_;
  ArSimConfig config_;
  SimCamera camera_;
  PlaneTracker planes_;
  FeaturePointField points_;

  std::vector<Event> events_;
  std::vector<char> pauseChanges_;  // 1 pause, 0 resume
  bool started_ = false;
  double startTime_ = 0.0;
  double time_ = 0.0;
  bool paused_ = false;
  bool lost_ = false;
  engine::ar::ArKitTrackingReason lostReason_ = engine::ar::ArKitTrackingReason::None;
  ArPhase phase_ = ArPhase::NotStarted;

  std::vector<PictureView> pictures_;
  float cosImageAngle_;
  bool cloudUpdated_ = false;
  std::vector<glm::vec3> cloud_;  // only the first cloudCount_ are the cloud; reused every update
  size_t cloudCount_ = 0;
};

}  // namespace sim
