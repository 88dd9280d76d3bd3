/*
 * Turns a described room into flat-coloured meshes and places them before the simulated camera.
 * The first call of WorldMeshes runs Build, which adds planes, walls, a ceiling and pictures to
 * world_ in world space; later calls return that same list, so a room changed afterwards keeps its
 * old look. CurrentImage then needs only the camera's present pose, which it applies to a copy of
 * each mesh. Images are loaded by path during Build and kept in images_, so surfaces that name the
 * same path share one texture.
 */
#include "sim/ar/room_camera_image.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/render_space.h"
#include "platform/render/texture.h"
#include "sim/ar/ar_room_simulation.h"
#include "sim/ar/room.h"
#include "sim/ar/sim_math.h"

namespace sim {
namespace {

using engine::MeshDraw;
using engine::MeshKind;

constexpr float kTableThickness = 0.04f;
constexpr float kLegSide = 0.05f;
constexpr float kLegInset = 0.06f;
constexpr float kSideShade = 0.72f;  // table edges and legs, a little darker than the top
constexpr float kLegShade = 0.6f;
// Above 1, so it lightens; AddCeiling has to clamp the result.
constexpr float kCeilingShade = 1.04f;

// Double-sided matters for the ceiling, which uses the same unturned plane mesh as the floor but
// is looked at from below.
MeshDraw Flat(MeshKind mesh, const glm::mat4& model, glm::vec3 color) {
  MeshDraw d;
  d.mesh = mesh;
  d.model = model;
  d.material.color = glm::vec4(color, 1.0f);
  d.material.unlit = true;
  d.material.doubleSided = true;
  return d;
}

// Read right to left: scale, turn, move. The size is therefore measured along the object's own
// axes, and a turned table keeps its proportions.
glm::mat4 Box(glm::vec3 centre, const glm::quat& rotation, glm::vec3 size) {
  return glm::translate(glm::mat4(1.0f), centre) * glm::mat4_cast(rotation) *
         glm::scale(glm::mat4(1.0f), size);
}

struct Span {
  float z0, z1, x0, x1;  // plane-local
};

// Rectangles covering a simple polygon (plane-local x, z): one band between each pair of
// neighbouring vertex heights, cut where the band's middle line crosses the outline. Exact for
// outlines of axis-aligned edges (rectangles, L shapes); slanted edges become steps.
std::vector<Span> Cover(const std::vector<glm::vec2>& polygon) {
  // The polygon's y component holds z here, as in all the room's 2D points.
  std::vector<float> zs;
  for (const glm::vec2& p : polygon) zs.push_back(p.y);
  std::sort(zs.begin(), zs.end());
  zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
  std::vector<Span> spans;
  for (size_t i = 0; i + 1 < zs.size(); ++i) {
    const float mid = (zs[i] + zs[i + 1]) * 0.5f;
    std::vector<float> xs;
    for (size_t j = 0; j < polygon.size(); ++j) {
      const glm::vec2 a = polygon[j];
      const glm::vec2 b = polygon[(j + 1) % polygon.size()];
      // Skips edges with both ends on one side of the line. That includes level edges, so the
      // division below never has a zero divisor.
      if ((a.y <= mid) == (b.y <= mid)) continue;
      xs.push_back(a.x + (mid - a.y) / (b.y - a.y) * (b.x - a.x));
    }
    // Along the line the crossings alternate between entering and leaving the outline, so once
    // sorted each pair bounds a stretch inside it.
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) spans.push_back({zs[i], zs[i + 1], xs[k], xs[k + 1]});
  }
  return spans;
}

void AddPlane(const RoomPlane& plane, std::vector<MeshDraw>& out) {
  const glm::quat yaw = EulerDegrees({0.0f, plane.yawDegrees, 0.0f});
  // The outline is turned about the world origin, not the plane's centre. Multiplying by yaw again
  // puts each rectangle back in place without any offset to remember.
  const glm::quat unyaw = glm::conjugate(yaw);
  std::vector<glm::vec2> local;
  for (const glm::vec2& p : plane.polygon) {
    const glm::vec3 l = unyaw * glm::vec3(p.x, 0.0f, p.y);
    local.push_back({l.x, l.z});
  }
  const bool table = plane.kind == RoomPlaneKind::Table;
  for (const Span& s : Cover(local)) {
    const glm::vec2 size{s.x1 - s.x0, s.z1 - s.z0};
    const glm::vec3 centre = yaw * glm::vec3((s.x0 + s.x1) * 0.5f, 0.0f, (s.z0 + s.z1) * 0.5f);
    const glm::vec3 top{centre.x, plane.height, centre.z};
    out.push_back(Flat(MeshKind::Plane, Box(top, yaw, {size.x, 1.0f, size.y}), plane.color));
    // The slab's upper face ends 1 mm under the top plane; at equal height the two would flicker
    // through each other.
    if (table) {
      out.push_back(Flat(
          MeshKind::Box,
          Box(top - glm::vec3(0, kTableThickness * 0.5f + 0.001f, 0), yaw, {size.x, kTableThickness, size.y}),
          plane.color * kSideShade));
    }
  }
  if (!table || plane.height <= kTableThickness) return;
  // Legs under the corners of the outline's bounding box.
  glm::vec2 lo = local.front(), hi = local.front();
  for (const glm::vec2& p : local) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // Legs stand on world height 0 and end at the slab's underside: a table 0.75 high gets legs of
  // 0.71 centred at 0.355.
  const float legHeight = plane.height - kTableThickness;
  for (const glm::vec2 corner :
       {glm::vec2(lo.x, lo.y), glm::vec2(hi.x, lo.y), glm::vec2(lo.x, hi.y), glm::vec2(hi.x, hi.y)}) {
    // The sign points from the corner to the middle on each axis, so every leg moves inward:
    // between 0 and 1.2 the legs go to 0.06 and 1.14.
    const glm::vec2 inset = corner + glm::sign((lo + hi) * 0.5f - corner) * kLegInset;
    const glm::vec3 at = yaw * glm::vec3(inset.x, 0.0f, inset.y);
    out.push_back(Flat(MeshKind::Box,
                       Box({at.x, legHeight * 0.5f, at.z}, yaw, {kLegSide, legHeight, kLegSide}),
                       plane.color * kLegShade));
  }
}

// A quad faces -z of its object (render_space.h): the wall's quad is turned to face into the room,
// with its x axis along the wall so that a wall picture reads the right way round from inside.
MeshDraw Wall(const RoomWall& wall, glm::vec2 roomCentre) {
  const glm::vec2 along = wall.to - wall.from;
  const float length = glm::length(along);
  // Needs a wall with some length; Build skips the others before calling.
  glm::vec3 x(along.x / length, 0.0f, along.y / length);
  glm::vec3 z = glm::cross(x, glm::vec3(0, 1, 0));
  const glm::vec2 mid = (wall.from + wall.to) * 0.5f;
  const glm::vec3 inward(roomCentre.x - mid.x, 0.0f, roomCentre.y - mid.y);
  // Both axes flip together, which is a half turn about y and not a mirroring. Wall (0,0) to (4,0)
  // with the room's centre at (2,2): z starts as +z, so the quad faces away, and the flip turns it
  // to face +z.
  if (glm::dot(-z, inward) < 0) {
    x = -x;
    z = -z;
  }
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x * length, 0);
  m[1] = glm::vec4(0, wall.height, 0, 0);
  m[2] = glm::vec4(z, 0);
  m[3] = glm::vec4(mid.x, wall.bottom + wall.height * 0.5f, mid.y, 1);
  return Flat(MeshKind::Quad, m, wall.color);
}

