// Named layers (0..31, for physics and camera culling) and sorting layers (draw order of
// canvases and sprites), as the project settings asset "ProjectSettings.json" defines them. The
// asset is read on first use through AssetFiles, and again when the asset root changes.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

namespace engine {

/// One sorting layer of the project settings.
struct SortingLayerInfo {
  /// The name scenes and canvases use to pick it ("Default", "UI").
  std::string name;
  /// Stable identifier, as stored in scenes.
  int id = 0;
  /// Draw order: the position in the list, 0 first (drawn below the others).
  int value = 0;
};

/// The project settings asset, which holds the layer tables below.
class ProjectSettings {
 public:
  /// The asset path, relative to the asset root.
  static constexpr std::string_view kAssetPath = "ProjectSettings.json";
  /// Forgets the loaded settings; the next use reads the asset again.
  static void reload();
};

/// A set of layers as a bit mask (bit n = layer n).
struct LayerMask {
  /// Layers are numbered 0..kLayerCount - 1.
  static constexpr int kLayerCount = 32;

  /// The bits: bit n is set when layer n is in the set.
  int value = 0;

  /// The layer with this name, or -1. Throws AssetError when the settings asset is missing or bad.
  static int NameToLayer(std::string_view layerName);
  /// The name of layer `layer`; empty for an unnamed layer or one outside 0..31.
  static std::string LayerToName(int layer);
  /// The mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> layerNames);
  /// The same for a list of names (from a scene file, say).
  static int GetMask(const std::vector<std::string>& layerNames);
  /// The same for names given one by one: GetMask("Trap", "Cash").
  template <typename... Names>
  requires(std::convertible_to<const Names&, std::string_view>&&...) static int GetMask(
      const Names&... layerNames) {
    return GetMask({std::string_view(layerNames)...});
  }

  /// Whether layer `layer` is in the set; false for a layer outside 0..31.
  bool contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && (static_cast<unsigned>(value) >> layer & 1u) != 0;
  }
};

/// The sorting layers of the project settings: the draw order of canvases and sprites, by name
/// or id. Every lookup reads the settings asset on first use (AssetError when it is bad).
class SortingLayer {
 public:
  /// The id of the sorting layer with this name, or -1.
  static int NameToID(std::string_view name);
  /// The name of the sorting layer with this id; empty when there is none.
  static std::string IDToName(int id);
  /// The draw-order value of the named sorting layer, or -1.
  static int GetLayerValueFromName(std::string_view name);
  /// The draw-order value of the sorting layer with this id, or -1.
  static int GetLayerValueFromID(int id);
  /// Whether a sorting layer has this id.
  static bool IsValid(int id);
  /// All sorting layers in draw order.
  static const std::vector<SortingLayerInfo>& layers();
};

}  // namespace engine

}  // namespace pelmora
