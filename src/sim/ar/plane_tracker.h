#pragma once
// Plane finding over the room's floors and tables. A plane is found once enough of it has been in
// view, with finding on, for its detection time in all; its estimate then grows toward the real
// outline while it stays in view. Found planes stay found until Forget.
#include "platform/ar/arcore_service.h"
#include "sim/ar/ar_sim_config.h"
#include "sim/ar/room.h"
#include "sim/ar/sim_camera.h"

#include <optional>
#include <vector>

namespace sim {

class PlaneTracker {
 public:
  PlaneTracker(const Room& room, const ArSimConfig& config);

  // One frame of the camera looking at the room; only frames with finding on count.
  void Update(const SimCamera& camera, double dt, bool finding);
  void Forget();

  // Nearest hit inside a found plane's estimated polygon.
  std::optional<engine::ar::PlaneHit> HitPolygon(const Ray& ray) const;
  // Hits inside found planes' estimated extent rectangles, nearest first, appended to out.
  void HitExtent(const Ray& ray, std::vector<engine::ar::PlaneHit>& out) const;

  std::optional<engine::ar::TrackedPlane> Plane(engine::ar::PlaneId id) const;
  // The found plane made from the room plane with this id, if it is found.
  std::optional<engine::ar::TrackedPlane> PlaneOf(std::string_view roomPlaneId) const;
  size_t FoundCount() const;

 private:
  struct Entry {
    std::string roomId;
    float height = 0.0f;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat inverse{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 centre{0.0f};
    std::vector<glm::vec2> outline;  // real outline, plane-local around centre
    glm::vec2 halfSize{0.0f};        // of the outline's bounding rectangle
    double detectAfter = 1.0;

    double seenSeconds = 0.0;
    double grownSeconds = 0.0;
    engine::ar::PlaneId id;  // empty until found
    float fraction = 0.0f;
    std::vector<glm::vec2> estimate;  // outline scaled by fraction
  };

  glm::vec2 Local(const Entry& e, glm::vec3 world) const;
  bool InOutline(const Entry& e, glm::vec2 local) const;
  void SetFraction(Entry& e, float fraction);
  engine::ar::TrackedPlane Describe(const Entry& e) const;

  std::vector<Entry> planes_;
  std::vector<char> seen_;  // per plane, this frame; kept to avoid allocating every frame
  float initialFraction_;
  double growSeconds_;
  float viewDistance_;
  std::uint32_t nextId_ = 1;
};

}  // namespace sim