// Rooms describe no ceiling; one at the top of the walls, over their extent, keeps upward views
// from looking into nothing.
void AddCeiling(const Room& room, std::vector<MeshDraw>& out) {
  if (room.walls.empty()) return;
  glm::vec2 lo = room.walls.front().from, hi = lo;
  float top = 0;
  glm::vec3 color(0.0f);
  for (const RoomWall& w : room.walls) {
    lo = glm::min(lo, glm::min(w.from, w.to));
    hi = glm::max(hi, glm::max(w.from, w.to));
    top = std::max(top, w.bottom + w.height);
    color += w.color;
  }
  const glm::vec2 size = hi - lo;
  // Walls along a single axis-aligned line span no area, so they get no ceiling.
  if (size.x <= 0 || size.y <= 0) return;
  const glm::vec2 mid = (lo + hi) * 0.5f;
  color = glm::min(color / static_cast<float>(room.walls.size()) * kCeilingShade, glm::vec3(1.0f));
  out.push_back(
      Flat(MeshKind::Plane, Box({mid.x, top, mid.y}, glm::quat(1, 0, 0, 0), {size.x, 1.0f, size.y}), color));
}

// A plain mean of wall ends and plane corners, so surfaces with many corners pull harder. It only
// decides which side of a wall is inside and need not be the exact middle.
glm::vec2 RoomCentre(const Room& room) {
  glm::vec2 sum(0.0f);
  int n = 0;
  for (const RoomWall& w : room.walls) {
    sum += w.from + w.to;
    n += 2;
  }
  for (const RoomPlane& p : room.planes)
    for (const glm::vec2& q : p.polygon) {
      sum += q;
      ++n;
    }
  return n ? sum / static_cast<float>(n) : glm::vec2(0.0f);
}

}  // namespace

