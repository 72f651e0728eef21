#include "engine/core/Assets.h"

#include <algorithm>
#include <filesystem>

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"
#include "engine/platform/AssetFiles.h"

namespace pelmora {

namespace engine {

namespace fs = std::filesystem;

namespace {
struct LoaderEntry {
  std::vector<std::string> extensions;
  Assets::Loader loader;
};
std::unordered_map<std::type_index, LoaderEntry>& loaders() {
  // Built on first call, so registrations made during static initialisation work in whatever order
  // they run.
  static std::unordered_map<std::type_index, LoaderEntry> map;
  return map;
}

/// Refuses paths that would leave the asset root (ArgumentError naming the path).
std::string checkedPath(std::string_view path) {
  (void)AssetFiles::resolve(path);
  return std::string(path);
}
fs::path assetRoot() { return AssetFiles::root(); }

/// An asset whose file names itself, directly or through others, or files nested too deep; the
/// message is the chain.
class AssetChainError : public AssetError {
 public:
  using AssetError::AssetError;
};

// Files that name files (templates holding templates) are read recursively: far beyond any real
// chain, far below what the stack takes (each level is a few frames of reading one file).
constexpr std::size_t kMaxFileNesting = 64;

/// Marks a file as being read while alive; refuses one that is being read already, and one that
/// would nest files deeper than kMaxFileNesting.
class LoadingGuard {
 public:
  LoadingGuard(std::vector<std::string>& loading, std::string file) : loading_(loading) {
    auto it = std::find(loading.begin(), loading.end(), file);
    if (it != loading.end()) {
      std::string chain;
      for (; it != loading.end(); ++it) chain += *it + " -> ";
      throw AssetChainError("\"" + file + "\" contains itself: " + chain + file);
    }
    if (loading.size() >= kMaxFileNesting)
      throw AssetChainError("\"" + file + "\" is nested deeper than " + std::to_string(kMaxFileNesting) +
                            " files: " + loading.front() + " -> " + loading[1] + " -> ... -> " +
                            loading.back() + " -> " + file);
    loading.push_back(std::move(file));
  }
  ~LoadingGuard() { loading_.pop_back(); }
  LoadingGuard(const LoadingGuard&) = delete;
  LoadingGuard& operator=(const LoadingGuard&) = delete;

 private:
  std::vector<std::string>& loading_;
};
}  // namespace

void Assets::setRoot(std::string root) {
  AssetFiles::setRoot(root.empty() ? std::nullopt : std::optional<fs::path>(root));
}
std::string Assets::root() { return assetRoot().string(); }

Assets::Assets(World& world) : world_(world) {}
Assets::~Assets() = default;

void Assets::registerLoader(std::type_index type, std::vector<std::string> extensions, Loader loader) {
  loaders()[type] = {std::move(extensions), std::move(loader)};
}

std::optional<std::string> Assets::readText(std::string_view path,
                                            std::initializer_list<std::string_view> exts) {
  if (exts.size() == 0) return AssetFiles::readText(path);
  return AssetFiles::readText(path, exts);
}

SceneObject* Assets::loadTemplate(std::string_view path) {
  std::string key = checkedPath(path);
  if (auto it = templates_.find(key); it != templates_.end()) {
    if (Object::isAlive(it->second->handle())) return static_cast<SceneObject*>(it->second);
    templates_.erase(it);
  }
  auto text = readText(key, {".json"});
  if (!text) return nullptr;
  std::string file = key + ".json";
  LoadingGuard guard(loading_, file);
  detail::SlotScope scope(detail::WorldAccess::slotTable(world_));
  auto roots = scenefile::readText(world_, *text, file);
  if (roots.empty()) throw AssetError(file + ": a template needs one root object");
  for (std::size_t i = 1; i < roots.size(); ++i)
    roots[i]->transform().setParent(&roots[0]->transform(), false);
  templates_[key] = roots[0];
  return roots[0];
}

Object* Assets::load(std::string_view path, std::type_index type) {
  if (type == typeid(SceneObject) || type == typeid(Object)) return loadTemplate(path);
  std::string key = checkedPath(path);
  // Looked up before the loader, so an asset put in with add needs none. The key holds no type;
  // load<T> yields nullptr on a mismatch.
  if (auto it = owned_.find(key); it != owned_.end()) return it->second.get();
  auto l = loaders().find(type);
  if (l == loaders().end())
    throw ArgumentError("No loader is registered for the asset type of \"" + key + "\".");
  for (const std::string& ext : l->second.extensions) {
    auto text = readText(key, {ext});
    if (!text) continue;
    LoadingGuard guard(loading_, key + ext);
    std::unique_ptr<Object> asset = l->second.loader(*text, key + ext, world_);
    // The first existing file decides: a null result ends the search without trying later
    // extensions, and nothing is cached.
    if (!asset) return nullptr;
    // "Table/StringTable" is named "StringTable".
    asset->setName(fs::path(key).filename().string());
    Object* raw = asset.get();
    owned_[key] = std::move(asset);
    return raw;
  }
  return nullptr;
}

void Assets::add(std::string path, std::unique_ptr<Object> asset) {
  // Replacing an entry destroys the asset held there, so pointers to the old one must be dropped
  // first.
  owned_[std::move(path)] = std::move(asset);
}

Object* reflect::loadAssetForField(LoadContext& ctx, const std::string& path, std::type_index type) {
  Object* o = nullptr;
  try {
    o = ctx.world().assets().load(path, type);
  } catch (const ArgumentError& e) {
    ctx.fail(e.what());
  } catch (const AssetChainError& e) {
    // Named here, at the field that closes the cycle or goes too deep; outer files pass the
    // error on unchanged.
    ctx.fail(e.what());
  }
  if (!o) ctx.fail("asset \"" + path + "\" not found");
  return o;
}

}  // namespace engine

}  // namespace pelmora
