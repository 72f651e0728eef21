// Merging several meshes into one, each placed by its own matrix: lets many static objects be
// drawn as one mesh with one draw call per material.
#pragma once

#include <span>

#include "engine/math/Matrix4x4.h"
#include "engine/render/Mesh.h"

namespace pelmora {

namespace engine {

/// One input of combineMeshes: which mesh, which of its sub-meshes, and where it goes.
struct CombineInstance {
  const Mesh* mesh = nullptr;
  int subMeshIndex = 0;
  Matrix4x4 transform = Matrix4x4::identity();
};

/// Replaces `target`'s data with the entries' geometry, in entry order. Each entry adds its
/// mesh's vertices (positions transformed by its matrix, normals by the matrix's inverse
/// transpose) and the triangles of its chosen sub-mesh. With `mergeSubMeshes` all triangles go
/// into sub-mesh 0; otherwise entry i becomes sub-mesh i. An attribute present in any input is
/// present in the result (missing ones default to zero normals and uvs, white colours).
/// A mirroring matrix (negative determinant) reverses the triangles so they stay front-facing.
/// Throws ArgumentError for an entry without a mesh and ArgumentOutOfRangeError for a sub-mesh
/// index the mesh does not have; `target` is left unchanged then.
void combineMeshes(Mesh& target, std::span<const CombineInstance> entries, bool mergeSubMeshes = true,
                   bool useMatrices = true);

}  // namespace engine

}  // namespace pelmora
