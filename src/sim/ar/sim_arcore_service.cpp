/*
 * Adapts a simulated room to the Android-style AR service interface, holding session status,
 * permissions, image states and anchors on top of the simulation. Tick drives it: it applies
 * pending permission grants, advances the simulation, then derives status, image states and anchor
 * positions from the result. Queries between ticks answer from that last frame, so a changed plane
 * finding mode or a requested permission takes effect only at the next Tick. Images and image
 * anchors are tied together by database index, while the per-image state is stored by picture
 * index.
 */
#include "sim/ar/sim_arcore_service.h"

#include <algorithm>
#include <numeric>

namespace sim {

using engine::ar::AnchorId;
using engine::ar::AugmentedImage;
using engine::ar::ImageTrackingState;
using engine::ar::PlaneFindingMode;
using engine::ar::Pose;
using engine::ar::SessionStatus;

namespace {
constexpr std::string_view kCameraPermission = "android.permission.CAMERA";
}

// The three arguments are moved into sim_, so the later initialisers and the body read
// configuration, profile and room back through sim_. This relies on sim_ being declared before
// mode_ and held_.
SimArCoreService::SimArCoreService(Room room, ArDeviceProfile profile, ArSimConfig config)
    : sim_(std::move(room), std::move(profile), std::move(config)),
      mode_(sim_.Config().initialPlaneFindingOn ? PlaneFindingMode::Horizontal : PlaneFindingMode::Disabled),
      held_(sim_.Profile().androidPermissions) {
  const auto& pictures = sim_.GetRoom().pictures;
  databaseOrder_.resize(pictures.size());
  std::iota(databaseOrder_.begin(), databaseOrder_.end(), size_t{0});
  // Sorts picture indices, not pictures, so images_ stays parallel to the room's list. Database
  // indices 2, 0, 1 give the order 1, 2, 0.
  std::sort(databaseOrder_.begin(), databaseOrder_.end(),
            [&](size_t a, size_t b) { return pictures[a].databaseIndex < pictures[b].databaseIndex; });
  images_.resize(pictures.size());
}

SessionStatus SimArCoreService::StatusFor(ArPhase phase) const {
  switch (phase) {
    case ArPhase::NotStarted: return SessionStatus::None;
    case ArPhase::Unavailable:
      switch (sim_.Profile().availability) {
        case ArAvailability::FatalError: return SessionStatus::FatalError;
        case ArAvailability::PackageNotAvailable: return SessionStatus::ErrorPackageNotAvailable;
        case ArAvailability::ConfigurationNotSupported: return SessionStatus::ErrorConfigurationNotSupported;
        // With the device itself supported, an unavailable session is put down to the missing
        // permission, by the return after this switch.
        case ArAvailability::Supported: break;
      }
      return SessionStatus::ErrorPermissionNotGranted;
    case ArPhase::Initializing: return SessionStatus::Initializing;
    case ArPhase::Normal: return SessionStatus::Tracking;
    case ArPhase::Lost: return SessionStatus::LostTracking;
    case ArPhase::Paused: return SessionStatus::NotTracking;
  }
  return SessionStatus::FatalError;
}

void SimArCoreService::Tick(std::int64_t frame, double time) {
  for (std::string& p : granting_) {
    // A permission requested twice before a tick, or already held, is added only once.
    if (std::find(held_.begin(), held_.end(), p) == held_.end()) held_.push_back(std::move(p));
  }
  granting_.clear();

  sim_.Advance(frame, time, mode_ == PlaneFindingMode::Horizontal);
  if (sim_.SessionStartedThisFrame()) {
    // Nothing of an earlier session carries over; ids are still never reused.
    anchors_.Clear();
    // Clearing `known` means a picture has to be seen again in the new session before it is
    // reported or can carry an anchor.
    for (ImageState& image : images_) image = ImageState{};
  }
  // Taken after Advance, so that status and images describe the same frame.
  status_ = StatusFor(sim_.Phase());
  UpdateImages();
  anchors_.FollowPlanes(sim_.Planes());

  // Handlers run last, so one that queries the service sees this frame's status, images and
  // anchors.
  for (char paused : sim_.PauseChanges()) pauseHandlers_.Emit(paused != 0);
}

engine::ar::TrackingFailureReason SimArCoreService::TrackingFailure() const {
  using engine::ar::TrackingFailureReason;
  if (status_ != SessionStatus::LostTracking) return TrackingFailureReason::None;
  // A specific issue from the simulation wins; with none, or a scripted loss, the reason recorded
  // for the loss is translated instead.
  switch (sim_.Issue()) {
    case TrackingIssue::ExcessiveMotion: return TrackingFailureReason::ExcessiveMotion;
    case TrackingIssue::InsufficientFeatures: return TrackingFailureReason::InsufficientFeatures;
    case TrackingIssue::InsufficientLight: return TrackingFailureReason::InsufficientLight;
    case TrackingIssue::None:
    case TrackingIssue::Scripted: break;
  }
  switch (sim_.LostReason()) {
    case engine::ar::ArKitTrackingReason::ExcessiveMotion: return TrackingFailureReason::ExcessiveMotion;
    case engine::ar::ArKitTrackingReason::InsufficientFeatures: return TrackingFailureReason::InsufficientFeatures;
    case engine::ar::ArKitTrackingReason::None: return TrackingFailureReason::CameraUnavailable;
    default: return TrackingFailureReason::BadState;
  }
}

// An image is reported in the frame its state changes and in every frame it is tracked (its pose
// is refreshed). A paused image stays quiet until it changes again.
void SimArCoreService::UpdateImages() {
  const bool normal = sim_.Phase() == ArPhase::Normal;
  const auto views = sim_.Pictures();
  const auto& pictures = sim_.GetRoom().pictures;
  for (size_t i = 0; i < images_.size(); ++i) {
    ImageState& image = images_[i];
    const ArRoomSimulation::PictureView& view = views[i];
    const ImageTrackingState before = image.state;
    const bool wasKnown = image.known;
    // Stopped takes precedence over visible, and a picture never seen stays unknown even when
    // stopped.
    if (view.stopped) {
      if (image.known) image.state = ImageTrackingState::Stopped;
    } else if (normal && view.visible) {
      image.known = true;
      image.state = ImageTrackingState::Tracking;
    } else if (image.known) {
      image.state = ImageTrackingState::Paused;
    }
    // A picture tracked in frames 1 and 2 and out of sight from frame 3 is updated in 1, 2 and 3,
    // then not in 4.
    image.updated = image.known && (!wasKnown || image.state != before || image.state == ImageTrackingState::Tracking);
    if (image.state == ImageTrackingState::Tracking) {
      // The pose is written only while tracking, so a paused or stopped image keeps its last
      // tracked pose and its anchors are not moved from here.
      image.pose = view.pose;
      anchors_.Follow(AnchorTarget::Image, pictures[i].databaseIndex, view.pose);
    }
  }
}

engine::ar::ArConnection SimArCoreService::OnAppPause(std::function<void(bool paused)> handler) {
  return pauseHandlers_.Add(std::move(handler));
}

bool SimArCoreService::HasAndroidPermission(std::string_view permission) const {
  // The simulation alone answers for the camera; a camera entry in held_ has no effect.
  if (permission == kCameraPermission) return sim_.CameraGranted();
  return std::find(held_.begin(), held_.end(), permission) != held_.end();
}

void SimArCoreService::RequestAndroidPermission(std::string_view permission) {
  // Logged whether or not it is granted, repeats included.
  requested_.emplace_back(permission);
  // The camera permission decides the session at start; granting it later does not restart it.
  if (sim_.Profile().grantRequestedPermissions && permission != kCameraPermission) granting_.emplace_back(permission);
}

std::optional<engine::ar::PlaneHit> SimArCoreService::HitTest(glm::vec2 screenPixel) const {
  if (status_ != SessionStatus::Tracking) return std::nullopt;
  return sim_.Planes().HitPolygon(sim_.Camera().ScreenRay(screenPixel));
}

std::optional<engine::ar::TrackedPlane> SimArCoreService::Plane(engine::ar::PlaneId id) const {
  return sim_.Planes().Plane(id);
}

AnchorId SimArCoreService::CreateAnchor(engine::ar::PlaneId plane, const Pose& pose) {
  // An anchor asked for on an absorbed plane goes on the plane that absorbed it.
  const engine::ar::PlaneId live = sim_.Planes().Live(plane);
  const auto frame = sim_.Planes().Frame(live);
  // A plane without a frame yields a default AnchorId and no anchor is stored.
  if (!frame) return {};
  return anchors_.Add(AnchorTarget::Plane, static_cast<int>(live.value), *frame, pose);
}

AnchorId SimArCoreService::CreateImageAnchor(int databaseIndex, const Pose& pose) {
  const auto& pictures = sim_.GetRoom().pictures;
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (pictures[i].databaseIndex != databaseIndex) continue;
    // Being known is enough: a paused image still takes an anchor, placed against its last tracked
    // pose.
    if (!images_[i].known) return {};
    return anchors_.Add(AnchorTarget::Image, databaseIndex, images_[i].pose, pose);
  }
  return {};
}

void SimArCoreService::GetUpdatedImages(std::vector<AugmentedImage>& out) const {
  const auto& pictures = sim_.GetRoom().pictures;
  size_t n = 0;
  for (size_t i : databaseOrder_) {
    if (!images_[i].updated) continue;
    // Existing elements of `out` are overwritten and the vector grows only when needed. If it
    // arrives with three entries and one image is updated, the first is reused and the final
    // resize drops the other two.
    if (out.size() <= n) out.emplace_back();
    AugmentedImage& image = out[n++];
    image.databaseIndex = pictures[i].databaseIndex;
    image.name = pictures[i].name;
    image.trackingState = images_[i].state;
    image.centerPose = images_[i].pose;
    image.extentX = pictures[i].width;
    image.extentZ = pictures[i].height;
  }
  out.resize(n);
}

}  // namespace sim
