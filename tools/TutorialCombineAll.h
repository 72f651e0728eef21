// Merges the meshes of a set of trees into one mesh with a leaf and a wood sub-mesh, hands it to
// one target object and hides the source trees, so a whole grove draws as one object with two
// materials. The merge runs once, before the component's first frame.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace pelmora {

/// Merges the meshes of a set of trees into one object with a leaf and a wood sub-mesh before its first
/// frame, so a grove draws as one object.
class TutorialCombineAll final : public engine::Component {
 public:
  /// The source trees, combined in this order.
  std::vector<engine::Ref<engine::SceneObject>> treesArray;
  /// Carries the MeshFilter that receives the result and a renderer with the leaf material
  /// first and the wood material second.
  engine::Ref<engine::SceneObject> combinedObj;

  /// Sub-mesh 0 of the result holds every filter whose material is named "Leaf", sub-mesh 1
  /// every "Wood" one (a " (Instance)" suffix is ignored); other filters are left out. The
  /// trees are deactivated. A missing tree, target filter, renderer or material is an error
  /// naming the object; nothing is changed then.
  void CombineTrees();

  void onStart() override;
};

}  // namespace pelmora
