#include "engine/core/SceneFile.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <utility>

#include "engine/core/Assets.h"
#include "engine/core/JsonExcerpt.h"
#include "engine/core/Layers.h"
#include "engine/core/ReflectionJson.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/detail/Hierarchy.h"
#include "engine/core/detail/WorldInternals.h"
#include "engine/platform/AssetFiles.h"

namespace pelmora {

namespace engine::scenefile {

namespace {

// Far beyond any real scene, far below what the recursive readers and tree walks can take.
constexpr std::size_t kMaxJsonDepth = 512;
// Each object level costs two JSON levels, the list and the object itself. An object at depth 200
// is therefore JSON level 401, which leaves room under 512 for its field values.
constexpr int kMaxObjectDepth = 200;

// A component whose fields are still to be read. The json pointer refers into the document given
// to read(), so that document must outlive the queue.
struct Pending {
  Component* component;
  const nlohmann::json* json;
  std::string path;
};

/// A JSON path cut to its first and last steps, for errors about very deep values.
std::string shortPath(const std::string& path) {
  std::vector<std::string> steps;
  std::stringstream in(path);
  for (std::string step; std::getline(in, step, '/');)
    if (!step.empty()) steps.push_back(step);
  // Up to 12 steps are shown whole. A path of 20 steps keeps steps 1 to 6 and 17 to 20, with "..."
  // between them.
  if (steps.size() <= 12) return path.empty() ? "/" : path;
  std::string out;
  for (std::size_t i = 0; i < 6; ++i) out += "/" + steps[i];
  out += "/...";
  for (std::size_t i = steps.size() - 4; i < steps.size(); ++i) out += "/" + steps[i];
  return out;
}

/// Builds the document from the parser's events, refusing nesting beyond kMaxJsonDepth (deeper
/// values would exhaust the stack of whatever walks them later) and naming file, JSON path and
/// line for every syntax error.
class DocumentBuilder {
 public:
  using json = nlohmann::json;
  // Both strings are held by reference and must outlive the builder.
  DocumentBuilder(const std::string& text, const std::string& file) : text_(text), file_(file) {}

  json take() { return std::move(root_); }

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(json::number_integer_t v) { return put(v); }
  bool number_unsigned(json::number_unsigned_t v) { return put(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return put(v); }
  bool string(json::string_t& v) { return put(std::move(v)); }
  bool binary(json::binary_t& v) { return put(std::move(v)); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(json::string_t& k) {
    Frame& f = stack_.back();
    f.key = k;
    f.slot = &(*f.container)[k];
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < position && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." ->
    // the part after the parser's own position.
    if (auto colon = what.find(": ");
        what.rfind("[json.exception.parse_error", 0) == 0 && colon != std::string::npos)
      what = what.substr(colon + 2);
    else if (auto bracket = what.find("] "); bracket != std::string::npos)
      what = what.substr(bracket + 2);
    // The parser quotes the token it stopped in, which may be a whole unterminated text.
    if (auto from = what.find("last read: '"), to = what.rfind('\'');
        from != std::string::npos && to > from + 12)
      what =
          what.substr(0, from + 12) + textExcerpt(what.substr(from + 12, to - from - 12)) + what.substr(to);
    throw AssetError(file_ + ": " + path(true) + ": line " + std::to_string(line) + ", column " +
                     std::to_string(column) + ": " + what);
  }

 private:
  // One open object or array. The container pointers stay valid because only the innermost
  // container grows; a parent array can move its elements only after the child's frame is popped.
  struct Frame {
    json* container;
    std::string key;
    json* slot = nullptr;
  };

  // Stores a value where the innermost container expects it and returns its final address, which
  // open() needs for the new frame.
  json* place(json&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = stack_.back();
    if (f.container->is_array()) {
      f.container->push_back(std::move(v));
      return &f.container->back();
    }
    *f.slot = std::move(v);
    return f.slot;
  }
  bool put(json&& v) {
    place(std::move(v));
    return true;
  }
  bool open(json&& v) {
    if (stack_.size() >= kMaxJsonDepth) {
      // The value being opened is one step below the path of its container.
      throw AssetError(file_ + ": " + shortPath(path(true)) + ": values nested deeper than " +
                       std::to_string(kMaxJsonDepth) + " levels");
    }
    // place() runs before the push, so the new container lands in its parent and not in itself.
    stack_.push_back({place(std::move(v)), {}, nullptr});
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  /// The JSON path of the value being read; `pending` counts an array element not yet stored.
  std::string path(bool pending) const {
    std::string out;
    for (std::size_t i = 0; i < stack_.size(); ++i) {
      const Frame& f = stack_[i];
      if (f.container->is_array()) {
        std::size_t n = f.container->size();
        // An outer array already holds the element being read, so its index is size minus one.
        // With two elements stored, a value inside the second gives "/1", while a third one still
        // being read gives "/2".
        if (!(pending && i + 1 == stack_.size()) && n > 0) --n;
        out += "/" + std::to_string(n);
      } else if (f.slot) {
        out += "/" + f.key;
      }
    }
    return out.empty() ? "/" : out;
  }

  const std::string& text_;
  const std::string& file_;
  json root_;
  std::vector<Frame> stack_;
};

// The full set of accepted object properties. A property newly read in readObject must be added
// here too, or files that use it are refused.
const std::set<std::string>& objectKeys() {
  static const std::set<std::string> keys{"id",       "name",     "active", "layer",      "tag",
                                          "position", "rotation", "scale",  "components", "children"};
  return keys;
}

SceneObject& readObject(World& world, const nlohmann::json& j, LoadContext& ctx, Transform* parent,
                        std::vector<Pending>& pending, std::vector<SceneObject*>& roots, int depth) {
  if (depth > kMaxObjectDepth) {
    ctx.path = shortPath(ctx.path);
    ctx.fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
  }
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
  // Known at once, so a failure anywhere below takes this object's whole tree with it.
  if (!parent) roots.push_back(&o);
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
    long long layer = l.is_number_unsigned()  ? (l.get<std::uint64_t>() > 31 ? -1 : l.get<long long>())
                      : l.is_number_integer() ? l.get<long long>()
                      : l.is_string()         ? layerFromName(l.get<std::string>())
                                              : -1;
    if (layer < 0 || layer > 31)
      ctx.fail("unknown layer " +
               (l.is_string() || l.is_number() ? jsonExcerpt(l) : "(not a number or name)"));
    o.setLayer(static_cast<int>(layer));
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
        c = &detail::WorldAccess::attachComponent(world, o, info->create(), info->defaultHooks);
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
      readObject(world, kids[i], ctx, &o.transform(), pending, roots, depth + 1);
    }
  }
  ctx.path = base;
  return o;
}

}  // namespace

nlohmann::json parse(const std::string& text, const std::string& file) {
  DocumentBuilder builder(text, file);
  try {
    // The returned flag is not needed, because the builder reports syntax errors by throwing.
    nlohmann::json::sax_parse(text, &builder);
  } catch (const nlohmann::json::exception& e) {
    throw AssetError(file + ": " + e.what());
  }
  return builder.take();
}

// The returned roots are still in the template list with a null scene_; the caller has to move
// them to make them live.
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
      readObject(world, objs[i], ctx, nullptr, pending, roots, 1);
    }
    // Fields last, so references may name objects anywhere in the file.
    for (const Pending& p : pending) {
      const TypeInfo* info = p.component->typeInfo();
      // Applied before the fields, wherever it stands in the entry.
      if (p.json->contains("enabled")) {
        ctx.path = p.path + "/enabled";
        bool enabled = true;
        reflect::Codec<bool>::read((*p.json)["enabled"], enabled, ctx);
        p.component->setEnabled(enabled);
      }
      // The JSON library keeps object keys sorted, so fields are read in key order and not in file
      // order. A field reader must not depend on what was written earlier in the file.
      for (auto& [key, value] : p.json->items()) {
        if (key == "type" || key == "enabled") continue;
        ctx.path = p.path + "/" + key;
        const FieldInfo* f = info ? info->findField(key) : nullptr;
        if (!f) ctx.fail("unknown field \"" + key + "\" of " + std::string(p.component->typeName()));
        f->read(*p.component, value, ctx);
      }
    }
  } catch (const nlohmann::json::exception& e) {
    // Not expected from a document the reader checks; still an error in this file, not a crash.
    for (SceneObject* r : roots) world.destroyImmediate(*r);
    // The half-built trees are destroyed first, since ctx.fail leaves this function by throwing.
    ctx.fail(e.what());
  } catch (...) {
    for (SceneObject* r : roots) world.destroyImmediate(*r);
    throw;
  }
  return roots;
}

