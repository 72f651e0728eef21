// Fuzz target for the project settings (layer and sorting-layer tables): the input is the text
// of ProjectSettings.json in an asset folder of its own. Checks: the file either reads, with
// every layer name looking up its own index, or every query fails with an AssetError whose
// message quotes the file only in short excerpts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Errors.h"
#include "engine/core/Layers.h"
#include "engine/platform/AssetFiles.h"

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write("settings/ProjectSettings.json", std::string(reinterpret_cast<const char*>(data), size));
  engine::ScopedAssetRoot root(fuzz::folder() / "settings");
  engine::ProjectSettings::reload();
  try {
    for (int layer = 0; layer < engine::LayerMask::kLayerCount; ++layer) {
      const std::string name = engine::LayerMask::LayerToName(layer);
      if (!name.empty()) fuzz::check(engine::LayerMask::NameToLayer(name) == layer);
    }
    for (const auto& s : engine::SortingLayer::layers()) {
      fuzz::check(engine::SortingLayer::NameToID(s.name) == s.id);
      fuzz::check(engine::SortingLayer::IsValid(s.id));
    }
  } catch (const engine::AssetError& e) {
    fuzz::checkShort(e.what());
  }
  engine::ProjectSettings::reload();
  return 0;
}
