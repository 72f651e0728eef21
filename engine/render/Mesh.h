// Triangle mesh on the CPU: vertex attributes, sub-meshes of indices, bounds.
// Sub-meshes share the vertex arrays; each is drawn with its own material. Winding follows the
// engine's left-handed world: a triangle is front-facing when its corners run clockwise on screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/GpuResource.h"

namespace pelmora {

namespace engine {

/// An asset (engine::Object): scene components refer to it through Ref<Mesh>. A copy is a new
/// mesh with the same name and data.
class Mesh : public Object {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) { setName(std::move(name)); }
  Mesh(const Mesh& other);

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Color>& colors() const { return colors_; }

  /// Replaces the positions. The other attributes must then be empty or of the same length
  /// when the mesh is drawn or combined; setting them checks that.
  void setVertices(std::vector<Vector3> vertices);
  /// Throws ArgumentError when the count is neither 0 nor vertexCount().
  void setNormals(std::vector<Vector3> normals);
  void setUV(std::vector<Vector2> uv);
  void setColors(std::vector<Color> colors);

  /// Replaces positions, uvs and colours (uvs and colours empty or of the positions' length) by
  /// copying into this mesh's storage, which is kept: no allocation once it is large enough.
  /// The normals are dropped. Throws ArgumentError when a length does not match.
  void setVertexData(std::span<const Vector3> positions, std::span<const Vector2> uv,
                     std::span<const Color> colors);

  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  /// Grows with empty sub-meshes or drops the last ones.
  void setSubMeshCount(int count);
  /// Indices of one sub-mesh, three per triangle. Throws ArgumentOutOfRangeError for a bad index.
  const std::vector<std::uint32_t>& getTriangles(int subMesh) const;
  /// Sets one sub-mesh's triangles (growing the sub-mesh count when needed). Throws
  /// ArgumentError when the count is not a multiple of 3 or an index is not below vertexCount().
  void setTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
  /// The same, copying into the sub-mesh's kept storage.
  void setTrianglesFrom(std::span<const std::uint32_t> indices, int subMesh = 0);
  /// All sub-meshes' indices, in sub-mesh order.
  std::vector<std::uint32_t> triangles() const;
  /// Total index count over all sub-meshes.
  std::size_t indexCount() const;

  /// Empties every attribute and sub-mesh; keeps the name.
  void clear();
  /// Smooth normals: the area-weighted face normals around each vertex.
  void recalculateNormals();
  void recalculateBounds();
  /// Bounds of the positions in the mesh's own space, as of the last recalculateBounds() or
  /// setVertices().
  const Bounds& bounds() const { return bounds_; }

  /// Changes whenever the data changes; the renderer re-uploads when it differs from its copy.
  std::uint64_t version() const { return version_; }
  GpuSlot& gpuSlot() const { return gpu_; }

 private:
  void touch();
  void checkTriangles(std::span<const std::uint32_t> indices, int subMesh) const;
  void checkLength(std::size_t n, const char* what) const;

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color> colors_;
  std::vector<std::vector<std::uint32_t>> subMeshes_;
  Bounds bounds_;
  std::uint64_t version_ = nextVersion();
  mutable GpuSlot gpu_;

  static std::uint64_t nextVersion();
};

}  // namespace engine

}  // namespace pelmora
