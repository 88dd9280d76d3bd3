// Names of the AR enumerations, for logs and the simulator's trace.
#include "platform/ar/arcore_service.h"
#include "platform/ar/arkit_service.h"

namespace engine::ar {

// The switch has no default, so a value without a case of its own falls through to the return at
// the end.
std::string_view SessionStatusName(SessionStatus status) {
  switch (status) {
    case SessionStatus::None: return "None";
    case SessionStatus::Initializing: return "Initializing";
    case SessionStatus::Tracking: return "Tracking";
    case SessionStatus::LostTracking: return "LostTracking";
    case SessionStatus::NotTracking: return "NotTracking";
    case SessionStatus::FatalError: return "FatalError";
    case SessionStatus::ErrorPackageNotAvailable: return "ErrorPackageNotAvailable";
    case SessionStatus::ErrorPermissionNotGranted: return "ErrorPermissionNotGranted";
    case SessionStatus::ErrorConfigurationNotSupported: return "ErrorConfigurationNotSupported";
  }
  // Error codes may be added without a name here: 250 still reads "Error", while 150, outside 200
  // to 299, reads "Unknown".
  return IsErrorStatus(status) ? "Error" : "Unknown";
}

// The view refers to a string literal, so it stays valid for the whole run and callers need not
// copy it.
std::string_view TrackingFailureReasonName(TrackingFailureReason reason) {
  switch (reason) {
    case TrackingFailureReason::None: return "None";
    case TrackingFailureReason::BadState: return "BadState";
    case TrackingFailureReason::InsufficientLight: return "InsufficientLight";
    case TrackingFailureReason::ExcessiveMotion: return "ExcessiveMotion";
    case TrackingFailureReason::InsufficientFeatures: return "InsufficientFeatures";
    case TrackingFailureReason::CameraUnavailable: return "CameraUnavailable";
  }
  // Reached only by a number outside the enumeration, such as 9 cast to it.
  return "Unknown";
}

std::string_view ImageTrackingStateName(ImageTrackingState state) {
  switch (state) {
    case ImageTrackingState::Tracking: return "Tracking";
    case ImageTrackingState::Paused: return "Paused";
    case ImageTrackingState::Stopped: return "Stopped";
  }
  return "Unknown";
}

// Numbered differently from ImageTrackingState: 0 is NotAvailable here but Tracking there, so a
// value cast from one to the other gets a wrong name.
std::string_view ArKitTrackingStateName(ArKitTrackingState state) {
  switch (state) {
    case ArKitTrackingState::NotAvailable: return "NotAvailable";
    case ArKitTrackingState::Limited: return "Limited";
    case ArKitTrackingState::Normal: return "Normal";
  }
  return "Unknown";
}

// The numbers do not match TrackingFailureReason either: 2 is ExcessiveMotion here and
// InsufficientLight there. Each back-end's reason therefore needs its own function.
std::string_view ArKitTrackingReasonName(ArKitTrackingReason reason) {
  switch (reason) {
    case ArKitTrackingReason::None: return "None";
    case ArKitTrackingReason::Initializing: return "Initializing";
    case ArKitTrackingReason::ExcessiveMotion: return "ExcessiveMotion";
    case ArKitTrackingReason::InsufficientFeatures: return "InsufficientFeatures";
    case ArKitTrackingReason::Relocalizing: return "Relocalizing";
  }
  return "Unknown";
}

}  // namespace engine::ar
