// Shape generators. Every surface is laid out as rows (running "up" across the face as seen
// from outside) and columns (running "right"), which fixes the clockwise front-face winding in
// one place: gridTriangles().
#include "engine/render/Primitives.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/math/Mathf.h"

namespace pelmora {

namespace engine {
namespace {

struct Builder {
  std::vector<Vector3> pos;
  std::vector<Vector3> nrm;
  std::vector<Vector2> uv;
  std::vector<std::uint32_t> idx;

  std::uint32_t add(Vector3 p, Vector3 n, Vector2 t) {
    pos.push_back(p);
    nrm.push_back(n);
    uv.push_back(t);
    return static_cast<std::uint32_t>(pos.size() - 1);
  }

  // Skips triangles that collapse to a point or a line (at sphere poles).
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    Vector3 f = Vector3::cross(pos[b] - pos[a], pos[c] - pos[a]);
    if (f.sqrMagnitude() < 1e-14f) return;
    idx.insert(idx.end(), {a, b, c});
  }

  // Vertices `first` .. laid out row-major, `rows` x `cols`; row index grows "up", column index
  // grows "right" as seen from the front, so the front normal is cross(up, right).
  void gridTriangles(std::uint32_t first, int rows, int cols) {
    auto at = [&](int r, int c) { return first + static_cast<std::uint32_t>(r * cols + c); };
    for (int r = 0; r + 1 < rows; ++r) {
      for (int c = 0; c + 1 < cols; ++c) {
        triangle(at(r, c), at(r + 1, c), at(r, c + 1));
        triangle(at(r + 1, c), at(r + 1, c + 1), at(r, c + 1));
      }
    }
  }

  // A flat rectangle centred at `c`, spanning `right` and `up` (full extents), cells x cells.
  void face(Vector3 c, Vector3 right, Vector3 up, int cells = 1) {
    Vector3 n = Vector3::cross(up, right).normalized();
    auto first = static_cast<std::uint32_t>(pos.size());
    for (int r = 0; r <= cells; ++r) {
      for (int k = 0; k <= cells; ++k) {
        float u = static_cast<float>(k) / cells, v = static_cast<float>(r) / cells;
        add(c + right * (u - 0.5f) + up * (v - 0.5f), n, {u, v});
      }
    }
    gridTriangles(first, cells + 1, cells + 1);
  }

  struct Ring {
    float radius, y;  // ring size and height
    float nr, ny;     // normal in the (outward, up) plane
    float v;          // texture row
  };

  // Surface of revolution about y, rings listed bottom to top.
  void lathe(const std::vector<Ring>& rings, int segments) {
    auto first = static_cast<std::uint32_t>(pos.size());
    for (const Ring& ring : rings) {
      for (int s = 0; s <= segments; ++s) {
        float u = static_cast<float>(s) / segments;
        float phi = u * 2 * kPi;
        float cx = std::cos(phi), cz = std::sin(phi);
        add({ring.radius * cx, ring.y, ring.radius * cz},
            Vector3(ring.nr * cx, ring.ny, ring.nr * cz).normalized(), {u, ring.v});
      }
    }
    gridTriangles(first, static_cast<int>(rings.size()), segments + 1);
  }

  // Flat disc at height y facing up (+1) or down (-1).
  void cap(float radius, float y, float facing, int segments) {
    Vector3 n{0, facing, 0};
    std::uint32_t centre = add({0, y, 0}, n, {0.5f, 0.5f});
    auto first = static_cast<std::uint32_t>(pos.size());
    for (int s = 0; s <= segments; ++s) {
      float phi = static_cast<float>(s) / segments * 2 * kPi;
      float cx = std::cos(phi), cz = std::sin(phi);
      add({radius * cx, y, radius * cz}, n, {0.5f + cx * 0.5f, 0.5f + cz * 0.5f});
    }
    for (int s = 0; s < segments; ++s) {
      std::uint32_t a = first + static_cast<std::uint32_t>(s), b = a + 1;
      if (facing > 0) {
        triangle(centre, b, a);
      } else {
        triangle(centre, a, b);
      }
    }
  }

