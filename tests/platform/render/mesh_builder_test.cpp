/*
 * Builds each primitive mesh and checks its geometry by numbers alone, without a renderer. One
 * pass over the vertices gives the bounding box and checks normals and texture coordinates; a
 * second over the triangles compares their winding with the normals and adds up the enclosed
 * volume. A separate test compares the sphere's volume with the exact one.
 */
#include "platform/render/mesh_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct MeshCase {
  MeshKind kind;
  const char* name;
  // A flat mesh has 0 on one axis: y for the plane, z for the quad.
  glm::vec3 extent;  // the bounding box's size
  bool closed;
};

class Meshes : public ::testing::TestWithParam<MeshCase> {};

TEST_P(Meshes, AreUnitSizedCentredAndFaceOutwards) {
  const MeshData m = BuildMesh(GetParam().kind);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  // The bounds start inside out, so the first vertex replaces both.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1) << v.uv.x << ", " << v.uv.y;
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(hi[axis] - lo[axis], GetParam().extent[axis], 1e-3f) << "axis " << axis;
    // Opposite bounds cancel only when the mesh is centred on the origin, as -0.5 and 0.5 do.
    EXPECT_NEAR(hi[axis] + lo[axis], 0.0f, 1e-3f) << "axis " << axis;
  }
  double signedVolume = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    ASSERT_LT(m.indices[i + 2], m.vertices.size());
    const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                     &c = m.vertices[m.indices[i + 2]];
    const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    // A triangle without area has no facing to compare, and leaving it out costs the volume
    // practically nothing.
    if (glm::length(face) < 1e-7f) continue;  // the poles' degenerate triangles
    // Counter-clockwise seen from where the normals point.
    EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
    // Adds the signed volume of the tetrahedron between the triangle and the origin. For the unit
    // box each side gives 1 x 0.5 / 3 = 1/6, and six sides make 1; inward winding would make the
    // sum negative.
    signedVolume += glm::dot(a.position, glm::cross(b.position, c.position)) / 6.0;
  }
  if (GetParam().closed) {
    // Flat meshes lie in a plane through the origin and enclose nothing, so their sum is no
    // evidence of winding.
    EXPECT_GT(signedVolume, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Meshes,
                         ::testing::Values(MeshCase{MeshKind::Box, "Box", {1, 1, 1}, true},
                                           MeshCase{MeshKind::Sphere, "Sphere", {1, 1, 1}, true},
                                           MeshCase{MeshKind::Capsule, "Capsule", {0.5f, 1, 0.5f}, true},
                                           MeshCase{MeshKind::Cylinder, "Cylinder", {1, 1, 1}, true},
                                           MeshCase{MeshKind::Plane, "Plane", {1, 0, 1}, false},
                                           MeshCase{MeshKind::Quad, "Quad", {1, 1, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshesVolume, ClosedMeshesEncloseTheirShape) {
  // A sphere of diameter 1 holds pi/6; the tessellation a little less.
  const MeshData m = BuildMesh(MeshKind::Sphere);
  double volume = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const glm::vec3 &a = m.vertices[m.indices[i]].position, &b = m.vertices[m.indices[i + 1]].position,
                    &c = m.vertices[m.indices[i + 2]].position;
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  // pi/6 is about 0.524, so a volume from roughly 0.504 to 0.544 passes.
  EXPECT_NEAR(volume, 3.14159265 / 6, 0.02);
}

}  // namespace
}  // namespace engine
