// Loading of packed assets by path relative to the asset root ("Table/StringTable",
// "Prefabs/Coin"). Paths that would leave the root are refused with ArgumentError; a missing
// asset is an empty result, not an exception; a malformed one is an AssetError naming the file.
// Loaded assets are cached per world and live as long as it.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace pelmora {

namespace engine {

class World;
class SceneObject;

/// A world's asset cache: loads packed assets by path under the asset root and keeps them for as
/// long as the world lives (World::assets gives the one of a world).
class Assets {
 public:
  /// Makes an asset of one type from a file's text; `path` is the file, for error messages. Returns
  /// null for no asset, or throws AssetError on bad data.
  using Loader =
      std::function<std::unique_ptr<Object>(const std::string& text, const std::string& path, World&)>;

  /// A cache whose templates belong to `world`, which must outlive it.
  explicit Assets(World& world);
  ~Assets();

  /// An object template (an inert object tree) from "<path>.json"; nullptr when there is none.
  SceneObject* loadTemplate(std::string_view path);
  /// Any asset type: templates for SceneObject, otherwise the loader registered for T.
  template <class T>
  T* load(std::string_view path) {
    return dynamic_cast<T*>(load(path, typeid(T)));
  }
  /// The asset of `type` at `path`, loaded once and cached; null when no file exists. Throws
  /// ArgumentError for a path leaving the root or a type without a loader, AssetError on bad data.
  Object* load(std::string_view path, std::type_index type);

  /// Keeps an asset made in code under a path, as if it had been loaded from there.
  void add(std::string path, std::unique_ptr<Object> asset);

  /// Registers how files of one asset type are read; the first existing "<path><ext>" is used.
  static void registerLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);

  /// Overrides the asset root for this process (tests); an empty path restores the default
  /// (env PELMORA_ASSET_ROOT, else the build's asset folder).
  static void setRoot(std::string root);
  /// The asset folder paths are taken relative to.
  static std::string root();

  /// Raw text of the first existing "<path><ext>" under the asset root.
  static std::optional<std::string> readText(std::string_view path,
                                             std::initializer_list<std::string_view> exts);

 private:
  World& world_;
  std::unordered_map<std::string, Object*> templates_;  // owned by the world
  std::unordered_map<std::string, std::unique_ptr<Object>> owned_;
  /// Files being read right now, outermost first: a file that names one of them (directly or
  /// through others) would be read forever.
  std::vector<std::string> loading_;
};

}  // namespace engine

}  // namespace pelmora
