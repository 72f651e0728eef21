// Fuzz target for PNG decoding: the input is the file's bytes. Checks: a picture either decodes
// or is refused with a FormatError, leaving the texture as it was; a decoded one is within the
// pixel budget and encodes and decodes again to the same pixels.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "engine/base/Errors.h"
#include "engine/render/Texture.h"

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Texture t(2, 1);
  t.setPixel32(1, 0, {1, 2, 3, 4});
  try {
    t.loadImage(std::span<const std::uint8_t>(data, size));
  } catch (const engine::FormatError& e) {
    fuzz::checkShort(e.what());
    fuzz::check(t.width() == 2 && t.height() == 1 && t.getPixel32(1, 0) == engine::Color32(1, 2, 3, 4));
    return 0;
  }
  fuzz::check(static_cast<std::int64_t>(t.width()) * t.height() <= engine::Texture::kMaxImagePixels);
  const engine::Texture again = engine::Texture::fromPNG(t.encodeToPNG());
  fuzz::check(again.width() == t.width() && again.height() == t.height() && again.format() == t.format());
  fuzz::check(again.getPixels32() == t.getPixels32());
  return 0;
}
