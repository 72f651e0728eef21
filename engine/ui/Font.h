// A TrueType font for text labels, read with stb_truetype: metrics for laying out and measuring
// text (no GPU needed) and a glyph atlas texture, filled on demand, for drawing it. A font may
// have fallback faces that supply characters its own face lacks (Hangul, for instance).
// The default font's fallbacks are found and read only when a text first needs a character that
// the faces before them lack: most starts draw Latin text alone and never read the large CJK face.
// The default font is the system's DejaVu Sans (Debian package fonts-dejavu-core).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"

namespace pelmora {

namespace engine {

/// Where one glyph sits relative to the pen on the baseline, in y-up units of the asked size.
struct GlyphMetrics {
  float advance = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounding box
};

/// A glyph rasterised into the atlas at a whole pixel size.
struct AtlasGlyph {
  Vector2 uvMin, uvMax;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box in pixels, y-up, relative to pen and baseline
};

/// A font file that cannot be read safely (cut short, tables out of place): an AssetError naming it.
class FontFormatError : public AssetError {
 public:
  using AssetError::AssetError;
};

class Font final : public Object {
 public:
  static constexpr const char* kSystemFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr int kAtlasSize = 1024;

  ~Font() override;

  /// Reads a TTF/OTF/TTC file. Throws AssetError naming the file when it is missing or unreadable.
  static std::unique_ptr<Font> fromFile(const std::string& path);
  /// Throws FontFormatError naming `name` when the bytes are not a font or one whose tables are
  /// not consistent with the file (each is checked before it is read).
  static std::unique_ptr<Font> fromBytes(std::vector<std::uint8_t> bytes, const std::string& name);
  /// The system font (env PELMORA_FONT overrides the path; a bad one is logged as an error and the
  /// system font is used instead), with an installed CJK font (Noto Sans CJK) and a Hangul font
  /// (NanumGothic) as fallbacks; nullptr, with one error logged, when no font can be read.
  static Font* defaultFont();

  /// Adds a face consulted for characters the earlier faces lack.
  void addFallback(std::unique_ptr<Font> fallback);
  bool hasCharacter(char32_t c) const;

  /// Vertical metrics at `size` (the em size in canvas units).
  float ascent(float size) const;
  float descent(float size) const;  // negative: below the baseline
  float lineHeight(float size) const;
  GlyphMetrics glyph(char32_t c, float size) const;
  float kerning(char32_t left, char32_t right, float size) const;

  /// The glyph at a whole pixel size, rasterised into the atlas on first use; nullptr when the
  /// atlas is full (logged once).
  const AtlasGlyph* atlasGlyph(char32_t c, int pixelSize);
  /// Counts the times the atlas was emptied to make room: a text's mesh built with an older
  /// generation has stale places in it.
  std::uint32_t atlasGeneration() const { return atlasGeneration_; }
  /// White pixels whose alpha is the glyph coverage.
  const std::shared_ptr<Texture>& atlasTexture() const { return atlas_; }

  /// Decodes UTF-8; malformed bytes become U+FFFD.
  static std::u32string decodeUtf8(std::string_view text);

 private:
  Font();
  struct Face;
  struct FaceSlot;
  struct Located;
  Located locate(char32_t c) const;
  static std::unique_ptr<Face> readFace(std::vector<std::uint8_t> bytes, const std::string& name);
  /// Adds a fallback read by `load` (nullptr: none to be had) the first time a character is
  /// looked for in it.
  void addLazyFallback(std::function<std::unique_ptr<Face>()> load);

  // The first face is always read; the others are consulted in order.
  std::vector<std::unique_ptr<FaceSlot>> faces_;
  std::shared_ptr<Texture> atlas_;
  struct Packer {
    int x = 1, y = 1, rowHeight = 0;
  } packer_;
  struct Entry;
  std::vector<std::unique_ptr<Entry>> entries_;
  bool atlasFullLogged_ = false;
  std::uint32_t atlasGeneration_ = 0;
  // A full atlas holding fewer glyphs than this is full with what is in use: restarting it
  // would only fill it again.
  static constexpr std::size_t kGlyphsBeforeRestart = 64;
  void restartAtlas();
};

}  // namespace engine

}  // namespace pelmora
