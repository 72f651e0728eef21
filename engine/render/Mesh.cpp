// Mesh data and its derived values (bounds, smooth normals).
#include "engine/render/Mesh.h"

#include <atomic>
#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

// One counter serves all meshes, so no two changes anywhere get the same number. Counting starts
// at 1, which leaves 0, the initial uploadedVersion of a GpuSlot, unused. Relaxed order suffices
// because only uniqueness is needed, not ordering of other memory.
std::uint64_t Mesh::nextVersion() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

// version_ is deliberately absent from this list, so the copy does not take over the source's
// number. A new data member has to be added here by hand, or copies will lack it.
Mesh::Mesh(const Mesh& other)
    : Object(other),
      vertices_(other.vertices_),
      normals_(other.normals_),
      uv_(other.uv_),
      colors_(other.colors_),
      subMeshes_(other.subMeshes_),
      bounds_(other.bounds_) {}

void Mesh::touch() { version_ = nextVersion(); }

// Zero passes because an empty array means the mesh has no such attribute.
void Mesh::checkLength(std::size_t n, const char* what) const {
  if (n != 0 && n != vertices_.size()) {
    throw ArgumentError("Mesh '" + name() + "': " + what + " count " + std::to_string(n) +
                        " does not match vertex count " + std::to_string(vertices_.size()));
  }
}

// Normals, uvs, colours and triangles stay as they were. When building a mesh, call this first:
// the other setters validate against the vertices present at that moment.
void Mesh::setVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  recalculateBounds();
  touch();
}

void Mesh::setNormals(std::vector<Vector3> normals) {
  // Checked before the move, so a rejected array leaves the old normals and the version untouched.
  checkLength(normals.size(), "normal");
  normals_ = std::move(normals);
  touch();
}

void Mesh::setUV(std::vector<Vector2> uv) {
  checkLength(uv.size(), "uv");
  uv_ = std::move(uv);
  touch();
}

void Mesh::setColors(std::vector<Color> colors) {
  checkLength(colors.size(), "colour");
  colors_ = std::move(colors);
  touch();
}

void Mesh::setSubMeshCount(int count) {
  if (count < 0) throw ArgumentOutOfRangeError("Mesh '" + name() + "': negative sub-mesh count");
  // Shrinking drops the highest-numbered sub-meshes with their triangles; growing adds empty ones.
  subMeshes_.resize(static_cast<std::size_t>(count));
  touch();
}

const std::vector<std::uint32_t>& Mesh::getTriangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) {
    throw ArgumentOutOfRangeError("Mesh '" + name() + "': sub-mesh index " + std::to_string(subMesh) +
                                  " out of range (sub-mesh count " + std::to_string(subMeshCount()) + ")");
  }
  return subMeshes_[static_cast<std::size_t>(subMesh)];
}

void Mesh::setVertexData(std::span<const Vector3> positions, std::span<const Vector2> uv,
                         std::span<const Color> colors) {
  // Compared with the incoming positions, since checkLength would test against the old vertices.
  // Both checks come before the first assignment, so a throw changes nothing.
  if (!uv.empty() && uv.size() != positions.size())
    throw ArgumentError("Mesh '" + name() + "': uv count " + std::to_string(uv.size()) +
                        " does not match vertex count " + std::to_string(positions.size()));
  if (!colors.empty() && colors.size() != positions.size())
    throw ArgumentError("Mesh '" + name() + "': colour count " + std::to_string(colors.size()) +
                        " does not match vertex count " + std::to_string(positions.size()));
  vertices_.assign(positions.begin(), positions.end());
  // The old normals belong to the replaced positions. Triangles are kept, which lets a caller
  // update moving vertices without sending the indices again.
  normals_.clear();
  uv_.assign(uv.begin(), uv.end());
  colors_.assign(colors.begin(), colors.end());
  recalculateBounds();
  touch();
}

void Mesh::checkTriangles(std::span<const std::uint32_t> indices, int subMesh) const {
  if (subMesh < 0) {
    throw ArgumentOutOfRangeError("Mesh '" + name() + "': sub-mesh index " + std::to_string(subMesh) +
                                  " out of range");
  }
  if (indices.size() % 3 != 0) {
    throw ArgumentError("Mesh '" + name() + "': index count " + std::to_string(indices.size()) +
                        " is not a multiple of 3");
  }
  // With 4 vertices, the indices 0 to 3 pass and 4 throws.
  for (std::uint32_t i : indices) {
    if (i >= vertices_.size()) {
      throw ArgumentError("Mesh '" + name() + "': index " + std::to_string(i) +
                          " is not below the vertex count " + std::to_string(vertices_.size()));
    }
  }
}

void Mesh::setTriangles(std::vector<std::uint32_t> indices, int subMesh) {
  checkTriangles(indices, subMesh);
  // Grows the list as needed: setting sub-mesh 2 on a mesh with one sub-mesh also creates an empty
  // sub-mesh 1.
  if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
  subMeshes_[static_cast<std::size_t>(subMesh)] = std::move(indices);
  touch();
}

void Mesh::setTrianglesFrom(std::span<const std::uint32_t> indices, int subMesh) {
  checkTriangles(indices, subMesh);
  if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<std::size_t>(subMesh) + 1);
  // Copies into the existing vector, so its storage is reused when large enough; setTriangles
  // takes over the caller's vector instead.
  subMeshes_[static_cast<std::size_t>(subMesh)].assign(indices.begin(), indices.end());
  touch();
}

// Joins the sub-meshes in index order into a new vector. The indices need no shift because all
// sub-meshes share one vertex array.
std::vector<std::uint32_t> Mesh::triangles() const {
  std::vector<std::uint32_t> all;
  all.reserve(indexCount());
  for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
  return all;
}

std::size_t Mesh::indexCount() const {
  std::size_t n = 0;
  for (const auto& s : subMeshes_) n += s.size();
  return n;
}

void Mesh::clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  subMeshes_.clear();
  bounds_ = Bounds();
  touch();
}

// Sums the face normals at each vertex and then normalises. The cross product's length is twice
// the triangle's area, so large faces weigh more. Sharing goes by index: vertices at the same
// position but with different indices keep separate normals, which preserves hard edges.
void Mesh::recalculateNormals() {
  std::vector<Vector3> n(vertices_.size());
  for (const auto& s : subMeshes_) {
    for (std::size_t t = 0; t + 2 < s.size(); t += 3) {
      Vector3 a = vertices_[s[t]], b = vertices_[s[t + 1]], c = vertices_[s[t + 2]];
      // Clockwise front faces: this cross product points out of the front side.
      Vector3 face = Vector3::cross(b - a, c - a);
      // For corners (0, 0, 0), (0, 1, 0), (1, 0, 0), face is (0, 0, -1), and each of the three
      // vertices receives it.
      n[s[t]] += face;
      n[s[t + 1]] += face;
      n[s[t + 2]] += face;
    }
  }
  for (auto& v : n) v = v.normalized();
  normals_ = std::move(n);
  touch();
}

// Does not change the version itself; the setters that call it do so afterwards.
void Mesh::recalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Starting from the first vertex rather than zero keeps the origin out of the box: a lone vertex
  // at (5, 5, 5) gives a box of no size at that point.
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const auto& v : vertices_) {
    lo = Vector3::min(lo, v);
    hi = Vector3::max(hi, v);
  }
  bounds_ = Bounds::fromMinMax(lo, hi);
}

}  // namespace engine

}  // namespace pelmora
