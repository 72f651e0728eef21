// Holds the mesh its scene object draws (with the object's MeshRenderer). In scene files the
// mesh is a built-in shape ("mesh": "Cube") or a mesh asset ("mesh": {"asset": "Meshes/Rock"}).
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"

namespace pelmora {

namespace engine {

class MeshFilter final : public Component {
 public:
  MeshFilter() = default;
  /// A copy shares the mesh; a mesh the original owns is copied, so the copy owns its own.
  MeshFilter(const MeshFilter& other);

  /// The mesh drawn; null when none is set or it was destroyed.
  Mesh* sharedMesh() const { return mesh_.get(); }
  void setSharedMesh(Ref<Mesh> mesh);
  /// Takes ownership of a mesh made at run time (for example a combined one) and draws it.
  void setMesh(std::unique_ptr<Mesh> mesh);
  /// This filter's own mesh: the first call copies the shared mesh (so edits touch only this
  /// object) and draws the copy from then on. Throws MissingReferenceError without a mesh.
  Mesh& mesh();

 private:
  Ref<Mesh> mesh_;
  std::unique_ptr<Mesh> owned_;
};

}  // namespace engine

}  // namespace pelmora
