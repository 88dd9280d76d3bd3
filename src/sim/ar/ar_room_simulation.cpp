/*
 * Advance drives one frame: it applies the events posted since the last one, begins a pending
 * session, picks the phase, then updates picture visibility, the point cloud and, in normal
 * tracking, the planes. The public requests merely queue events, so state changes at a frame's
 * start and in posting order. Tracking judges the camera's motion and the features counted in an
 * earlier frame, because the cloud is gathered after it. All noise is computed from the seed, so a
 * run can be repeated.
 */
#include "sim/ar/ar_room_simulation.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
// Seconds of tolerance in threshold tests: frame steps that add up to 0.4999999 still reach a
// limit of 0.5.
constexpr double kTimeSlack = 1e-6;

// SplitMix64 of (seed, a, b) as a number in [-1, 1): the pose noise of a frame.
float Signed(std::uint64_t seed, std::uint64_t a, std::uint64_t b) {
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull ^ (a * 0xD1B54A32D192ED03ull) ^ (b + 0x632BE59BD9B4E019ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits, which a float holds exactly, are scaled to the range: 0 gives -1, 8388608
  // gives 0 and 16777215 a value just below 1.
  return static_cast<float>(z >> 40) * (2.0f / 16777216.0f) - 1.0f;
}

const char* IssueText(TrackingIssue issue) {
  switch (issue) {
    case TrackingIssue::None: return "none";
    case TrackingIssue::Scripted: return "scripted";
    case TrackingIssue::ExcessiveMotion: return "excessive motion";
    case TrackingIssue::InsufficientFeatures: return "insufficient features";
    case TrackingIssue::InsufficientLight: return "insufficient light";
  }
  return "?";
}
}  // namespace

// The occluders, planes and points are built from the room and config members, which must
// therefore stay declared before them. The image angle is clamped to 0 to 90 degrees, so its
// cosine falls from 1 to 0 as the limit widens; 70 degrees gives about 0.342.
ArRoomSimulation::ArRoomSimulation(Room room, ArDeviceProfile profile, ArSimConfig config)
    : room_(std::move(room)),
      profile_(std::move(profile)),
      config_(std::move(config)),
      occluders_(room_),
      planes_(room_, config_, occluders_),
      points_(room_, config_, &occluders_),
      cameraGranted_(profile_.cameraPermission),
      cosImageAngle_(std::cos(glm::radians(std::clamp(config_.imageMaxAngleDegrees, 0.0f, 90.0f)))) {
  // The order decides who wins: with a room maxSpeed of 2 and a phone maxSpeed of 4, the result is
  // 4. A limit that neither sets keeps the config's value.
  config_.Apply(room_.tracking);
  config_.Apply(profile_.tracking);
  camera_.LookAt({0.0f, 1.4f, -1.0f}, {0.0f, 0.0f, 1.0f});
  // The views copy the poses in room order, so an index from PictureIndex fits both lists, and
  // MovePicture changes the view but not the room.
  for (const RoomPicture& p : room_.pictures) pictures_.push_back({p.pose, false, false});
}

