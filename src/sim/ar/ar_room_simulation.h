#pragma once
// The part of the simulated AR service that both back-ends share: the room, the camera the
// simulator moves, the session's start and stop, the scripted events, tracking (from the
// camera's motion, what it sees and the room's light, or forced by a script), plane finding,
// picture visibility and the point cloud. The Android and iOS services wrap one each and turn its
// state into their own reports.
#include "platform/ar/arkit_service.h"
#include "sim/ar/ar_sim_config.h"
#include "sim/ar/feature_point_field.h"
#include "sim/ar/plane_tracker.h"
#include "sim/ar/room.h"
#include "sim/ar/room_occluders.h"
#include "sim/ar/sim_camera.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class ArPhase {
  NotStarted,    // no session running
  Unavailable,   // no AR on this device, or no camera permission
  Initializing,
  Normal,
  Lost,          // tracking limited or lost: Issue() says why
  Paused,        // app in the background
};

// Why tracking is not normal in the Lost phase.
enum class TrackingIssue { None, Scripted, ExcessiveMotion, InsufficientFeatures, InsufficientLight };

// What the session did, for the simulator's trace ("session started (camera granted)",
// "tracking limited: excessive motion", "plane 2 (floor) merged into 1", ...).
struct ArLogLine {
  std::int64_t frame = 0;
  std::string text;
};

class ArRoomSimulation {
 public:
  ArRoomSimulation(Room room, ArDeviceProfile profile, ArSimConfig config);

  SimCamera& Camera() { return camera_; }
  const SimCamera& Camera() const { return camera_; }
  const Room& GetRoom() const { return room_; }
  const ArDeviceProfile& Profile() const { return profile_; }
  const ArSimConfig& Config() const { return config_; }
  const RoomOccluders& Occluders() const { return occluders_; }

  // The session of one AR scene. Both take effect at the start of the next frame; starting asks
  // for the camera and forgets what an earlier session found.
  void StartSession();
  void StopSession();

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
  TrackingIssue Issue() const { return issue_; }
  // The scripted loss's reason (iOS terms).
  engine::ar::ArKitTrackingReason LostReason() const { return lostReason_; }
  bool SessionRunning() const { return running_; }
  // True in the frame a session's start took effect: the services forget their own state then.
  bool SessionStartedThisFrame() const { return startedNow_; }
  int SessionCount() const { return sessions_; }
  // The camera answer of the latest session start (before any: the profile's standing).
  bool CameraGranted() const { return cameraGranted_; }
  double SessionSeconds() const { return started_ ? time_ - startTime_ : 0.0; }
  double Time() const { return time_; }
  // App pause (true) and resume (false) that happened at the start of this frame, in order.
  std::span<const char> PauseChanges() const { return pauseChanges_; }

  // The camera pose as the service estimates it: the true pose with a little noise and slow
  // drift while a session tracks; the true pose otherwise.
  engine::ar::Pose ReportedCameraPose() const;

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
  // Feature points in view at the latest count (every pointCloudEveryFrames frames).
  size_t FeaturePointsInView() const { return featureCount_; }

  // Everything logged since the simulation began.
  const std::vector<ArLogLine>& Log() const { return log_; }

 private:
  struct Event {
    enum class Kind { Start, Stop, LoseTracking, RegainTracking, StopPicture, ResumePicture, MovePicture, Pause, Resume };
    Kind kind;
    int picture = -1;
    engine::ar::Pose pose{};
    engine::ar::ArKitTrackingReason reason = engine::ar::ArKitTrackingReason::None;
  };
  int PictureIndex(std::string_view name) const;
  void Apply(const Event& event);
  void Begin(double time);
  bool Recognisable(const PictureView& view) const;
  void UpdateTracking(double dt);
  void Note(std::string text);

  Room room_;
  ArDeviceProfile profile_;
  ArSimConfig config_;
  SimCamera camera_;
  RoomOccluders occluders_;
  PlaneTracker planes_;
  FeaturePointField points_;

  std::vector<Event> events_;
  std::vector<char> pauseChanges_;  // 1 pause, 0 resume
  bool running_ = false;
  bool startPending_ = false;
  bool startedNow_ = false;
  int sessions_ = 0;
  bool cameraGranted_;
  bool started_ = false;
  double startTime_ = 0.0;
  double time_ = 0.0;
  std::int64_t frame_ = 0;
  bool paused_ = false;
  bool lost_ = false;  // scripted
  engine::ar::ArKitTrackingReason lostReason_ = engine::ar::ArKitTrackingReason::None;
  ArPhase phase_ = ArPhase::NotStarted;

  // Tracking from motion and view.
  TrackingIssue issue_ = TrackingIssue::None;
  bool havePrevious_ = false;
  engine::ar::Pose previous_;
  double poorSeconds_ = 0.0;
  double calmSeconds_ = 0.0;
  double trackedSeconds_ = 0.0;  // since the session started or last relocalised: the drift grows with it
  glm::vec3 driftDirection_{1.0f, 0.0f, 0.0f};

  std::vector<PictureView> pictures_;
  float cosImageAngle_;
  bool cloudUpdated_ = false;
  std::vector<glm::vec3> cloud_;  // only the first cloudCount_ are the cloud; reused every update
  size_t cloudCount_ = 0;
  // What is in view depends on the camera alone (the room and its points never change): a phone
  // held still sees the cloud it saw, which is not gathered again.
  bool gathered_ = false;
  SimCamera gatheredFrom_;
  size_t gatheredCount_ = 0;
  size_t featureCount_ = 0;
  std::vector<ArLogLine> log_;
};

}  // namespace sim
