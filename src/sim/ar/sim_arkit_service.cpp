/*
 * Runs a simulated phone's AR session and reports it in the manner of ARKit. Tick advances the
 * room simulation, maps its phase to a tracking state, then works out which image anchors and
 * environment probes appeared or changed. Those changes wait in two queues until Deliver hands
 * them to the handlers, after the pause and frame handlers have run. SetPlaneDetection feeds the
 * same queues, while plane queries and hit tests are answered straight from the simulation.
 */
#include "sim/ar/sim_arkit_service.h"

#include "platform/ar/ar_pose.h"
#include "sim/ar/room_light.h"
#include "sim/ar/sim_math.h"

#include <fmt/format.h>
#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace sim {

using engine::ar::ArKitFrame;
using engine::ar::ArKitTrackingReason;
using engine::ar::ArKitTrackingState;
using engine::ar::EnvironmentCubeMap;
using engine::ar::EnvironmentProbe;
using engine::ar::ImageAnchor;
using engine::ar::PlaneDetection;

namespace {

// Seconds of leeway for times built up frame by frame: an appear time of 2.0 counts as reached at
// 1.9999995, not one frame late.
constexpr double kTimeSlack = 1e-6;

std::shared_ptr<const EnvironmentCubeMap> MakeCubeMap(const RoomProbe& probe) {
  auto cube = std::make_shared<EnvironmentCubeMap>();
  cube->faceSize = probe.faceSize;
  for (size_t f = 0; f < 6; ++f) {
    engine::Texture& face = cube->faces[f];
    face = engine::Texture(probe.faceSize, probe.faceSize);
    face.name = fmt::format("{}/{}", probe.id, f);
    // Adding 0.5 makes the truncating cast round: 0.5 becomes 128, and 1.0 becomes 255.5, stored
    // as 255. The clamp keeps every colour within the range of a byte.
    const glm::vec3 c = glm::clamp(probe.faceColors[f], 0.0f, 1.0f) * 255.0f + 0.5f;
    for (size_t i = 0; i < face.rgba.size(); i += 4) {
      face.rgba[i] = static_cast<std::uint8_t>(c.x);
      face.rgba[i + 1] = static_cast<std::uint8_t>(c.y);
      face.rgba[i + 2] = static_cast<std::uint8_t>(c.z);
      face.rgba[i + 3] = 255;
    }
    face.revision = 1;
  }
  return cube;
}

}  // namespace

// The room has been moved into sim_, so its pictures and probes are read back from there. A
// picture without a matching reference name gets no state and so raises no events.
SimArKitService::SimArKitService(Room room, ArDeviceProfile profile, ArSimConfig config)
    : sim_(std::move(room), std::move(profile), std::move(config)),
      detection_(sim_.Config().initialPlaneFindingOn ? PlaneDetection::Horizontal : PlaneDetection::None) {
  const auto& pictures = sim_.GetRoom().pictures;
  const auto& references = sim_.Config().arKitReferenceImages;
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (std::find(references.begin(), references.end(), pictures[i].name) != references.end()) {
      images_.push_back(ImageAnchorState{.picture = i});
    }
  }
  // Both lists are filled in the same order, so one index serves probeSpecs_ and probes_
  // everywhere below.
  probeSpecs_ = LitProbes(sim_.GetRoom());
  for (const RoomProbe& p : probeSpecs_) probes_.push_back(ProbeState{.cubeMap = MakeCubeMap(p)});
}

// A new session's anchors are added afresh as the camera sees the pictures; the old ones went
// with the old session (and its listeners), so no removal is reported.
void SimArKitService::ForgetSession() {
  for (ImageAnchorState& image : images_) image.exists = image.tracked = false;
  for (ProbeState& probe : probes_) probe.exists = false;
  imageEvents_.clear();
  probeEvents_.clear();
  anchors_.Clear();
}

// The order matters: old anchors are dropped before new ones can be queued, and UpdateTracking
// runs before the frame is built because the frame copies state_ and reason_.
void SimArKitService::Tick(std::int64_t frame, double time) {
  sim_.Advance(frame, time, detection_ == PlaneDetection::Horizontal);
  if (sim_.SessionStartedThisFrame()) ForgetSession();
  anchors_.FollowPlanes(sim_.Planes());
  UpdateTracking();
  const ArPhase phase = sim_.Phase();
  // The other phases send no frame and leave image anchors and probes alone, but pause changes and
  // events already queued still go out below.
  const bool running = phase == ArPhase::Initializing || phase == ArPhase::Normal || phase == ArPhase::Lost;
  if (running) {
    UpdateImageAnchors();
    UpdateProbes();
  }

  for (char paused : sim_.PauseChanges()) pauseHandlers_.Emit(paused != 0);
  if (running) {
    ArKitFrame frameData;
    frameData.trackingState = state_;
    frameData.trackingReason = reason_;
    frameData.hasPointCloud = sim_.PointCloudUpdated();
    if (frameData.hasPointCloud) frameData.pointCloud = sim_.PointCloud();
    frameHandlers_.Emit(frameData);
  }
  Deliver();
}

