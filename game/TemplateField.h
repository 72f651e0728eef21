// Scene-file readers for fields that name an object template by the component its root carries
// ({"asset": "Prefabs/Lane"} read into a Ref<Tile>), so template fields can be typed while the
// file still names a template path.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace pelmora {

namespace templatefield {

/// The T on the root of the template a {"asset": path} value names; empty for null. A missing
/// template or one without a T is a load error naming the file and the field.
template <class T>
engine::Ref<T> read(const nlohmann::json& j, engine::LoadContext& ctx, const char* typeName) {
  if (j.is_null()) return {};
  if (!j.is_object() || !j.contains("asset") || !j["asset"].is_string())
    ctx.fail("expected null or {\"asset\": path} naming an object template");
  const std::string path = j["asset"].get<std::string>();
  auto* root = dynamic_cast<engine::SceneObject*>(
      engine::reflect::loadAssetForField(ctx, path, typeid(engine::SceneObject)));
  T* component = root ? root->getComponent<T>() : nullptr;
  if (!component) ctx.fail("template \"" + path + "\" carries no " + typeName);
  return engine::Ref<T>(component);
}

/// A field reader for a Ref<T> member.
template <class Owner, class T>
engine::MemberReader<Owner, engine::Ref<T>> one(engine::Ref<T> Owner::*member, const char* typeName) {
  return {member, [member, typeName](Owner& owner, const nlohmann::json& j, engine::LoadContext& ctx) {
            owner.*member = read<T>(j, ctx, typeName);
          }};
}

/// A field reader for a std::vector<Ref<T>> member.
template <class Owner, class T>
engine::MemberReader<Owner, std::vector<engine::Ref<T>>> list(std::vector<engine::Ref<T>> Owner::*member,
                                                              const char* typeName) {
  return {member, [member, typeName](Owner& owner, const nlohmann::json& j, engine::LoadContext& ctx) {
            if (!j.is_array()) ctx.fail("expected a list of {\"asset\": path} values");
            std::vector<engine::Ref<T>> values;
            const std::string base = ctx.path;
            for (std::size_t i = 0; i < j.size(); ++i) {
              ctx.path = base + "/" + std::to_string(i);
              values.push_back(read<T>(j[i], ctx, typeName));
            }
            ctx.path = base;
            owner.*member = std::move(values);
          }};
}

}  // namespace templatefield

}  // namespace pelmora
