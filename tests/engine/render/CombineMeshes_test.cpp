// Combining meshes: entry order, merged and separate sub-meshes, matrices, and bad entries.
#include "engine/render/CombineMeshes.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/render/Primitives.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

// Both triangles use vertices 1 and 2, so a test can tell whether combining copies the whole
// vertex list or only what one sub-mesh needs.
Mesh twoPartMesh() {
  // Sub-mesh 0: one triangle; sub-mesh 1: another one on the same vertices.
  Mesh m("TwoParts");
  m.setVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
  m.setTriangles({0, 1, 2}, 0);
  m.setTriangles({1, 3, 2}, 1);
  return m;
}

TEST(CombineMeshes, MergedEntriesFollowListOrderInOneSubMesh) {
  Mesh quad = createQuad();
  Mesh box = createBox();
  std::vector<CombineInstance> entries = {
      {&quad, 0, Matrix4x4::translate({10, 0, 0})},
      {&box, 0, Matrix4x4::translate({0, 5, 0})},
  };
  Mesh out;
  combineMeshes(out, entries, true);
  ASSERT_EQ(out.subMeshCount(), 1);
  // The quad brings 4 vertices and 6 indices, the box 24 vertices and 36 indices.
  EXPECT_EQ(out.vertexCount(), 4 + 24);
  EXPECT_EQ(out.getTriangles(0).size(), 6u + 36u);
  EXPECT_EQ(out.vertices()[0], quad.vertices()[0] + Vector3(10, 0, 0));
  EXPECT_EQ(out.vertices()[4], box.vertices()[0] + Vector3(0, 5, 0));
  // The box's triangles point at its own vertices, after the quad's four.
  EXPECT_EQ(out.getTriangles(0)[6], box.getTriangles(0)[0] + 4);
}

TEST(CombineMeshes, UnmergedEntriesBecomeOneSubMeshEach) {
  Mesh a = twoPartMesh();
  // Sub-mesh 1 is listed before sub-mesh 0, so the output numbering has to come from the list and
  // not from the source mesh.
  std::vector<CombineInstance> entries = {{&a, 1, Matrix4x4::identity()}, {&a, 0, Matrix4x4::identity()}};
  Mesh out;
  combineMeshes(out, entries, false);
  ASSERT_EQ(out.subMeshCount(), 2);
  EXPECT_EQ(out.getTriangles(0), (std::vector<std::uint32_t>{1, 3, 2}));
  // Each entry brings its own copy of all four source vertices, even when the mesh is the same and
  // one of them is unused. The second entry's 0, 1, 2 therefore become 4, 5, 6.
  EXPECT_EQ(out.getTriangles(1), (std::vector<std::uint32_t>{4, 5, 6}));
}

TEST(CombineMeshes, TransformsTwiceAddUp) {
  // Geometry combined with a matrix and combined again with it moves twice as far.
  Mesh quad = createQuad();
  Matrix4x4 m = Matrix4x4::translate({10, 0, 0});
  std::vector<CombineInstance> first = {{&quad, 0, m}};
  Mesh stage1, stage2;
  combineMeshes(stage1, first);
  std::vector<CombineInstance> second = {{&stage1, 0, m}};
  combineMeshes(stage2, second, false);
  EXPECT_NEAR(stage2.bounds().center.x, 20.0f, 1e-5f);
}

TEST(CombineMeshes, NormalsRotateAndMirroringKeepsTrianglesFrontFacing) {
  Mesh quad = createQuad();
  std::vector<CombineInstance> turned = {{&quad, 0, Matrix4x4::rotate(Quaternion::euler(0, 90, 0))}};
  Mesh out;
  combineMeshes(out, turned);
  EXPECT_NEAR(out.normals()[0].x, -1.0f, 1e-5f);  // -z turned by 90 degrees about y

  // Flipping z leaves the quad's x and y as they were but turns its normal from -z to +z. The
  // triangles agree with that normal only if their index order is reversed.
  std::vector<CombineInstance> mirrored = {{&quad, 0, Matrix4x4::scale({1, 1, -1})}};
  // The output mesh is used again. Its old contents are replaced, so index 0 below is the mirrored
  // quad and not the turned one.
  combineMeshes(out, mirrored);
  const auto& t = out.getTriangles(0);
  Vector3 a = out.vertices()[t[0]], b = out.vertices()[t[1]], c = out.vertices()[t[2]];
  // The cross product gives the side the winding faces; a positive dot product means the stored
  // normal points to the same side.
  EXPECT_GT(Vector3::dot(Vector3::cross(b - a, c - a), out.normals()[t[0]]), 0.0f);
  EXPECT_NEAR(out.normals()[0].z, 1.0f, 1e-5f);
}

TEST(CombineMeshes, MissingAttributesAreFilledWhenAnotherEntryHasThem) {
  Mesh bare = twoPartMesh();
  Mesh coloured = createQuad();
  coloured.setColors(std::vector<Color>(4, Color::red()));
  std::vector<CombineInstance> entries = {{&bare, 0, Matrix4x4::identity()},
                                          {&coloured, 0, Matrix4x4::identity()}};
  Mesh out;
  combineMeshes(out, entries);
  ASSERT_EQ(out.colors().size(), 8u);
  // Vertices 0 to 3 come from the entry without colours and are filled with white; the quad's own
  // red starts at 4. Each attribute list must cover all 8 vertices.
  EXPECT_EQ(out.colors()[0], Color::white());
  EXPECT_EQ(out.colors()[4], Color::red());
  EXPECT_EQ(out.normals().size(), 8u);
  EXPECT_EQ(out.uv().size(), 8u);
}

TEST(CombineMeshes, BadEntriesAreErrorsAndLeaveTheTargetAlone) {
  Mesh quad = createQuad();
  Mesh out = createBox();
  // The valid entry comes first, so the target would show a change if entries were written before
  // the whole list was checked.
  std::vector<CombineInstance> noMesh = {{&quad, 0, Matrix4x4::identity()},
                                         {nullptr, 0, Matrix4x4::identity()}};
  EXPECT_THROW(combineMeshes(out, noMesh), ArgumentError);
  // A quad has only sub-mesh 0, so 1 is just past the end.
  std::vector<CombineInstance> badSub = {{&quad, 1, Matrix4x4::identity()}};
  EXPECT_THROW(combineMeshes(out, badSub), ArgumentOutOfRangeError);
  EXPECT_EQ(out.vertexCount(), 24);
}

}  // namespace
}  // namespace pelmora::engine
