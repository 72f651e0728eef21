// Tree combining: leaf and wood parts gathered by material name in tree and depth-first order,
// geometry that lines up with the hidden trees, and set-up errors that leave the scene alone.
#include "tools/TutorialCombineAll.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace pelmora;

namespace {

using namespace engine;

/// A fan of `corners` vertices (corners - 2 triangles), so each kind of part has its own size.
Mesh fan(const char* name, int corners) {
  // Vertex i lies at (i, i * i / 2, 1), on a curve, so no three are in line and each triangle has
  // an area. Vertex 3, for example, is (3, 4.5, 1).
  Mesh m(name);
  std::vector<Vector3> v;
  std::vector<std::uint32_t> tris;
  for (int i = 0; i < corners; ++i) v.push_back({static_cast<float>(i), static_cast<float>(i * i) * 0.5f, 1});
  // Triangles share vertex 0: four corners give (0, 1, 2) and (0, 2, 3). With three or more
  // corners each vertex is used, which the index range checks below rely on.
  for (int i = 1; i + 1 < corners; ++i)
    tris.insert(tris.end(), {0u, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1)});
  m.setVertices(v);
  m.setTriangles(tris);
  return m;
}

bool near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; }

// Members are destroyed in reverse order, so the world goes first and the meshes and materials
// handed to its components outlive it. Keep the world declared after them.
class CombineTrees : public ::testing::Test {
 protected:
  Mesh leafMesh = fan("LeafMesh", 3), woodMesh = fan("WoodMesh", 4), otherMesh = fan("Other", 5);
  Material leaf{ShaderKind::LitColor, "Leaf"}, wood{ShaderKind::LitColor, "Wood"};
  // Near misses for the name match: "leaf" differs from "Leaf" only in case, and "Bark" is neither
  // kind. Parts with these materials must stay out of the combined mesh.
  Material lowerLeaf{ShaderKind::LitColor, "leaf"}, bark{ShaderKind::LitColor, "Bark"};
  LogCapture log;
  World world;

  SceneObject& part(const char* name, Transform& parent, Mesh& mesh, Material& material, Vector3 at) {
    SceneObject& o = world.createObject(name, &parent);
    o.transform().setLocalPosition(at);
    o.addComponent<MeshFilter>().setSharedMesh(mesh);
    o.addComponent<MeshRenderer>().setSharedMaterial(material);
    return o;
  }
  SceneObject& tree(const char* name, Vector3 at, Vector3 euler, float scale) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(at);
    o.transform().setEulerAngles(euler);
    o.transform().setLocalScale(Vector3::one() * scale);
    return o;
  }
  // The fields are filled after the component is added, which is early enough because onStart
  // reads them only in the first world step.
  TutorialCombineAll& combiner(const std::vector<SceneObject*>& trees, SceneObject& target) {
    auto& c = world.createObject("Combiner").addComponent<TutorialCombineAll>();
    for (SceneObject* t : trees) c.treesArray.emplace_back(t);
    c.combinedObj = target;
    return c;
  }
  // The filter starts without a mesh, and the materials are listed in submesh order: leaf for 0,
  // wood for 1.
  SceneObject& target() {
    SceneObject& o = world.createObject("Grove");
    o.addComponent<MeshFilter>();
    o.addComponent<MeshRenderer>().setSharedMaterials({leaf, wood});
    return o;
  }
  /// World positions of every vertex of the filters, in the given order.
  static std::vector<Vector3> worldVertices(const std::vector<SceneObject*>& parts) {
    std::vector<Vector3> out;
    for (SceneObject* p : parts)
      for (Vector3 v : p->getComponent<MeshFilter>()->sharedMesh()->vertices())
        out.push_back(p->transform().transformPoint(v));
    return out;
  }
  // The set is sorted, so its first and last elements are the lowest and highest vertex index the
  // submesh uses.
  static std::set<std::uint32_t> used(const Mesh& m, int sub) {
    auto& t = m.getTriangles(sub);
    return {t.begin(), t.end()};
  }
};