void SimArKitService::UpdateTracking() {
  switch (sim_.Phase()) {
    case ArPhase::NotStarted:
    case ArPhase::Unavailable:
      state_ = ArKitTrackingState::NotAvailable;
      reason_ = ArKitTrackingReason::None;
      break;
    case ArPhase::Initializing:
      state_ = ArKitTrackingState::Limited;
      reason_ = ArKitTrackingReason::Initializing;
      break;
    case ArPhase::Normal:
      state_ = ArKitTrackingState::Normal;
      reason_ = ArKitTrackingReason::None;
      break;
    case ArPhase::Lost:
      // The reason is settled first, because the state is derived from it below. Too little light
      // gives Limited with InsufficientFeatures; an issue not listed here falls back to
      // LostReason, and if that is None the state is NotAvailable.
      switch (sim_.Issue()) {
        case TrackingIssue::ExcessiveMotion: reason_ = ArKitTrackingReason::ExcessiveMotion; break;
        // iOS names no light problem: a dark view is one without features.
        case TrackingIssue::InsufficientFeatures:
        case TrackingIssue::InsufficientLight: reason_ = ArKitTrackingReason::InsufficientFeatures; break;
        default: reason_ = sim_.LostReason(); break;
      }
      // A scripted loss without a reason is a camera that cannot track at all.
      state_ = reason_ == ArKitTrackingReason::None ? ArKitTrackingState::NotAvailable : ArKitTrackingState::Limited;
      break;
    case ArPhase::Paused: break;  // no frames: the last state stands
  }
}

// Returns a copy, so a queued event keeps the values of the moment it was queued. The pose is the
// last one tracked, which leaves a lost anchor where it was last seen.
ImageAnchor SimArKitService::DescribeImage(const ImageAnchorState& state) const {
  const RoomPicture& picture = sim_.GetRoom().pictures[state.picture];
  ImageAnchor anchor;
  anchor.identifier = state.identifier;
  anchor.referenceName = picture.name;
  anchor.transform = PoseMatrix(state.pose);
  anchor.isTracked = state.tracked;
  anchor.physicalWidth = picture.width;
  anchor.physicalHeight = picture.height;
  return anchor;
}

// Added when first recognised; updated every frame while tracked and once when tracking ends.
void SimArKitService::UpdateImageAnchors() {
  // While initializing or lost, every picture counts as untracked, so losing tracking sends each
  // tracked anchor one last update with isTracked false.
  const bool normal = sim_.Phase() == ArPhase::Normal;
  for (ImageAnchorState& image : images_) {
    const auto& view = sim_.Pictures()[image.picture];
    const bool tracked = normal && view.visible && !view.stopped;
    if (tracked) image.pose = view.pose;
    if (!image.exists) {
      if (!tracked) continue;
      image.exists = true;
      image.tracked = true;
      // Images and probes share the counter, which is raised before use: a picture named poster
      // recognised first is poster#1, and a probe added next ends in #2.
      image.identifier = fmt::format("{}#{}", sim_.GetRoom().pictures[image.picture].name, ++anchorCount_);
      imageEvents_.push_back({Change::Added, DescribeImage(image)});
    } else if (tracked || image.tracked) {
      // The old flag lets the losing frame through once. Seen, seen, hidden, hidden gives Added,
      // Updated, Updated with isTracked false, then nothing.
      image.tracked = tracked;
      imageEvents_.push_back({Change::Updated, DescribeImage(image)});
    }
  }
}

EnvironmentProbe SimArKitService::DescribeProbe(size_t index) const {
  const RoomProbe& room = probeSpecs_[index];
  EnvironmentProbe probe;
  probe.identifier = probes_[index].identifier;
  probe.transform = PoseMatrix(room.pose);
  probe.extent = room.extent;
  probe.cubeMap = probes_[index].cubeMap;
  return probe;
}

void SimArKitService::UpdateProbes() {
  // Probes have no tracked flag: while tracking is not Normal they fall silent, and an update that
  // came due meanwhile goes out when Normal returns.
  if (sim_.Phase() != ArPhase::Normal) return;
  const double now = sim_.Time();
  const auto& room = probeSpecs_;
  for (size_t i = 0; i < probes_.size(); ++i) {
    ProbeState& p = probes_[i];
    if (!p.exists) {
      if (sim_.SessionSeconds() + kTimeSlack < room[i].appearSeconds) continue;
      p.exists = true;
      p.identifier = fmt::format("{}#{}", room[i].id, ++anchorCount_);
      p.nextUpdate = now + room[i].updateSeconds;
      probeEvents_.push_back({Change::Added, DescribeProbe(i)});
    } else if (room[i].updateSeconds > 0.0f && now + kTimeSlack >= p.nextUpdate) {
      // Counting from the due time, not from now, keeps the rhythm: with a period of 2, an update
      // due at 10 and sent at 10.3 is next due at 12. After a long gap this catches up by one
      // update per tick. A period of zero or less sends no updates.
      p.nextUpdate += room[i].updateSeconds;
      probeEvents_.push_back({Change::Updated, DescribeProbe(i)});
    }
  }
}

