#pragma once
// What both AR back-ends share. A service delivers everything (status changes, frames, anchor and
// image events, app pause and resume) synchronously inside Tick, which the frame loop calls once a
// frame in its AR phase on the main thread; nothing ever arrives from another thread. Handlers may
// call back into the service, and may connect or disconnect handlers, while they run.
#include "platform/ar/ar_connection.h"
#include "platform/ar/ar_types.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace engine::ar {

class ArService {
 public:
  virtual ~ArService() = default;

  // frame: the frame count; time: seconds on the frame clock. Both only grow.
  virtual void Tick(std::int64_t frame, double time) = 0;

  // One session per AR scene, as on a phone: starting asks for the camera and initialises
  // tracking from scratch, with nothing kept of an earlier session (planes, anchors, images,
  // probes); stopping ends it. Both take effect in the next Tick. Without a running session the
  // service reports nothing.
  virtual void StartSession() = 0;
  virtual void StopSession() = 0;

  // paused is true when the app goes to the background, false when it comes back.
  virtual ArConnection OnAppPause(std::function<void(bool paused)> handler) = 0;

  // The device camera, for the session rig's AR camera (not an app-facing value).
  virtual Pose CameraPose() const = 0;
  virtual float CameraVerticalFovDegrees() const = 0;

  // Anchors of either back-end (how they are made is each one's own): the latest pose, none once
  // the anchor is gone. Destroying an unknown or empty id is harmless.
  virtual std::optional<Pose> AnchorPose(AnchorId id) const = 0;
  virtual void DestroyAnchor(AnchorId id) = 0;
};

}  // namespace engine::ar
