#include "sim/ar/ar_room_simulation.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
constexpr double kTimeSlack = 1e-6;
}

ArRoomSimulation::ArRoomSimulation(Room room, ArDeviceProfile profile, ArSimConfig config)
    : room_(std::move(room)),
      profile_(std::move(profile)),
      config_(std::move(config)),
      planes_(room_, config_),
      points_(room_, config_),
      cosImageAngle_(std::cos(glm::radians(std::clamp(config_.imageMaxAngleDegrees, 0.0f, 90.0f)))) {
  camera_.LookAt({0.0f, 1.4f, -1.0f}, {0.0f, 0.0f, 1.0f});
  for (const RoomPicture& p : room_.pictures) pictures_.push_back({p.pose, false, false});
}

int ArRoomSimulation::PictureIndex(std::string_view name) const {
  for (size_t i = 0; i < room_.pictures.size(); ++i) {
    if (room_.pictures[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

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

void ArRoomSimulation::Apply(const Event& event) {
  switch (event.kind) {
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

bool ArRoomSimulation::Recognisable(const PictureView& view) const {
  const glm::vec3 centre = view.pose.position;
  if (!camera_.InView(centre, config_.imageMaxDistance)) return false;
  const glm::vec3 toCamera = camera_.pose.position - centre;
  const float distance = glm::length(toCamera);
  if (!(distance > 1e-4f)) return false;
  const glm::vec3 normal = view.pose.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  return glm::dot(normal, toCamera / distance) >= cosImageAngle_ - 1e-6f;
}

void ArRoomSimulation::Advance(std::int64_t frame, double time, bool planeFinding) {
  pauseChanges_.clear();
  // Handlers may post while a frame is applied; those wait for the next frame.
  std::vector<Event> events;
  events.swap(events_);
  for (const Event& e : events) Apply(e);

  const double dt = started_ ? std::max(0.0, time - time_) : 0.0;
  if (!started_) {
    started_ = true;
    startTime_ = time;
  }
  time_ = std::max(time, time_);

  const bool available = profile_.availability == ArAvailability::Supported && profile_.cameraPermission;
  if (!available) phase_ = ArPhase::Unavailable;
  else if (paused_) phase_ = ArPhase::Paused;
  else if (SessionSeconds() + kTimeSlack < config_.initializeSeconds) phase_ = ArPhase::Initializing;
  else if (lost_) phase_ = ArPhase::Lost;
  else phase_ = ArPhase::Normal;

  cloudUpdated_ = false;
  const bool normal = phase_ == ArPhase::Normal;
  for (size_t i = 0; i < pictures_.size(); ++i) {
    pictures_[i].visible = normal && Recognisable(pictures_[i]);
  }
  if (!normal) return;

  planes_.Update(camera_, dt, planeFinding);
  const std::int64_t every = std::max(1, config_.pointCloudEveryFrames);
  if (frame % every == 0) {
    cloudCount_ = points_.Collect(camera_, cloud_);
    cloudUpdated_ = true;
  }
}

}  // namespace sim
