#pragma once
// How much a simulated phone's tracking copes with. A room and a device profile may each set
// any of these; the profile wins over the room, the room over the simulator's defaults
// (ArSimConfig).
#include <optional>

namespace sim {

struct TrackingLimits {
  std::optional<float> maxSpeed;                 // m/s the camera may move and still be followed
  std::optional<float> maxTurnDegreesPerSecond;  // how fast it may turn
  std::optional<int> minFeaturePoints;           // fewer points in view: a feature-poor view

  // Fields set here replace those of base.
  TrackingLimits Over(const TrackingLimits& base) const {
    return {maxSpeed ? maxSpeed : base.maxSpeed,
            maxTurnDegreesPerSecond ? maxTurnDegreesPerSecond : base.maxTurnDegreesPerSecond,
            minFeaturePoints ? minFeaturePoints : base.minFeaturePoints};
  }
};

}  // namespace sim
