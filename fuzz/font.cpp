// Fuzz target for fonts: the input is a .ttf/.otf/.ttc file. Checks: a file is either refused
// with a FontFormatError naming it, or every character the input names (and a few common ones)
// can be measured, kerned and drawn into the glyph atlas without a read outside the data.
#include "engine/ui/Font.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet();
  std::unique_ptr<engine::Font> font;
  try {
    font = engine::Font::fromBytes(std::vector<std::uint8_t>(data, data + size), "Fonts/Fuzz.ttf");
  } catch (const engine::FontFormatError& e) {
    fuzz::check(std::string_view(e.what()).starts_with("Fonts/Fuzz.ttf: "));
    return 0;
  }
  std::vector<char32_t> chars = {U'A', U'g', U'0', U' ', U'\u00C5', U'\uAC00', U'\uFFFD', U'\U0001F600'};
  // Characters named by the input's last bytes reach the less common parts of the character map.
  for (std::size_t i = 0; i + 2 <= size && i < 16; i += 2)
    chars.push_back(static_cast<char32_t>(data[size - 1 - i] << 8 | data[size - 2 - i]));
  char32_t previous = U'A';
  for (char32_t c : chars) {
    (void)font->hasCharacter(c);
    (void)font->glyph(c, 20);
    (void)font->kerning(previous, c, 20);
    (void)font->atlasGlyph(c, 24);
    previous = c;
  }
  (void)font->lineHeight(20);
  return 0;
}
