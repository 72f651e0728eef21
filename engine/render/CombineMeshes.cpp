// Mesh combining: validation first, so a bad entry leaves the target as it was.
#include "engine/render/CombineMeshes.h"

#include <string>
#include <vector>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {
namespace {

// Only the upper-left 3x3 block matters here, because translation cannot mirror anything. A scale
// of (-1, 1, 1) gives -1, and a plain rotation gives 1.
float determinant3(const Matrix4x4& m) {
  return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
         m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
         m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

}  // namespace

void combineMeshes(Mesh& target, std::span<const CombineInstance> entries, bool mergeSubMeshes,
                   bool useMatrices) {
  bool anyNormals = false, anyUV = false, anyColors = false;
  std::size_t vertexTotal = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CombineInstance& e = entries[i];
    if (e.mesh == nullptr) {
      throw ArgumentError("combineMeshes: entry " + std::to_string(i) + " has no mesh");
    }
    if (e.subMeshIndex < 0 || e.subMeshIndex >= e.mesh->subMeshCount()) {
      throw ArgumentOutOfRangeError("combineMeshes: entry " + std::to_string(i) + " asks for sub-mesh " +
                                    std::to_string(e.subMeshIndex) + " of mesh '" + e.mesh->name() +
                                    "', which has " + std::to_string(e.mesh->subMeshCount()));
    }
    auto n = static_cast<std::size_t>(e.mesh->vertexCount());
    // A length of zero means the mesh lacks that attribute, which is allowed. Any other length
    // must equal the vertex count, or the merged arrays would fall out of step with the positions.
    auto mismatched = [n](std::size_t k) { return k != 0 && k != n; };
    if (mismatched(e.mesh->normals().size()) || mismatched(e.mesh->uv().size()) ||
        mismatched(e.mesh->colors().size())) {
      throw ArgumentError("combineMeshes: mesh '" + e.mesh->name() + "' of entry " + std::to_string(i) +
                          " has attribute arrays that do not match its vertex count");
    }
    anyNormals |= !e.mesh->normals().empty();
    anyUV |= !e.mesh->uv().empty();
    anyColors |= !e.mesh->colors().empty();
    vertexTotal += static_cast<std::size_t>(e.mesh->vertexCount());
  }

  std::vector<Vector3> pos, nrm;
  std::vector<Vector2> uv;
  std::vector<Color> col;
  pos.reserve(vertexTotal);
  // Without merging, each entry owns the slot of its own index, so an entry with no triangles
  // still keeps its sub-mesh number.
  std::vector<std::vector<std::uint32_t>> subs(mergeSubMeshes ? 1 : entries.size());

  for (std::size_t i = 0; i < entries.size(); ++i) {
    const CombineInstance& e = entries[i];
    const Mesh& m = *e.mesh;
    // Taken before this entry's vertices are appended. After a first mesh of 4 vertices, base is 4
    // and the second mesh's index 2 becomes 6.
    auto base = static_cast<std::uint32_t>(pos.size());
    // The inverse transpose keeps normals perpendicular under uneven scale. With scale (2, 1, 1),
    // the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the stretched edge (2,
    // -1, 0).
    Matrix4x4 normalMatrix = e.transform.inverse().transpose();
    // The whole vertex array is copied, not just what the chosen sub-mesh uses, so its indices
    // need only the base added.
    for (const Vector3& v : m.vertices()) pos.push_back(useMatrices ? e.transform.multiplyPoint3x4(v) : v);
    if (anyNormals) {
      if (m.normals().empty()) {
        // Filler for a mesh without normals keeps nrm as long as pos; setNormals rejects any other
        // non-zero length.
        nrm.insert(nrm.end(), m.vertices().size(), Vector3::zero());
      } else {
        for (const Vector3& n : m.normals()) {
          nrm.push_back(useMatrices ? normalMatrix.multiplyVector(n).normalized() : n);
        }
      }
    }
    if (anyUV) {
      if (m.uv().empty()) {
        uv.insert(uv.end(), m.vertices().size(), Vector2::zero());
      } else {
        uv.insert(uv.end(), m.uv().begin(), m.uv().end());
      }
    }
    if (anyColors) {
      if (m.colors().empty()) {
        col.insert(col.end(), m.vertices().size(), Color::white());
      } else {
        col.insert(col.end(), m.colors().begin(), m.colors().end());
      }
    }
    bool mirrored = useMatrices && determinant3(e.transform) < 0;
    std::vector<std::uint32_t>& out = subs[mergeSubMeshes ? 0 : i];
    const std::vector<std::uint32_t>& tris = m.getTriangles(e.subMeshIndex);
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      out.push_back(base + tris[t]);
      // Swapping the last two corners turns 0 1 2 into 0 2 1, which undoes the winding flip of a
      // mirroring matrix.
      out.push_back(base + (mirrored ? tris[t + 2] : tris[t + 1]));
      out.push_back(base + (mirrored ? tris[t + 1] : tris[t + 2]));
    }
  }

  // The inputs have been copied into local arrays by now, so target may itself be one of the
  // entries. Vertices go in first because the later setters check their lengths and indices
  // against them.
  target.clear();
  target.setVertices(std::move(pos));
  target.setNormals(std::move(nrm));
  target.setUV(std::move(uv));
  target.setColors(std::move(col));
  target.setSubMeshCount(static_cast<int>(subs.size()));
  for (std::size_t s = 0; s < subs.size(); ++s) target.setTriangles(std::move(subs[s]), static_cast<int>(s));
}

}  // namespace engine

}  // namespace pelmora
