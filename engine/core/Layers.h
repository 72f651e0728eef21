// Named layers (0..31, for physics and camera culling) and sorting layers (draw order of
// canvases and sprites), as the project settings asset "ProjectSettings.json" defines them. The
// asset is read on first use through AssetFiles, and again when the asset root changes.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SortingLayerInfo {
  std::string name;
  /// Stable identifier, as stored in scenes.
  int id = 0;
  /// Draw order: the position in the list, 0 first (drawn below the others).
  int value = 0;
};

class ProjectSettings {
 public:
  /// The asset path, relative to the asset root.
  static constexpr std::string_view kAssetPath = "ProjectSettings.json";
  /// Forgets the loaded settings; the next use reads the asset again.
  static void reload();
};

/// A set of layers as a bit mask (bit n = layer n).
struct LayerMask {
  static constexpr int kLayerCount = 32;

  int value = 0;

  /// The layer with this name, or -1. Throws AssetError when the settings asset is missing or bad.
  static int NameToLayer(std::string_view layerName);
  /// The name of layer `layer`; empty for an unnamed layer or one outside 0..31.
  static std::string LayerToName(int layer);
  /// The mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> layerNames);
  static int GetMask(const std::vector<std::string>& layerNames);
  template <typename... Names>
  requires(std::convertible_to<const Names&, std::string_view>&&...) static int GetMask(
      const Names&... layerNames) {
    return GetMask({std::string_view(layerNames)...});
  }

  bool contains(int layer) const {
    return layer >= 0 && layer < kLayerCount && (static_cast<unsigned>(value) >> layer & 1u) != 0;
  }
};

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
  static bool IsValid(int id);
  /// All sorting layers in draw order.
  static const std::vector<SortingLayerInfo>& layers();
};

}  // namespace engine
