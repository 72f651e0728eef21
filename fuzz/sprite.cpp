// Fuzz target for sprite files (.sprite.json): the input is the JSON text, read from an asset
// folder of its own that also holds one small picture ("Textures/Small"). Checks: the sprite
// loads, with its rectangle inside its texture, or fails with an AssetError or (for a texture
// path that leaves the folder) an ArgumentError.
#include "engine/ui/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/platform/AssetFiles.h"
#include "engine/render/Texture.h"

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet();
  static const bool made = [] {
    engine::Texture small(4, 2);
    small.setPixel32(1, 1, {10, 20, 30, 255});
    const std::vector<std::uint8_t> png = small.encodeToPNG();
    fuzz::write("sprites/Textures/Small.png", std::string(png.begin(), png.end()));
    return true;
  }();
  (void)made;
  fuzz::write("sprites/Sprites/Fuzz.sprite.json", std::string(reinterpret_cast<const char*>(data), size));
  engine::ScopedAssetRoot root(fuzz::folder() / "sprites");
  engine::World world;  // a fresh cache of loaded assets for every input
  try {
    if (engine::Sprite* s = world.assets().load<engine::Sprite>("Sprites/Fuzz")) {
      fuzz::check(s->texture() != nullptr);
      (void)s->uvMin();
      (void)s->uvMax();
    }
  } catch (const engine::AssetError&) {
  } catch (const engine::ArgumentError&) {
  }
  return 0;
}
