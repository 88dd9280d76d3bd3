#include "platform/render/mesh_builder.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 32;  // around the y axis
constexpr int kRings = 16;     // pole to pole of a sphere

void AddQuad(MeshData& m, glm::vec3 origin, glm::vec3 right, glm::vec3 up, glm::vec3 normal) {
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({origin, normal, {0, 0}});
  m.vertices.push_back({origin + right, normal, {1, 0}});
  m.vertices.push_back({origin + right + up, normal, {1, 1}});
  m.vertices.push_back({origin + up, normal, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A grid of (rows + 1) x (kSegments + 1) vertices; the seam column is duplicated for the UVs.
void AddGridIndices(MeshData& m, std::uint32_t base, int rows) {
  const std::uint32_t stride = kSegments + 1;
  for (int r = 0; r < rows; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      std::uint32_t a = base + r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // Row r + 1 is higher up; counter-clockwise from outside.
      m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
    }
  }
}

glm::vec3 Around(float angle) {
  return {std::sin(angle), 0.0f, std::cos(angle)};
}

MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  AddQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // front (+z)
  AddQuad(m, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // back
  AddQuad(m, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});    // right
  AddQuad(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});  // left
  AddQuad(m, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});    // top
  AddQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});  // bottom
  return m;
}

// A surface of revolution: profile(t) gives (radius, y, normal in the xy half-plane) for t in 0..1
// from the bottom to the top.
template <class Profile>
void AddRevolution(MeshData& m, int rows, Profile profile) {
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  for (int r = 0; r <= rows; ++r) {
    float t = static_cast<float>(r) / rows;
    auto [radius, y, n2] = profile(t);
    for (int s = 0; s <= kSegments; ++s) {
      float u = static_cast<float>(s) / kSegments;
      glm::vec3 dir = Around(u * 2 * kPi);
      glm::vec3 normal = glm::normalize(glm::vec3(dir.x * n2.x, n2.y, dir.z * n2.x));
      m.vertices.push_back({{dir.x * radius, y, dir.z * radius}, normal, {u, t}});
    }
  }
  AddGridIndices(m, base, rows);
}

void AddCap(MeshData& m, float y, float radius, bool top) {
  auto centre = static_cast<std::uint32_t>(m.vertices.size());
  glm::vec3 normal{0, top ? 1.0f : -1.0f, 0};
  m.vertices.push_back({{0, y, 0}, normal, {0.5f, 0.5f}});
  for (int s = 0; s <= kSegments; ++s) {
    glm::vec3 dir = Around(static_cast<float>(s) / kSegments * 2 * kPi);
    m.vertices.push_back(
        {dir * radius + glm::vec3(0, y, 0), normal, {0.5f + dir.x * 0.5f, 0.5f - dir.z * 0.5f}});
  }
  for (std::uint32_t s = 0; s < kSegments; ++s) {
    std::uint32_t a = centre + 1 + s, b = a + 1;
    if (top) {
      m.indices.insert(m.indices.end(), {centre, a, b});
    } else {
      m.indices.insert(m.indices.end(), {centre, b, a});
    }
  }
}

struct Ring {
  float radius;
  float y;
  glm::vec2 normal;  // (outward, up)
};

MeshData Sphere() {
  MeshData m;
  AddRevolution(m, kRings, [](float t) {
    float a = (t - 0.5f) * kPi;  // latitude
    glm::vec2 n{std::cos(a), std::sin(a)};
    return Ring{0.5f * n.x, 0.5f * n.y, n};
  });
  return m;
}

MeshData Capsule() {
  MeshData m;
  const float radius = 0.25f, half = 0.5f - radius;
  const int hemi = kRings / 2;
  // One profile through both hemispheres and the side: the rows at the equators repeat with the
  // same normal, so the surface stays smooth and the UVs run 0..1 over the whole height.
  const int rows = 2 * hemi + 1;
  AddRevolution(m, rows, [&](float t) {
    int r = static_cast<int>(std::lround(t * rows));
    float a;
    float y0;
    if (r <= hemi) {
      a = (static_cast<float>(r) / hemi - 1.0f) * kPi / 2;  // -pi/2 .. 0
      y0 = -half;
    } else {
      a = (static_cast<float>(r - hemi - 1) / hemi) * kPi / 2;  // 0 .. pi/2
      y0 = half;
    }
    glm::vec2 n{std::cos(a), std::sin(a)};
    return Ring{radius * n.x, y0 + radius * n.y, n};
  });
  for (auto& v : m.vertices) v.uv.y = v.position.y + 0.5f;
  return m;
}

MeshData Cylinder() {
  MeshData m;
  AddRevolution(m, 1, [](float t) { return Ring{0.5f, t - 0.5f, {1.0f, 0.0f}}; });
  AddCap(m, 0.5f, 0.5f, true);
  AddCap(m, -0.5f, 0.5f, false);
  return m;
}

MeshData Plane() {
  MeshData m;
  AddQuad(m, {-0.5f, 0, 0.5f}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
  return m;
}

MeshData Quad() {
  MeshData m;
  AddQuad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  return m;
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return Box();
    case MeshKind::Sphere:
      return Sphere();
    case MeshKind::Capsule:
      return Capsule();
    case MeshKind::Cylinder:
      return Cylinder();
    case MeshKind::Plane:
      return Plane();
    case MeshKind::Quad:
      return Quad();
  }
  return Box();
}

}  // namespace engine