void SimArKitService::Deliver() {
  // Handlers may change the session while they run; what that produces waits for the next frame.
  std::vector<ImageEvent> images;
  // The swap empties the member queue before a handler runs, so a handler that resets anchors
  // appends to imageEvents_ and not to the list this loop is walking.
  images.swap(imageEvents_);
  for (const ImageEvent& e : images) {
    switch (e.change) {
      case Change::Added: imageAdded_.Emit(e.anchor); break;
      case Change::Updated: imageUpdated_.Emit(e.anchor); break;
      case Change::Removed: imageRemoved_.Emit(e.anchor); break;
    }
  }
  std::vector<ProbeEvent> probes;
  probes.swap(probeEvents_);
  for (const ProbeEvent& e : probes) {
    switch (e.change) {
      case Change::Added: probeAdded_.Emit(e.probe); break;
      case Change::Updated: probeUpdated_.Emit(e.probe); break;
      case Change::Removed: probeRemoved_.Emit(e.probe); break;
    }
  }
}

void SimArKitService::SetPlaneDetection(PlaneDetection detection, bool resetExistingAnchors) {
  detection_ = detection;
  if (!resetExistingAnchors) return;
  sim_.Planes().Forget();
  anchors_.Clear();  // the anchors the app added go too: AnchorPose finds them no more
  for (ImageAnchorState& image : images_) {
    if (!image.exists) continue;
    // Cleared before DescribeImage so the Removed event says isTracked false. Once exists is
    // cleared too, the picture can be added again under a new number.
    image.tracked = false;
    imageEvents_.push_back({Change::Removed, DescribeImage(image)});
    image.exists = false;
  }
  for (size_t i = 0; i < probes_.size(); ++i) {
    if (!probes_[i].exists) continue;
    probeEvents_.push_back({Change::Removed, DescribeProbe(i)});
    probes_[i].exists = false;
  }
}

std::vector<engine::ar::ArKitHitResult> SimArKitService::HitTest(glm::dvec2 normalizedPoint) const {
  std::vector<engine::ar::ArKitHitResult> results;
  // Outside Normal tracking a hit test finds nothing, even if planes are known.
  if (sim_.Phase() != ArPhase::Normal) return results;
  std::vector<engine::ar::PlaneHit> hits;
  sim_.Planes().HitExtent(sim_.Camera().ViewportRay(normalizedPoint), hits);
  results.reserve(hits.size());
  for (const auto& h : hits) results.push_back({PoseMatrix(h.pose), h.distance, h.plane});
  return results;
}

std::optional<engine::ar::TrackedPlane> SimArKitService::Plane(engine::ar::PlaneId id) const {
  return sim_.Planes().Plane(id);
}

engine::ar::AnchorId SimArKitService::AddAnchor(const glm::mat4& transform, engine::ar::PlaneId plane) {
  // The anchor is tied to the id that Live returns, not to the one passed in. If that plane has no
  // frame, nothing is stored and the caller gets a default AnchorId.
  const engine::ar::PlaneId live = sim_.Planes().Live(plane);
  const auto frame = sim_.Planes().Frame(live);
  if (!frame) return {};
  return anchors_.Add(AnchorTarget::Plane, static_cast<int>(live.value), *frame, engine::ar::PoseFromMatrix(transform));
}

engine::ar::ArConnection SimArKitService::OnAppPause(std::function<void(bool paused)> handler) {
  return pauseHandlers_.Add(std::move(handler));
}
engine::ar::ArConnection SimArKitService::OnFrame(std::function<void(const ArKitFrame&)> handler) {
  return frameHandlers_.Add(std::move(handler));
}
// Called from Deliver, after that tick's frame handlers and before its probe handlers.
engine::ar::ArConnection SimArKitService::OnImageAnchorAdded(std::function<void(const ImageAnchor&)> handler) {
  return imageAdded_.Add(std::move(handler));
}
engine::ar::ArConnection SimArKitService::OnImageAnchorUpdated(std::function<void(const ImageAnchor&)> handler) {
  return imageUpdated_.Add(std::move(handler));
}
engine::ar::ArConnection SimArKitService::OnImageAnchorRemoved(std::function<void(const ImageAnchor&)> handler) {
  return imageRemoved_.Add(std::move(handler));
}
engine::ar::ArConnection SimArKitService::OnEnvironmentProbeAdded(std::function<void(const EnvironmentProbe&)> handler) {
  return probeAdded_.Add(std::move(handler));
}
engine::ar::ArConnection SimArKitService::OnEnvironmentProbeUpdated(std::function<void(const EnvironmentProbe&)> handler) {
  return probeUpdated_.Add(std::move(handler));
}
engine::ar::ArConnection SimArKitService::OnEnvironmentProbeRemoved(std::function<void(const EnvironmentProbe&)> handler) {
  return probeRemoved_.Add(std::move(handler));
}

}  // namespace sim