std::shared_ptr<engine::Texture> PrintedPattern() {
  // 8 x 6 cells: a black border ring, then a code whose top-left cell differs from the others so a
  // mirrored or turned print would be told apart.
  static const char* const kRows[] = {
      "########", "#.##..##", "#..#.#.#", "##...#.#", "#.#.##.#", "########",
  };
  constexpr int kCell = 8;
  auto t = std::make_shared<engine::Texture>(8 * kCell, 6 * kCell);
  t->name = "printed pattern";
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x) {
      // Whole-number division maps pixels to cells: pixel (17, 9) falls in row 1, column 2, which
      // is ink.
      const bool ink = kRows[y / kCell][x / kCell] == '#';
      std::uint8_t* p = t->Pixel(x, y);
      p[0] = p[1] = p[2] = ink ? 24 : 240;
      p[3] = 255;
    }
  return t;
}

// Only the lower-case ending is cut: "art/cat.png" becomes "art/cat", while "art/cat.PNG" stays as
// it is.
std::string RoomImageResource(const std::string& path) {
  return path.ends_with(".png") ? path.substr(0, path.size() - 4) : path;
}

// The simulation is kept by reference and must outlive this object.
RoomCameraImage::RoomCameraImage(const ArRoomSimulation& simulation, RoomImageLoader loader)
    : simulation_(simulation), loader_(std::move(loader)) {}
RoomCameraImage::~RoomCameraImage() = default;

std::shared_ptr<engine::Texture> RoomCameraImage::Image(const std::string& path) {
  if (path.empty() || !loader_) return nullptr;
  auto it = images_.find(path);
  // A null result is stored too, so an image that fails to load is asked for once and not again
  // for every surface naming it.
  if (it == images_.end()) it = images_.emplace(path, loader_(path)).first;
  return it->second;
}

void RoomCameraImage::Build() {
  built_ = true;
  const Room& room = simulation_.GetRoom();
  for (const RoomPlane& plane : room.planes) AddPlane(plane, world_);
  const glm::vec2 centre = RoomCentre(room);
  for (const RoomWall& wall : room.walls) {
    if (glm::length(wall.to - wall.from) <= 0 || wall.height <= 0) continue;
    MeshDraw d = Wall(wall, centre);
    if (auto image = Image(wall.image)) {
      d.material.texture = image;
      // White, so that the wall's own colour does not tint the image.
      d.material.color = glm::vec4(1.0f);
    }
    world_.push_back(std::move(d));
  }
  AddCeiling(room, world_);
  for (const RoomPicture& picture : room.pictures) {
    MeshDraw d =
        Flat(MeshKind::Plane,
             PoseMatrix(picture.pose) * glm::scale(glm::mat4(1.0f), {picture.width, 1.0f, picture.height}),
             glm::vec3(1.0f));
    auto image = Image(picture.image);
    // The pattern also stands in for an image that was named but could not be loaded.
    d.material.texture = image ? image : PrintedPattern();
    world_.push_back(std::move(d));
  }
}

const std::vector<MeshDraw>& RoomCameraImage::WorldMeshes() {
  if (!built_) Build();
  return world_;
}

void RoomCameraImage::CurrentImage(engine::CameraImage& out) {
  const SimCamera& camera = simulation_.Camera();
  // The inverse of the camera's pose: move by the negated position first, then turn back. The
  // conjugate is the inverse only for a unit quaternion.
  const glm::mat4 worldToCamera = glm::mat4_cast(glm::conjugate(camera.pose.rotation)) *
                                  glm::translate(glm::mat4(1.0f), -camera.pose.position);
  const glm::mat4 eye = engine::RenderSpaceView(worldToCamera);
  out.verticalFovDegrees = camera.verticalFovDegrees;
  for (const MeshDraw& d : WorldMeshes()) {
    // Works on a copy because world_ is reused for the next image. Meshes are appended, so
    // whatever the caller already has in out stays.
    MeshDraw placed = d;
    placed.model = eye * engine::RenderSpaceModel(d.model);
    out.meshes.push_back(std::move(placed));
  }
}

}  // namespace sim
