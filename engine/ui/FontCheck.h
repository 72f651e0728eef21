// Checks a font file's tables before stb_truetype reads them. stb_truetype trusts every offset,
// length and count it finds, so a cut or corrupt file would make it read outside the data (or
// stop on an assertion). What it reads is checked here: the table directory, the character map,
// the metrics, the glyph locations and every glyph's outline (TrueType), the CFF indexes and
// dictionaries (OpenType), and the kerning tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pelmora {

namespace engine::fontcheck {

struct Result {
  int offset = -1;      ///< where the first font of the file starts (a collection holds several)
  std::string problem;  ///< empty when stb_truetype may read the font
};

/// Checks the first font of a .ttf, .otf or .ttc file.
Result check(std::span<const std::uint8_t> data);

}  // namespace engine::fontcheck

}  // namespace pelmora
