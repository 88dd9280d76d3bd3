#pragma once
// A described room: what the simulated AR service can find. Loaded from a room file
// (docs/room.md); all positions in world metres.
#include "platform/ar/ar_types.h"
#include "sim/ar/tracking_limits.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class RoomPlaneKind { Floor, Table };

struct RoomPlane {
  std::string id;
  RoomPlaneKind kind = RoomPlaneKind::Floor;
  float height = 0.0f;
  float yawDegrees = 0.0f;          // turn of the plane's local axes about y
  std::vector<glm::vec2> polygon;   // world (x, z), in boundary order
  std::optional<float> detectSeconds;   // overrides the simulator's default
  std::optional<float> featureDensity;  // points per square metre, overrides the room's
  bool textured = true;                 // false: a bare surface that carries no feature points
  glm::vec3 color{0.5f};
};

struct RoomWall {
  glm::vec2 from{0.0f};  // world (x, z)
  glm::vec2 to{0.0f};
  float bottom = 0.0f;
  float height = 0.0f;
  std::optional<float> featureDensity;
  bool textured = true;
  glm::vec3 color{0.8f};
  std::string image;
};

struct RoomPicture {
  int databaseIndex = 0;
  std::string name;
  float width = 0.0f;   // along the picture's local x, metres
  float height = 0.0f;  // along its local z
  engine::ar::Pose pose;  // face toward local +y; identity lies flat, face up
  std::string image;      // optional, for drawing the camera image
};

struct RoomProbe {
  std::string id;
  engine::ar::Pose pose;
  glm::vec3 extent{1.0f};
  std::array<glm::vec3, 6> faceColors{};  // +x, -x, +y, -y, +z, -z
  int faceSize = 8;
  float appearSeconds = 0.0f;   // after the session starts tracking
  float updateSeconds = 0.0f;   // 0: never updated after it appears
};

struct Room {
  std::string name;
  std::string sourceFile;
  std::vector<RoomPlane> planes;
  std::vector<RoomWall> walls;
  std::vector<RoomPicture> pictures;
  std::vector<RoomProbe> probes;
  float featureDensity = 100.0f;  // points per square metre of every surface
  float lightLevel = 1.0f;        // 1 a lit living room, 0 darkness
  glm::vec3 lightColor{1.0f};
  TrackingLimits tracking;        // the room's own limits, if any
};

}  // namespace sim
