// Fuzz target for material files: the input is the JSON text. Textures it names come from a
// loader that knows one ("Textures/Known"). Checks: the file reads or fails with an AssetError
// naming it; a material that reads can be copied.
#include "engine/render/Material.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Errors.h"
#include "engine/render/Texture.h"

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Texture known(2, 2);
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    engine::Material m = engine::Material::fromJson(text, "Materials/Fuzz.json", [](const std::string& path) {
      return path == "Textures/Known" ? &known : nullptr;
    });
    engine::Material copy = m;
    (void)copy;
  } catch (const engine::AssetError& e) {
    fuzz::check(std::string_view(e.what()).starts_with("Materials/Fuzz.json"));
  }
  return 0;
}
