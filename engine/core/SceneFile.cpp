#include "engine/core/SceneFile.h"

#include <set>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Layers.h"

namespace engine::scenefile {

namespace {

struct Pending {
  Component* component;
  const nlohmann::json* json;
  std::string path;
};

const std::set<std::string>& objectKeys() {
  static const std::set<std::string> keys{"id", "name", "active", "layer", "tag", "position",
                                          "rotation", "scale", "components", "children"};
  return keys;
}

SceneObject& readObject(World& world, const nlohmann::json& j, LoadContext& ctx, Transform* parent,
                        std::vector<Pending>& pending) {
  if (!j.is_object()) ctx.fail("an object must be a JSON object");
  std::string base = ctx.path;
  for (auto& [key, value] : j.items())
    if (!objectKeys().count(key)) {
      ctx.path = base + "/" + key;
      ctx.fail("unknown object property \"" + key + "\"");
    }
  std::string name = "New Game Object";
  if (j.contains("name")) {
    ctx.path = base + "/name";
    reflect::Codec<std::string>::read(j["name"], name, ctx);
  }
  SceneObject& o = world.createTemplateObject(name, parent);
  if (j.contains("id")) {
    ctx.path = base + "/id";
    if (!j["id"].is_number_integer()) ctx.fail("an id must be an integer");
    ctx.addObject(j["id"].get<long long>(), o);
  }
  if (j.contains("active")) {
    ctx.path = base + "/active";
    bool active = true;
    reflect::Codec<bool>::read(j["active"], active, ctx);
    o.setActive(active);
  }
  if (j.contains("layer")) {
    ctx.path = base + "/layer";
    const auto& l = j["layer"];
    int layer = l.is_number_integer() ? l.get<int>() : l.is_string() ? layerFromName(l.get<std::string>()) : -1;
    if (layer < 0 || layer > 31) ctx.fail("unknown layer " + l.dump());
    o.setLayer(layer);
  }
  if (j.contains("tag")) {
    ctx.path = base + "/tag";
    std::string tag;
    reflect::Codec<std::string>::read(j["tag"], tag, ctx);
    o.setTag(tag);
  }
  Transform& t = o.transform();
  if (j.contains("position")) {
    ctx.path = base + "/position";
    Vector3 v;
    reflect::Codec<Vector3>::read(j["position"], v, ctx);
    t.setLocalPosition(v);
  }
  if (j.contains("rotation")) {
    ctx.path = base + "/rotation";
    Quaternion q;
    reflect::Codec<Quaternion>::read(j["rotation"], q, ctx);
    t.setLocalRotation(q);
  }
  if (j.contains("scale")) {
    ctx.path = base + "/scale";
    Vector3 v;
    reflect::Codec<Vector3>::read(j["scale"], v, ctx);
    t.setLocalScale(v);
  }
  if (j.contains("components")) {
    const auto& comps = j["components"];
    ctx.path = base + "/components";
    if (!comps.is_array()) ctx.fail("\"components\" must be a list");
    for (std::size_t i = 0; i < comps.size(); ++i) {
      ctx.path = base + "/components/" + std::to_string(i);
      const auto& cj = comps[i];
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
        ctx.fail("a component needs a \"type\" name");
      std::string type = cj["type"].get<std::string>();
      const TypeInfo* info = TypeRegistry::instance().find(type);
      if (!info) ctx.fail("unknown component type \"" + type + "\"");
      Component* c = nullptr;
      if (type == "Transform") {
        c = &o.transform();
      } else {
        if (!info->create) ctx.fail("component type \"" + type + "\" cannot be created from a file");
        c = &world.attachComponent(o, info->create());
      }
      pending.push_back({c, &cj, ctx.path});
    }
  }
  if (j.contains("children")) {
    const auto& kids = j["children"];
    ctx.path = base + "/children";
    if (!kids.is_array()) ctx.fail("\"children\" must be a list");
    for (std::size_t i = 0; i < kids.size(); ++i) {
      ctx.path = base + "/children/" + std::to_string(i);
      readObject(world, kids[i], ctx, &o.transform(), pending);
    }
  }
  ctx.path = base;
  return o;
}

}  // namespace

nlohmann::json parse(const std::string& text, const std::string& file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw AssetError(file + ": " + e.what());
  }
}

std::vector<SceneObject*> read(World& world, const nlohmann::json& doc, const std::string& file) {
  LoadContext ctx(world, file);
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
    ctx.fail("expected an object with an \"objects\" list");
  std::vector<Pending> pending;
  std::vector<SceneObject*> roots;
  try {
    const auto& objs = doc["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i) {
      ctx.path = "/objects/" + std::to_string(i);
      roots.push_back(&readObject(world, objs[i], ctx, nullptr, pending));
    }
    // Fields last, so references may name objects anywhere in the file.
    for (const Pending& p : pending) {
      const TypeInfo* info = p.component->typeInfo();
      if (p.json->contains("enabled")) {
        ctx.path = p.path + "/enabled";
        bool enabled = true;
        reflect::Codec<bool>::read((*p.json)["enabled"], enabled, ctx);
        p.component->setEnabled(enabled);
      }
      for (auto& [key, value] : p.json->items()) {
        if (key == "type" || key == "enabled") continue;
        ctx.path = p.path + "/" + key;
        const FieldInfo* f = info ? info->findField(key) : nullptr;
        if (!f) ctx.fail("unknown field \"" + key + "\" of " + std::string(p.component->typeName()));
        f->read(*p.component, value, ctx);
      }
    }
  } catch (...) {
    for (SceneObject* r : roots) world.destroyImmediate(*r);
    throw;
  }
  return roots;
}

}  // namespace engine::scenefile

namespace engine::scenefile {
int layerFromName(const std::string& name) { return LayerMask::NameToLayer(name); }
}  // namespace engine::scenefile