std::vector<SceneObject*> readText(World& world, const std::string& text, const std::string& file) {
  return read(world, parse(text, file), file);
}

}  // namespace engine::scenefile

namespace engine::scenefile {
// readObject turns a negative result into its "unknown layer" error.
int layerFromName(const std::string& name) { return LayerMask::NameToLayer(name); }
}  // namespace engine::scenefile

namespace engine {

// ---- Scene loading (World) ----------------------------------------------------------------------

Scene& World::loadScene(std::string_view path, bool additive) {
  detail::SlotScope scope(presence_.slots);
  (void)AssetFiles::resolve(path);  // refuses a path that would leave the asset root
  std::string key(path);
  auto text = Assets::readText(key, {".json"});
  std::string file = key + ".json";
  if (!text)
    throw AssetError("Scene \"" + key + "\" not found (looked for " + (AssetFiles::root() / file).string() +
                     ")");
  // Read first: a bad file throws while the running scenes are still intact.
  auto roots = scenefile::read(*this, scenefile::parse(*text, file), file);
  if (!additive) {
    std::vector<Scene*> old = loadedScenes();
    for (Scene* s : old) unloadScene(*s);
  }
  Scene& scene = createScene(std::filesystem::path(key).filename().string());
  scene.path_ = key;
  for (SceneObject* r : roots) {
    removeRoot(*r);
    setSceneRecursive(*r, &scene);
    detail::Hierarchy::addRoot(scene, *r);
  }
  // All onCreate of the scene's active objects, then all onEnable; onStart before the first frame.
  // The copies their hooks make are counted, so templates that place templates cannot fan out
  // without bound; a refused copy fails in its hook, and the load as a whole fails here.
  LoadBudget budget{file};
  LoadBudget* outer = std::exchange(loadBudget_, &budget);
  try {
    activateTrees(roots);
  } catch (...) {
    loadBudget_ = outer;
    throw;
  }
  loadBudget_ = outer;
  if (budget.exceeded) {
    unloadScene(scene);
    throw AssetError(file + ": the scene's objects make more than " + std::to_string(kMaxObjectsPerLoad) +
                     " objects by copying templates as they come alive");
  }
  return scene;
}

}  // namespace engine

}  // namespace pelmora
