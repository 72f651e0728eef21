// A text label: UTF-8 text in a font at a size, aligned in its rectangle, wrapped at word
// boundaries when asked. Laying out and measuring need no GPU; drawing samples the font's glyph
// atlas at the screen's pixel size, so scaled canvases stay sharp.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace pelmora {

namespace engine {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
/// A copy of the glyphs drawn behind the text so it reads over any background: one copy moved
/// down and right (Shadow) or eight around it (Outline).
enum class TextEffect { None = 0, Shadow = 1, Outline = 2 };

/// One laid-out line: the characters and the width they take.
struct TextLine {
  std::u32string chars;
  float width = 0;
};

class Text : public Graphic {
 public:
  std::string text;
  /// Missing: the default (system) font.
  Ref<Font> font;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  TextEffect effect = TextEffect::None;
  /// The effect's colour; its alpha is multiplied by the text's.
  Color effectColor{0, 0, 0, 0.5f};
  /// How far the effect's copies lie from the text, in canvas units (x right, y down).
  Vector2 effectDistance{1, 1};

  Text() { color = Color{0.196f, 0.196f, 0.196f, 1}; }

  /// The font in use (the default font when none is set); nullptr when no font exists.
  Font* activeFont() const;
  /// Lines as drawn in the current rectangle (wrapped to its width when wrapping is on).
  std::vector<TextLine> lines() const;
  /// Width of the widest line without wrapping, and the height of all lines.
  float preferredWidth() const;
  float preferredHeight() const;

  /// Splits `text` into lines at line breaks and, when `maxWidth` is positive, at word
  /// boundaries (or inside a word longer than a line).
  static std::vector<TextLine> layoutLines(const Font& font, std::u32string_view text, float size,
                                           float maxWidth);

  std::shared_ptr<Texture> mainTexture() const override;
  void populateMesh(UIMeshBuilder& out, float pixelScale) const override;

 protected:
  void writeMeshKey(UIMeshKey& key, float pixelScale) const override;
};

}  // namespace engine

}  // namespace pelmora
