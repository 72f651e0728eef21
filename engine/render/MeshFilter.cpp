// Mesh ownership of a filter and its scene-file registration.
#include "engine/render/MeshFilter.h"

#include "engine/core/JsonExcerpt.h"
#include "engine/core/ReflectionJson.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace pelmora {

namespace engine {

// Keeps two members in step: mesh_ refers to the mesh that is drawn, and owned_ holds it only when
// it belongs to this filter alone. Setting a shared mesh lets go of an owned one, while mesh()
// turns a shared mesh into an owned copy through setMesh. Scene loading goes through
// setSharedMesh.
MeshFilter::MeshFilter(const MeshFilter& other) : Component(other), mesh_(other.mesh_) {
  if (other.owned_ && other.mesh_.get() == other.owned_.get()) {
    owned_ = std::make_unique<Mesh>(*other.owned_);
    mesh_ = Ref<Mesh>(owned_.get());
  }
}

void MeshFilter::setSharedMesh(Ref<Mesh> mesh) {
  mesh_ = mesh;
  // Compared after mesh_ is replaced, so passing the filter's own mesh back in keeps it alive.
  if (owned_ && mesh_.get() != owned_.get()) owned_.reset();
}

void MeshFilter::setMesh(std::unique_ptr<Mesh> mesh) {
  owned_ = std::move(mesh);
  mesh_ = Ref<Mesh>(owned_.get());
}

Mesh& MeshFilter::mesh() {
  Mesh* shared = mesh_.get();
  if (!shared) throw MissingReferenceError("The MeshFilter on '" + objectName() + "' has no mesh.");
  // Once the copy is owned the two pointers match, so later calls return the same mesh without
  // copying.
  if (shared != owned_.get()) {
    auto copy = std::make_unique<Mesh>(*shared);
    copy->setName(shared->name() + " Instance");
    setMesh(std::move(copy));
  }
  return *owned_;
}

PELMORA_COMPONENT(MeshFilter, "MeshFilter") {
  t.field("mesh", [](MeshFilter& f, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      f.setSharedMesh(nullptr);
    } else if (j.is_string()) {
      try {
        // primitiveMesh keeps one mesh per shape, so filters in this world that name the same
        // shape share it.
        f.setSharedMesh(
            ctx.world().system<RenderSystem>().primitiveMesh(primitiveTypeFromName(j.get<std::string>())));
      } catch (const ArgumentError& e) {
        ctx.fail(std::string(e.what()) + " (expected Sphere, Capsule, Cylinder, Cube, Plane or Quad)");
      }
    } else if (j.is_object() && j.contains("asset") && j["asset"].is_string()) {
      Object* a = reflect::loadAssetForField(ctx, j["asset"].get<std::string>(), typeid(Mesh));
      auto* m = dynamic_cast<Mesh*>(a);
      if (!m) ctx.fail("asset " + jsonExcerpt(j["asset"]) + " is not a mesh");
      f.setSharedMesh(m);
    } else {
      ctx.fail("expected a shape name (\"Cube\"), {\"asset\": path} or null");
    }
  });
}

}  // namespace engine

}  // namespace pelmora