TEST_F(CombineTrees, LeavesThenWoodInTreeAndDepthFirstOrderAtTheTreesWorldPlaces) {
  SceneObject& oak = tree("Oak", {0, 0, 5}, {0, 90, 0}, 2);
  // The trunk is created before the crown, so leaves can come first in the result only if parts
  // are grouped by material and not taken in plain child order.
  SceneObject& oakTrunk = part("Trunk", oak.transform(), woodMesh, wood, {0, 0, 0});
  SceneObject& oakCrown = part("Crown", oak.transform(), leafMesh, leaf, {0, 3, 0});
  SceneObject& inner = part("Inner", oakCrown.transform(), leafMesh, leaf, {1, 0, 0});
  inner.getComponent<MeshRenderer>()->material();  // its own copy: "Leaf (Instance)"
  inner.setActive(false);                          // inactive parts count too
  part("Moss", oak.transform(), otherMesh, lowerLeaf, {0, 1, 0});
  part("Bark", oak.transform(), otherMesh, bark, {0, 2, 0});
  SceneObject& pine = tree("Pine", {4, 0, 0}, {10, 0, 30}, 1);
  SceneObject& pineCrown = part("Crown", pine.transform(), leafMesh, leaf, {0, 2, 0});
  SceneObject& pineTrunk = part("Trunk", pine.transform(), woodMesh, wood, {0, 0, 0});
  // Rock holds no leaf or wood part, so it adds no geometry, yet it must be hidden like the
  // others.
  SceneObject& rock = tree("Rock", {-3, 0, 0}, {0, 0, 0}, 1);
  part("Stone", rock.transform(), otherMesh, bark, {0, 0, 0});
  ASSERT_EQ(inner.getComponent<MeshRenderer>()->sharedMaterial()->name(), "Leaf (Instance)");

  const std::vector<SceneObject*> leaves{&oakCrown, &inner, &pineCrown}, woods{&oakTrunk, &pineTrunk};
  // Positions are taken before the step, while the trees stand as built. Three leaf parts of 3
  // vertices make leafCount 9, and two wood parts of 4 bring the total to 17.
  std::vector<Vector3> expected = worldVertices(leaves);
  const std::size_t leafCount = expected.size();
  for (Vector3 v : worldVertices(woods)) expected.push_back(v);

  SceneObject& grove = target();
  combiner({&oak, &pine, &rock}, grove);
  world.step(0.1);

  const Mesh* m = grove.getComponent<MeshFilter>()->sharedMesh();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->vertices().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(near(grove.transform().transformPoint(m->vertices()[i]), expected[i])) << "vertex " << i;
  ASSERT_EQ(m->subMeshCount(), 2);
  EXPECT_EQ(m->getTriangles(0).size(), 3u * 3);  // three one-triangle leaf parts
  EXPECT_EQ(m->getTriangles(1).size(), 2u * 6);  // two two-triangle wood parts
  // Leaf triangles must span vertices 0 to 8 and wood triangles 9 to 16, which shows that each
  // part's indices were shifted by the vertices placed before it.
  EXPECT_EQ(*used(*m, 0).begin(), 0u);
  EXPECT_EQ(*used(*m, 0).rbegin(), leafCount - 1);
  EXPECT_EQ(*used(*m, 1).begin(), leafCount);
  EXPECT_EQ(*used(*m, 1).rbegin(), expected.size() - 1);

  for (SceneObject* t : {&oak, &pine, &rock}) EXPECT_FALSE(t->activeSelf()) << t->name();
  EXPECT_TRUE(log.lines().empty());

  // Runs once: later changes to the trees leave the combined mesh alone.
  oak.transform().setPosition({50, 0, 0});
  world.step(0.1);
  // Both the mesh pointer and its first vertex are compared, so neither a new mesh nor a rewrite
  // of the old one would pass.
  EXPECT_EQ(grove.getComponent<MeshFilter>()->sharedMesh(), m);
  EXPECT_TRUE(near(grove.transform().transformPoint(m->vertices()[0]), expected[0]));
}

// The target's own transform is applied when its mesh is drawn, so the stored vertices must have
// it undone. With this target, a tree vertex at world (10, 0, 0) has to be stored as (0, 0, 0).
TEST_F(CombineTrees, AMovedTargetStillDrawsTheGeometryWhereTheTreesStood) {
  SceneObject& oak = tree("Oak", {0, 0, 5}, {0, 30, 0}, 1);
  SceneObject& crown = part("Crown", oak.transform(), leafMesh, leaf, {0, 3, 0});
  SceneObject& trunk = part("Trunk", oak.transform(), woodMesh, wood, {0, 0, 0});
  std::vector<Vector3> expected = worldVertices({&crown, &trunk});

  SceneObject& grove = target();
  grove.transform().setPosition({10, 0, 0});
  grove.transform().setEulerAngles({0, 45, 0});
  grove.transform().setLocalScale({2, 2, 2});
  combiner({&oak}, grove);
  world.step(0.1);

  const Mesh* m = grove.getComponent<MeshFilter>()->sharedMesh();
  ASSERT_EQ(m->vertices().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(near(grove.transform().transformPoint(m->vertices()[i]), expected[i])) << "vertex " << i;
}

// Each case breaks one thing in an otherwise valid set-up, inside its own world and log capture,
// so no state carries over from the case before.
TEST_F(CombineTrees, SetUpErrorsNameTheObjectAndChangeNothing) {
  struct Case {
    const char* what;
    const char* message;
  };
  const std::string prefix = "TutorialCombineAll on 'Combiner' failed in onStart: ";
  for (Case c : {Case{"no renderer", "'Twig' has a MeshFilter but no MeshRenderer with a material."},
                 Case{"missing tree", "treesArray[1] is missing."},
                 Case{"no target filter", "combinedObj 'Grove' has no MeshFilter."}}) {
    World w;
    LogCapture capture;
    SceneObject& oak = w.createObject("Oak");
    SceneObject& twig = w.createObject("Twig", &oak.transform());
    twig.addComponent<MeshFilter>().setSharedMesh(leafMesh);
    // The label is turned into a std::string because comparing two char pointers would compare
    // addresses and not text.
    if (std::string(c.what) != "no renderer") twig.addComponent<MeshRenderer>().setSharedMaterial(leaf);
    SceneObject& grove = w.createObject("Grove");
    if (std::string(c.what) != "no target filter") grove.addComponent<MeshFilter>();
    auto& combine = w.createObject("Combiner").addComponent<TutorialCombineAll>();
    combine.treesArray = {oak};
    // The empty entry follows Oak, which is why the message names index 1.
    if (std::string(c.what) == "missing tree") combine.treesArray.emplace_back(nullptr);
    combine.combinedObj = grove;
    w.step(0.1);

    // The whole list is compared, so a second error would fail the case as well.
    EXPECT_EQ(capture.texts(LogLevel::Error), std::vector<std::string>{prefix + c.message}) << c.what;
    EXPECT_TRUE(oak.activeSelf()) << c.what;
    // The case without a target filter has no mesh to look at. In the other two the filter must
    // still be empty, so the error has to come before a mesh is assigned.
    if (auto* f = grove.getComponent<MeshFilter>()) {
      EXPECT_EQ(f->sharedMesh(), nullptr) << c.what;
    }
  }
}

}  // namespace
