// Scene-file readers for fields that name an object template by the component its root carries
// ({"asset": "Prefabs/Lane"} read into a Ref<Tile>), so template fields can be typed while the
// file still names a template path.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace pelmora {

namespace templatefield {

/// The root of the template a {"asset": path} value names, with `path` set to that path; null
/// when the asset is not an object tree. Any other value, or a template that is not there, is a
/// load error naming the file and the field.
engine::SceneObject* templateRoot(const nlohmann::json& j, engine::LoadContext& ctx, std::string& path);

/// The T on the root of the template a {"asset": path} value names; empty for null. A missing
/// template or one without a T is a load error naming the file and the field.
template <class T>
engine::Ref<T> read(const nlohmann::json& j, engine::LoadContext& ctx, const char* typeName) {
  if (engine::reflect::isNull(j)) return {};
  std::string path;
  engine::SceneObject* root = templateRoot(j, ctx, path);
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
            if (!engine::reflect::isArray(j)) ctx.fail("expected a list of {\"asset\": path} values");
            std::vector<engine::Ref<T>> values;
            const std::string base = ctx.path;
            for (std::size_t i = 0; i < engine::reflect::jsonSize(j); ++i) {
              ctx.path = base + "/" + std::to_string(i);
              values.push_back(read<T>(engine::reflect::jsonAt(j, i), ctx, typeName));
            }
            ctx.path = base;
            owner.*member = std::move(values);
          }};
}

}  // namespace templatefield

}  // namespace pelmora
