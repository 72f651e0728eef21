// Tree combining: every input is checked and merged before anything in the scene changes.
#include "tools/TutorialCombineAll.h"

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/CombineMeshes.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace pelmora {

using namespace engine;

namespace {

// Bakes the leaf and wood meshes of a set of trees into one mesh on a target object, then hides
// the trees. Mesh filters are sorted by material name into two lists, each list is merged in world
// space, and the two results become the sub-meshes of the final mesh. The input checks throw while
// the lists are being gathered, before the target or a tree is touched.
std::string withoutInstanceSuffix(std::string name) {
  constexpr std::string_view kSuffix = " (Instance)";
  // The search resumes where the suffix was cut, so "Leaf (Instance) (Instance)" becomes "Leaf".
  for (std::size_t at = name.find(kSuffix); at != std::string::npos; at = name.find(kSuffix, at))
    name.erase(at, kSuffix.size());
  return name;
}

}  // namespace

void TutorialCombineAll::CombineTrees() {
  if (!combinedObj) throw MissingReferenceError("combinedObj is missing.");
  MeshFilter* target = combinedObj->getComponent<MeshFilter>();
  if (!target) throw MissingReferenceError("combinedObj '" + combinedObj->name() + "' has no MeshFilter.");

  std::vector<CombineInstance> wood, leaf;
  for (std::size_t i = 0; i < treesArray.size(); ++i) {
    SceneObject* tree = treesArray[i].get();
    if (!tree) throw MissingReferenceError("treesArray[" + std::to_string(i) + "] is missing.");
    for (MeshFilter* filter : tree->getComponentsInChildren<MeshFilter>(true)) {
      auto* renderer = filter->sceneObject().getComponent<MeshRenderer>();
      const Material* material = renderer ? renderer->sharedMaterial() : nullptr;
      // This check comes before the name is looked at, so even a filter that would be left out
      // needs a material. The mesh check below applies to leaf and wood filters alone.
      if (!material)
        throw MissingReferenceError("'" + filter->objectName() +
                                    "' has a MeshFilter but no MeshRenderer with a material.");
      const std::string name = withoutInstanceSuffix(material->name());
      std::vector<CombineInstance>* list = name == "Leaf" ? &leaf : name == "Wood" ? &wood : nullptr;
      if (!list) continue;
      if (!filter->sharedMesh()) throw MissingReferenceError("'" + filter->objectName() + "' has no mesh.");
      list->push_back({filter->sharedMesh(), 0, filter->transform().localToWorldMatrix()});
    }
  }

  Mesh woodMesh, leafMesh;
  combineMeshes(woodMesh, wood, true);
  combineMeshes(leafMesh, leaf, true);
  // The parts are in world space and the target draws through its own transform, so they are
  // brought into the target's local space: the result lines up with the trees wherever the
  // target stands.
  const Matrix4x4 toTarget = combinedObj->transform().worldToLocalMatrix();
  // Leaf comes first to become sub-mesh 0, matching the target's material order. The parts point
  // at the two local meshes, which must live until the merge below is done.
  const CombineInstance parts[] = {{&leafMesh, 0, toTarget}, {&woodMesh, 0, toTarget}};
  auto combined = std::make_unique<Mesh>("Combined Trees");
  // Passing false keeps the two parts as separate sub-meshes, where the merges above fold each
  // list into one.
  combineMeshes(*combined, parts, false);

  target->setMesh(std::move(combined));
  for (auto& tree : treesArray)
    if (tree) tree->setActive(false);
}

void TutorialCombineAll::onStart() { CombineTrees(); }

PELMORA_COMPONENT(TutorialCombineAll, "TutorialCombineAll") {
  t.field("treesArray", &TutorialCombineAll::treesArray);
  t.field("combinedObj", &TutorialCombineAll::combinedObj);
}

}  // namespace pelmora