// The first picture wins when names repeat. Callers post an event only for an index of 0 or more,
// which lets Apply index the views without a check.
int ArRoomSimulation::PictureIndex(std::string_view name) const {
  for (size_t i = 0; i < room_.pictures.size(); ++i) {
    if (room_.pictures[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

void ArRoomSimulation::StartSession() { events_.push_back(Event{.kind = Event::Kind::Start}); }
void ArRoomSimulation::StopSession() { events_.push_back(Event{.kind = Event::Kind::Stop}); }
void ArRoomSimulation::LoseTracking(engine::ar::ArKitTrackingReason reason) {
  events_.push_back(Event{.kind = Event::Kind::LoseTracking, .reason = reason});
}
void ArRoomSimulation::RegainTracking() { events_.push_back(Event{.kind = Event::Kind::RegainTracking}); }
void ArRoomSimulation::PauseApp() { events_.push_back(Event{.kind = Event::Kind::Pause}); }
void ArRoomSimulation::ResumeApp() { events_.push_back(Event{.kind = Event::Kind::Resume}); }

bool ArRoomSimulation::StopPictureTracking(std::string_view name) {
  const int i = PictureIndex(name);
  if (i >= 0) events_.push_back(Event{.kind = Event::Kind::StopPicture, .picture = i});
  return i >= 0;
}

bool ArRoomSimulation::ResumePictureTracking(std::string_view name) {
  const int i = PictureIndex(name);
  if (i >= 0) events_.push_back(Event{.kind = Event::Kind::ResumePicture, .picture = i});
  return i >= 0;
}

bool ArRoomSimulation::MovePicture(std::string_view name, const engine::ar::Pose& pose) {
  const int i = PictureIndex(name);
  if (i >= 0) events_.push_back(Event{.kind = Event::Kind::MovePicture, .picture = i, .pose = pose});
  return i >= 0;
}

void ArRoomSimulation::Note(std::string text) { log_.push_back({frame_, std::move(text)}); }

// Runs for the queued events before the phase is chosen, so later events override earlier ones: a
// start followed by a stop in one frame begins nothing, while a stop followed by a start begins a
// new session.
void ArRoomSimulation::Apply(const Event& event) {
  switch (event.kind) {
    case Event::Kind::Start:
      // A start while one runs restarts it, as running a session again with a reset does.
      running_ = true;
      // Begin needs the frame's time, so it is left to Advance.
      startPending_ = true;
      break;
    case Event::Kind::Stop:
      if (running_) Note("session stopped");
      running_ = false;
      startPending_ = false;
      break;
    case Event::Kind::LoseTracking:
      lost_ = true;
      lostReason_ = event.reason;
      break;
    case Event::Kind::RegainTracking:
      lost_ = false;
      break;
    case Event::Kind::StopPicture: pictures_[static_cast<size_t>(event.picture)].stopped = true; break;
    case Event::Kind::ResumePicture: pictures_[static_cast<size_t>(event.picture)].stopped = false; break;
    case Event::Kind::MovePicture: pictures_[static_cast<size_t>(event.picture)].pose = event.pose; break;
    case Event::Kind::Pause:
      // A second pause without a resume is not a change.
      if (!paused_) pauseChanges_.push_back(1);
      paused_ = true;
      break;
    case Event::Kind::Resume:
      if (paused_) pauseChanges_.push_back(0);
      paused_ = false;
      break;
  }
}

// A new session: the camera is asked for, and tracking and plane finding start from nothing.
void ArRoomSimulation::Begin(double time) {
  startPending_ = false;
  startedNow_ = true;
  ++sessions_;
  started_ = true;
  startTime_ = time;
  // Set outright, not to the later of the two times as in Advance, so that the session's first
  // frame has a dt of 0 and SessionSeconds starts at 0.
  time_ = time;
  const CameraAnswer camera = profile_.askCamera ? profile_.askCamera()
                                                 : CameraAnswer{profile_.cameraPermission, profile_.cameraPermission ? "granted" : "refused"};
  cameraGranted_ = camera.granted;
  planes_.Forget();
  // A scripted loss is the script's to end: it outlasts a new session.
  issue_ = TrackingIssue::None;
  // The first pose must not be measured against one from the earlier session, which would look
  // like a jump.
  havePrevious_ = false;
  poorSeconds_ = calmSeconds_ = trackedSeconds_ = 0.0;
  featureCount_ = 0;
  cloudCount_ = 0;
  // Each session drifts its own way, the same for the same seed.
  const float a = static_cast<float>(M_PI) * Signed(config_.seed, static_cast<std::uint64_t>(sessions_), 7);
  // The horizontal part has length 1, so the vector can't be zero when normalised; the height adds
  // at most 0.3 before that.
  driftDirection_ = glm::normalize(glm::vec3(std::cos(a), 0.3f * Signed(config_.seed, static_cast<std::uint64_t>(sessions_), 8), std::sin(a)));
  for (PictureView& p : pictures_) p.visible = false;
  Note(fmt::format("session {} started: camera {}", sessions_, camera.how));
}

// The cheaper tests of view, distance and angle come before the occlusion test.
bool ArRoomSimulation::Recognisable(const PictureView& view) const {
  const glm::vec3 centre = view.pose.position;
  if (!camera_.InView(centre, config_.imageMaxDistance)) return false;
  const glm::vec3 toCamera = camera_.pose.position - centre;
  const float distance = glm::length(toCamera);
  // Guards the division below; written as a negation, it rejects a NaN distance too.
  if (!(distance > 1e-4f)) return false;
  const glm::vec3 normal = view.pose.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  // Compares cosines, so a larger angle is a smaller number: with a limit of 70 degrees (0.342), a
  // camera at 60 degrees (0.5) passes and one at 80 (0.174) fails, as does one behind the picture.
  if (glm::dot(normal, toCamera / distance) < cosImageAngle_ - 1e-6f) return false;
  // Lifted a little off its face, so that the picture's own surface does not hide it.
  return occluders_.Visible(camera_.pose.position, centre + normal * 0.002f);
}

// Called only in the Normal and Lost phases. Fast motion limits tracking at once, a poor view only
// after it has lasted, and recovery needs an unbroken calm stretch; a scripted loss overrides them
// all.
void ArRoomSimulation::UpdateTracking(double dt) {
  bool fast = false;
  const engine::ar::Pose& pose = camera_.pose;
  if (havePrevious_ && dt > 0.0) {
    const float speed = glm::length(pose.position - previous_.position) / static_cast<float>(dt);
    // A quaternion and its negative are the same rotation, hence the absolute value; the cap keeps
    // rounding above 1 from making acos return NaN.
    const float cosHalf = std::min(1.0f, std::fabs(glm::dot(pose.rotation, previous_.rotation)));
    // The dot product gives the cosine of half the turn, so the angle is doubled: 10 degrees in
    // 0.02 s is 500 degrees per second, over the default limit of 360.
    const float turn = glm::degrees(2.0f * std::acos(cosHalf)) / static_cast<float>(dt);
    fast = speed > config_.maxSpeed || turn > config_.maxTurnDegreesPerSecond;
  }
  previous_ = pose;
  havePrevious_ = true;
  const bool dark = room_.lightLevel < config_.minLightLevel;
  // A negative minimum is raised to 0, since as a size_t it would be huge and make every view
  // poor.
  const bool poor = dark || featureCount_ < static_cast<size_t>(std::max(0, config_.minFeaturePoints));
  poorSeconds_ = poor ? poorSeconds_ + dt : 0.0;

  const TrackingIssue before = issue_;
  if (fast) {
    issue_ = TrackingIssue::ExcessiveMotion;
    calmSeconds_ = 0.0;
  } else if (issue_ != TrackingIssue::None && issue_ != TrackingIssue::Scripted) {
    // A single poor frame restarts the calm time, even if it is too short to change the issue.
    calmSeconds_ = poor ? 0.0 : calmSeconds_ + dt;
    // Still limited, now for want of features (or light).
    if (poor && poorSeconds_ + kTimeSlack >= config_.featurePoorSeconds)
      issue_ = dark ? TrackingIssue::InsufficientLight : TrackingIssue::InsufficientFeatures;
    if (calmSeconds_ + kTimeSlack >= config_.trackingRecoverSeconds) {
      issue_ = TrackingIssue::None;
      trackedSeconds_ = 0.0;  // relocalised: the drift is corrected
    }
  } else if (issue_ == TrackingIssue::None && poorSeconds_ + kTimeSlack >= config_.featurePoorSeconds && poor) {
    // The extra test of poor matters when featurePoorSeconds is 0, which a good view's
    // poorSeconds_ of 0 would also meet.
    issue_ = dark ? TrackingIssue::InsufficientLight : TrackingIssue::InsufficientFeatures;
    calmSeconds_ = 0.0;
  }
  // Last, so that the script has the final word: while lost_ is set it replaces whatever was found
  // above, and once it is cleared tracking returns without waiting for calm time.
  if (issue_ == TrackingIssue::Scripted && !lost_) issue_ = TrackingIssue::None;
  if (lost_) issue_ = TrackingIssue::Scripted;
  // Compared once at the end, so a cause set and overridden within the frame leaves no line in the
  // log.
  if (issue_ != before) {
    if (issue_ == TrackingIssue::None) Note("tracking recovered");
    else Note(fmt::format("tracking limited: {}", IssueText(issue_)));
  }
}

void ArRoomSimulation::Advance(std::int64_t frame, double time, bool planeFinding) {
  // What is reported per frame is cleared first, so it is empty even when no session runs.
  pauseChanges_.clear();
  startedNow_ = false;
  cloudUpdated_ = false;
  frame_ = frame;
  planes_.ClearEvents();
  // Handlers may post while a frame is applied; those wait for the next frame.
  std::vector<Event> events;
  events.swap(events_);
  for (const Event& e : events) Apply(e);

  if (!running_) {
    phase_ = ArPhase::NotStarted;
    time_ = std::max(time, time_);
    for (PictureView& p : pictures_) p.visible = false;
    return;
  }
  if (startPending_) Begin(time);
  // A clock that steps back counts as no time: from 5.0 to 4.9 gives a dt of 0, and time_ stays at
  // 5.0.
  const double dt = std::max(0.0, time - time_);
  time_ = std::max(time, time_);

  // The checks run by precedence: unavailable hides paused, and paused hides initialising. Time
  // spent paused still counts toward initializeSeconds.
  const bool available = profile_.availability == ArAvailability::Supported && cameraGranted_;
  if (!available) phase_ = ArPhase::Unavailable;
  else if (paused_) phase_ = ArPhase::Paused;
  else if (SessionSeconds() + kTimeSlack < config_.initializeSeconds) phase_ = ArPhase::Initializing;
  else {
    UpdateTracking(dt);
    phase_ = issue_ == TrackingIssue::None ? ArPhase::Normal : ArPhase::Lost;
  }
  // Coming back from the background, the service does not count the jump since the pause.
  if (phase_ == ArPhase::Paused || phase_ == ArPhase::Initializing) havePrevious_ = phase_ == ArPhase::Initializing;
  // The first tracked frame is thus measured against the last initialising pose.
  if (phase_ == ArPhase::Initializing) previous_ = camera_.pose;

  const bool normal = phase_ == ArPhase::Normal;
  for (size_t i = 0; i < pictures_.size(); ++i) {
    pictures_[i].visible = normal && Recognisable(pictures_[i]);
  }
  const bool looking = phase_ == ArPhase::Initializing || phase_ == ArPhase::Normal || phase_ == ArPhase::Lost;
  // At least 1, as a remainder by 0 is undefined.
  const std::int64_t every = std::max(1, config_.pointCloudEveryFrames);
  if (looking && frame % every == 0) {
    // Counted in every tracking phase (tracking needs to know what it sees); reported only in
    // normal tracking.
    if (!gathered_ || !camera_.SameView(gatheredFrom_)) {
      gatheredCount_ = points_.Collect(camera_, cloud_, &occluders_);
      gatheredFrom_ = camera_;
      gathered_ = true;
    }
    // Set even when nothing was gathered anew: Begin zeroes the counts, and the kept cloud
    // restores them for an unmoved camera.
    cloudCount_ = gatheredCount_;
    featureCount_ = cloudCount_;
    cloudUpdated_ = normal;
  }
  // Beyond this point is work for normal tracking alone, so drift and planes stand still while
  // tracking is lost or paused.
  if (!normal) return;

  trackedSeconds_ += dt;
  // Outside the planeFinding test, so planes already found go on being refined with finding
  // switched off.
  planes_.Refine(dt);
  if (planeFinding) {
    planes_.Update(camera_, dt);
    for (const PlaneEvent& e : planes_.Events()) {
      if (e.kind == PlaneEvent::Kind::Found) Note(fmt::format("plane {} ({}) found", e.plane.value, e.roomPlane));
      else Note(fmt::format("plane {} ({}) merged into {}", e.plane.value, e.roomPlane, e.into.value));
    }
  }
}

// The noise depends on the seed and frame number, so repeated calls in one frame agree. With the
// defaults, drift is 0.01 m after 60 tracked seconds and stays at 0.02 m from 120 on.
engine::ar::Pose ArRoomSimulation::ReportedCameraPose() const {
  if (!running_ || (phase_ != ArPhase::Normal && phase_ != ArPhase::Lost)) return camera_.pose;
  const auto f = static_cast<std::uint64_t>(frame_);
  const float drift = std::min(config_.maxDriftMetres,
                               config_.driftMetresPerMinute * static_cast<float>(trackedSeconds_ / 60.0));
  const glm::vec3 jitter = config_.poseNoiseMetres *
                           glm::vec3(Signed(config_.seed, f, 1), Signed(config_.seed, f, 2), Signed(config_.seed, f, 3));
  const float angle = glm::radians(config_.poseNoiseDegrees);
  const glm::quat wobble = glm::angleAxis(angle * Signed(config_.seed, f, 4), glm::vec3(1.0f, 0.0f, 0.0f)) *
                           glm::angleAxis(angle * Signed(config_.seed, f, 5), glm::vec3(0.0f, 1.0f, 0.0f));
  // Multiplied on the right, the wobble turns about the camera's own axes.
  return {camera_.pose.position + driftDirection_ * drift + jitter, glm::normalize(camera_.pose.rotation * wobble)};
}

}  // namespace sim
