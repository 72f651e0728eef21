// Generated shapes: sizes, counts, and normals that agree with the front-face winding.
#include "engine/render/Primitives.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

// Checks the generated shapes and the Mesh class beneath them without a window or GL context. One
// test walks the table from shapes() and holds each mesh to the same rules on attribute sizes,
// winding and bounds. The others pin exact counts, the lookup of types by name, and what Mesh
// refuses.
struct Shape {
  const char* name;
  Mesh mesh;
  Vector3 size;
  bool closed;  // every normal points away from the centre
};

std::vector<Shape> shapes() {
  return {
      {"box", createBox(), {1, 1, 1}, true},         {"sphere", createSphere(), {1, 1, 1}, true},
      {"capsule", createCapsule(), {1, 2, 1}, true}, {"cylinder", createCylinder(), {1, 2, 1}, true},
      {"plane", createPlane(), {10, 0, 10}, false},  {"quad", createQuad(), {1, 1, 0}, false},
  };
}

TEST(Primitives, NormalsAreUnitOutwardAndAgreeWithTheWinding) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    const Mesh& m = s.mesh;
    ASSERT_EQ(m.subMeshCount(), 1);
    ASSERT_EQ(m.normals().size(), m.vertices().size());
    ASSERT_EQ(m.uv().size(), m.vertices().size());
    const auto& tris = m.getTriangles(0);
    ASSERT_GT(tris.size(), 0u);
    ASSERT_EQ(tris.size() % 3, 0u);
    for (const Vector3& n : m.normals()) EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
    int disagreeing = 0, inward = 0;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
      ASSERT_LT(tris[t], static_cast<std::uint32_t>(m.vertexCount()));
      Vector3 a = m.vertices()[tris[t]], b = m.vertices()[tris[t + 1]], c = m.vertices()[tris[t + 2]];
      // With this edge order the cross product points out of the front side, so one sign test
      // compares winding and normals. A zero length would mean a degenerate triangle.
      Vector3 face = Vector3::cross(b - a, c - a);
      EXPECT_GT(face.magnitude(), 0.0f);
      for (int k = 0; k < 3; ++k) {
        if (Vector3::dot(face, m.normals()[tris[t + static_cast<std::size_t>(k)]]) <= 0) ++disagreeing;
      }
      // The centroid serves as the outward direction, which works because the closed shapes
      // surround the origin.
      if (s.closed && Vector3::dot(face, (a + b + c) / 3.0f) <= 0) ++inward;
    }
    EXPECT_EQ(disagreeing, 0);
    EXPECT_EQ(inward, 0);
    Vector3 size = m.bounds().size();
    EXPECT_NEAR(size.x, s.size.x, 1e-4f);
    EXPECT_NEAR(size.y, s.size.y, 1e-4f);
    EXPECT_NEAR(size.z, s.size.z, 1e-4f);
  }
}

TEST(Primitives, FlatShapesHaveTheExpectedCounts) {
  Mesh box = createBox();
  EXPECT_EQ(box.vertexCount(), 24);
  // Six faces of two triangles give 36 indices. Faces share no corners, since each needs its own
  // normal, hence 24 vertices instead of 8.
  EXPECT_EQ(box.indexCount(), 36u);
  Mesh plane = createPlane();
  // A 10 by 10 grid has 11 * 11 = 121 vertices and 10 * 10 * 2 * 3 = 600 indices.
  EXPECT_EQ(plane.vertexCount(), 121);
  EXPECT_EQ(plane.indexCount(), 600u);
  EXPECT_EQ(plane.normals()[0], (Vector3{0, 1, 0}));
  Mesh quad = createQuad();
  EXPECT_EQ(quad.vertexCount(), 4);
  EXPECT_EQ(quad.indexCount(), 6u);
  EXPECT_EQ(quad.normals()[0], (Vector3{0, 0, -1}));
  Mesh cyl = createCylinder(0.5f, 2, 8);
  EXPECT_EQ(cyl.indexCount(), (8u * 2 + 8 + 8) * 3);  // side quads, two caps
}

TEST(Primitives, NamesSelectTypes) {
  EXPECT_EQ(primitiveTypeFromName("Capsule"), PrimitiveType::Capsule);
  EXPECT_EQ(createPrimitive(PrimitiveType::Cube).name(), "Cube");
  EXPECT_THROW(primitiveTypeFromName("cube"), ArgumentError);
}

TEST(Mesh, AttributeAndIndexErrorsNameTheMesh) {
  Mesh m("Tri");
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  EXPECT_THROW(m.setNormals(std::vector<Vector3>(2)), ArgumentError);
  EXPECT_THROW(m.setTriangles({0, 1}), ArgumentError);
  try {
    // Index 3 is one past the last of three vertices.
    m.setTriangles({0, 1, 3});
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("'Tri'"), std::string::npos);
  }
  // The rejected calls above must not have left a sub-mesh behind.
  EXPECT_THROW((void)m.getTriangles(0), ArgumentOutOfRangeError);
  // Filling sub-mesh 1 first creates an empty sub-mesh 0 before it.
  m.setTriangles({0, 1, 2}, 1);
  EXPECT_EQ(m.subMeshCount(), 2);
  EXPECT_TRUE(m.getTriangles(0).empty());
  m.recalculateNormals();
  // cross((0,1,0), (1,0,0)) is (0,0,-1), so this order faces -z, like the quad.
  EXPECT_EQ(m.normals()[0], (Vector3{0, 0, -1}));
}

}  // namespace
}  // namespace pelmora::engine
