// The JSON side of template fields, kept here so the components that declare them need not see
// the JSON library.
#include "game/TemplateField.h"

#include <nlohmann/json.hpp>

namespace pelmora {

namespace templatefield {

engine::SceneObject* templateRoot(const nlohmann::json& j, engine::LoadContext& ctx, std::string& path) {
  if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
    ctx.fail("expected null or {\"asset\": path} naming an object template");
  path = j["asset"].get<std::string>();
  return dynamic_cast<engine::SceneObject*>(
      engine::reflect::loadAssetForField(ctx, path, typeid(engine::SceneObject)));
}

}  // namespace templatefield

}  // namespace pelmora
