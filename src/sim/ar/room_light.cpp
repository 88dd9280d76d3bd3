#include "sim/ar/room_light.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <limits>

namespace sim {
namespace {

// The probe a room without any gets: its box is the room's walls and planes, 2.4 m high at least.
RoomProbe WholeRoomProbe(const Room& room) {
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  auto add = [&](glm::vec3 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  };
  for (const RoomPlane& p : room.planes)
    for (glm::vec2 q : p.polygon) add({q.x, p.height, q.y});
  for (const RoomWall& w : room.walls) {
    add({w.from.x, w.bottom, w.from.y});
    add({w.to.x, w.bottom + w.height, w.to.y});
  }
  if (lo.x > hi.x) lo = hi = glm::vec3(0.0f);
  hi.y = std::max(hi.y, lo.y + 2.4f);
  RoomProbe probe;
  probe.id = "room";
  probe.pose.position = (lo + hi) * 0.5f;
  probe.extent = glm::max(hi - lo, glm::vec3(0.1f));
  probe.appearSeconds = 0.5f;
  // A face looking along an axis sees the surfaces facing back along it: the walls whose inner
  // side faces that way, the floor below, the ceiling (the light itself) above.
  glm::vec3 floor(0.5f);
  for (const RoomPlane& p : room.planes)
    if (p.kind == RoomPlaneKind::Floor) floor = p.color;
  std::array<glm::vec3, 6> sum{};
  std::array<float, 6> count{};
  for (const RoomWall& w : room.walls) {
    const glm::vec2 mid = (w.from + w.to) * 0.5f - glm::vec2(probe.pose.position.x, probe.pose.position.z);
    const size_t face = std::fabs(mid.x) >= std::fabs(mid.y) ? (mid.x > 0 ? 0 : 1) : (mid.y > 0 ? 4 : 5);
    sum[face] += w.color;
    count[face] += 1.0f;
  }
  for (size_t f : {0u, 1u, 4u, 5u}) probe.faceColors[f] = count[f] > 0.0f ? sum[f] / count[f] : glm::vec3(0.8f);
  probe.faceColors[2] = glm::vec3(1.0f);  // the ceiling, lit below
  probe.faceColors[3] = floor;
  return probe;
}

}  // namespace

std::vector<RoomProbe> LitProbes(const Room& room) {
  std::vector<RoomProbe> probes = room.probes;
  if (probes.empty()) probes.push_back(WholeRoomProbe(room));
  const glm::vec3 light = room.lightColor * room.lightLevel;
  for (RoomProbe& p : probes)
    for (glm::vec3& c : p.faceColors) c = glm::clamp(c * light, 0.0f, 1.0f);
  return probes;
}

}  // namespace sim
