#pragma once
// Rooms, settings and a frame clock for the simulated AR service tests.
#include "platform/ar/ar_service.h"
#include "sim/ar/ar_sim_config.h"
#include "sim/ar/room.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sim::testing {

inline RoomPlane RectPlane(std::string id, float height, glm::vec2 centre, glm::vec2 size,
                           std::optional<float> detectSeconds = std::nullopt) {
  RoomPlane p;
  p.id = std::move(id);
  p.kind = height > 0.0f ? RoomPlaneKind::Table : RoomPlaneKind::Floor;
  p.height = height;
  const glm::vec2 h = size * 0.5f;
  p.polygon = {centre + glm::vec2(-h.x, -h.y), centre + glm::vec2(h.x, -h.y), centre + glm::vec2(h.x, h.y),
               centre + glm::vec2(-h.x, h.y)};
  p.detectSeconds = detectSeconds;
  return p;
}

// A 4 x 5 m floor and a 1.2 x 0.8 m table top at 0.72 m around (0, 1).
inline Room FloorAndTable(std::optional<float> tableDetectSeconds = std::nullopt) {
  Room room;
  room.name = "test";
  room.planes.push_back(RectPlane("floor", 0.0f, {0.0f, 0.0f}, {4.0f, 5.0f}));
  room.planes.push_back(RectPlane("table", 0.72f, {0.0f, 1.0f}, {1.2f, 0.8f}, tableDetectSeconds));
  return room;
}

inline RoomPicture Picture(int databaseIndex, std::string name, glm::vec3 position) {
  RoomPicture p;
  p.databaseIndex = databaseIndex;
  p.name = std::move(name);
  p.width = 0.2f;
  p.height = 0.15f;
  p.pose.position = position;
  return p;
}

// Tracking at once, every found plane at its full size and true pose, no pose noise, and a bare
// view or a jump of the camera tracked as well as any: tests of other things need no waiting.
inline ArSimConfig QuickConfig() {
  ArSimConfig c;
  c.initializeSeconds = 0.0;
  c.planeSeenMargin = 100.0f;
  c.planeHeightError = 0.0f;
  c.planeYawErrorDegrees = 0.0f;
  c.minFeaturePoints = 0;
  c.maxSpeed = 1e6f;
  c.maxTurnDegreesPerSecond = 1e6f;
  c.poseNoiseMetres = 0.0f;
  c.poseNoiseDegrees = 0.0f;
  c.driftMetresPerMinute = 0.0f;
  return c;
}

// Frames at 30 per second, time computed from the frame count as the frame loop does. The first
// frame it runs starts the service's session, as an AR scene's rig does.
struct FrameClock {
  std::int64_t frame = 0;

  double Time() const { return static_cast<double>(frame) / 30.0; }
  void Run(engine::ar::ArService& service, int frames = 1) {
    if (frame == 0) service.StartSession();
    for (int i = 0; i < frames; ++i) {
      service.Tick(frame, Time());
      ++frame;
    }
  }
};

}  // namespace sim::testing
