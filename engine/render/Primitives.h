// Generated meshes for the built-in shapes, sized like the engine's standard primitives:
// a unit box, a sphere of diameter 1, a capsule and a cylinder 2 high and 1 across (along y),
// a 10 x 10 plane facing +y and a unit quad facing -z. All have normals and uvs, one sub-mesh.
#pragma once

#include <string_view>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace pelmora {

namespace engine {

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

/// Box centred on the origin, flat normals, 24 vertices, 36 indices.
Mesh createBox(Vector3 size = Vector3::one());
/// Latitude-longitude sphere; `segments` around, `rings` from pole to pole.
Mesh createSphere(float radius = 0.5f, int segments = 24, int rings = 16);
/// Capsule along y: a cylinder with a hemisphere on each end, `height` from tip to tip.
Mesh createCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
/// Cylinder along y with flat caps.
Mesh createCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
/// Plane in x-z facing +y, `segments` x `segments` cells.
Mesh createPlane(Vector2 size = {10, 10}, int segments = 10);
/// Quad in x-y facing -z (towards a camera that looks along +z).
Mesh createQuad(Vector2 size = {1, 1});

/// The standard shape of each type, at its default size.
Mesh createPrimitive(PrimitiveType type);
/// "Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"; throws ArgumentError otherwise.
PrimitiveType primitiveTypeFromName(std::string_view name);

}  // namespace engine

}  // namespace pelmora