  Mesh build(const char* name) {
    Mesh m(name);
    m.setVertices(std::move(pos));
    m.setNormals(std::move(nrm));
    m.setUV(std::move(uv));
    m.setTriangles(std::move(idx), 0);
    return m;
  }
};

int atLeast(int v, int lo) { return v < lo ? lo : v; }

void hemisphereRings(std::vector<Builder::Ring>& out, float radius, float centreY, float totalHeight,
                     int rings, bool upper) {
  for (int i = 0; i <= rings; ++i) {
    float t = static_cast<float>(i) / rings;
    float psi = upper ? t * kPi * 0.5f : -kPi * 0.5f + t * kPi * 0.5f;
    float y = centreY + radius * std::sin(psi);
    out.push_back({radius * std::cos(psi), y, std::cos(psi), std::sin(psi), y / totalHeight + 0.5f});
  }
}

}  // namespace

Mesh createBox(Vector3 s) {
  Builder b;
  Vector3 x{s.x, 0, 0}, y{0, s.y, 0}, z{0, 0, s.z};
  b.face(z * 0.5f, -x, y);   // +z
  b.face(-z * 0.5f, x, y);   // -z
  b.face(x * 0.5f, z, y);    // +x
  b.face(-x * 0.5f, -z, y);  // -x
  b.face(y * 0.5f, x, z);    // +y
  b.face(-y * 0.5f, x, -z);  // -y
  return b.build("Cube");
}

Mesh createSphere(float radius, int segments, int rings) {
  segments = atLeast(segments, 3);
  rings = atLeast(rings, 2);
  std::vector<Builder::Ring> profile;
  for (int i = 0; i <= rings; ++i) {
    float psi = -kPi * 0.5f + kPi * static_cast<float>(i) / rings;
    profile.push_back({radius * std::cos(psi), radius * std::sin(psi), std::cos(psi), std::sin(psi),
                       static_cast<float>(i) / rings});
  }
  Builder b;
  b.lathe(profile, segments);
  return b.build("Sphere");
}

Mesh createCapsule(float radius, float height, int segments, int capRings) {
  segments = atLeast(segments, 3);
  capRings = atLeast(capRings, 1);
  if (height < 2 * radius) height = 2 * radius;
  float half = height * 0.5f - radius;  // centre height of each hemisphere
  std::vector<Builder::Ring> profile;
  hemisphereRings(profile, radius, -half, height, capRings, false);
  hemisphereRings(profile, radius, half, height, capRings, true);
  Builder b;
  b.lathe(profile, segments);
  return b.build("Capsule");
}

Mesh createCylinder(float radius, float height, int segments) {
  segments = atLeast(segments, 3);
  float h = height * 0.5f;
  Builder b;
  b.lathe({{radius, -h, 1, 0, 0}, {radius, h, 1, 0, 1}}, segments);
  b.cap(radius, h, 1, segments);
  b.cap(radius, -h, -1, segments);
  return b.build("Cylinder");
}

Mesh createPlane(Vector2 size, int segments) {
  Builder b;
  b.face({0, 0, 0}, {size.x, 0, 0}, {0, 0, size.y}, atLeast(segments, 1));
  return b.build("Plane");
}

Mesh createQuad(Vector2 size) {
  Builder b;
  b.face({0, 0, 0}, {size.x, 0, 0}, {0, size.y, 0});
  return b.build("Quad");
}

Mesh createPrimitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Sphere:
      return createSphere();
    case PrimitiveType::Capsule:
      return createCapsule();
    case PrimitiveType::Cylinder:
      return createCylinder();
    case PrimitiveType::Cube:
      return createBox();
    case PrimitiveType::Plane:
      return createPlane();
    case PrimitiveType::Quad:
      return createQuad();
  }
  return createBox();
}

PrimitiveType primitiveTypeFromName(std::string_view name) {
  if (name == "Sphere") return PrimitiveType::Sphere;
  if (name == "Capsule") return PrimitiveType::Capsule;
  if (name == "Cylinder") return PrimitiveType::Cylinder;
  if (name == "Cube") return PrimitiveType::Cube;
  if (name == "Plane") return PrimitiveType::Plane;
  if (name == "Quad") return PrimitiveType::Quad;
  throw ArgumentError("Unknown primitive type '" + std::string(name) + "'");
}

}  // namespace engine

}  // namespace pelmora
