/*
 * Breaks a string into lines and turns them into textured quads. layoutLines() does the breaking
 * and measuring on decoded characters, and both the preferred sizes and the mesh are built on it.
 * Layout uses the font size in canvas units, while glyph images come from the atlas at a whole
 * pixel size and are scaled back. writeMeshKey() gathers values the mesh depends on.
 */
#include "engine/ui/Text.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/ui/RectTransform.h"

namespace pelmora {

namespace engine {

namespace {
// Kerning is added between neighbours only, so the last character contributes just its advance.
float measure(const Font& font, std::u32string_view s, float size) {
  float w = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    w += font.glyph(s[i], size).advance;
    if (i + 1 < s.size()) w += font.kerning(s[i], s[i + 1], size);
  }
  return w;
}
}  // namespace

// A maxWidth of zero or less turns wrapping off. There is always at least one line: an empty
// string gives one empty line.
std::vector<TextLine> Text::layoutLines(const Font& font, std::u32string_view text, float size,
                                        float maxWidth) {
  std::vector<TextLine> out;
  auto push = [&](std::u32string_view s) {
    // Trailing spaces of a wrapped line take no room.
    while (!s.empty() && s.back() == U' ') s.remove_suffix(1);
    out.push_back({std::u32string(s), measure(font, s, size)});
  };
  std::size_t start = 0;
  // `<=` lets a final newline produce its empty last line: "a\n" gives two lines.
  while (start <= text.size()) {
    std::size_t end = text.find(U'\n', start);
    std::u32string_view para = text.substr(start, end == std::u32string_view::npos ? text.npos : end - start);
    // Drops the carriage return of a Windows line ending, which would otherwise be measured and
    // laid out as a character.
    if (!para.empty() && para.back() == U'\r') para.remove_suffix(1);
    if (maxWidth <= 0) {
      out.push_back({std::u32string(para), measure(font, para, size)});
    } else {
      std::size_t lineStart = 0, lastBreak = std::u32string_view::npos;
      float width = 0;
      for (std::size_t i = 0; i < para.size(); ++i) {
        char32_t c = para[i];
        float adv = font.glyph(c, size).advance + (i > lineStart ? font.kerning(para[i - 1], c, size) : 0);
        if (c == U' ') lastBreak = i;
        // A space never starts a new line, and `i > lineStart` leaves each line at least one
        // character, so the loop moves on even when a single glyph is wider than maxWidth.
        if (width + adv > maxWidth && i > lineStart && c != U' ') {
          // Cuts at the last space, or inside the word if the line has none. With 10 per character
          // and a limit of 50, "ab cdef" overflows at "e"; the cut falls at the space, giving "ab"
          // and "cdef".
          std::size_t cut = lastBreak != std::u32string_view::npos && lastBreak > lineStart ? lastBreak : i;
          push(para.substr(lineStart, cut - lineStart));
          lineStart = cut;
          while (lineStart < para.size() && para[lineStart] == U' ') ++lineStart;
          lastBreak = std::u32string_view::npos;
          // Measures what moved to the new line, including the current character, so `continue`
          // must skip adding its advance again. In that example this is "cde", 30 wide. The
          // current character is not a space, so lineStart can't have passed it.
          width = measure(font, para.substr(lineStart, i + 1 - lineStart), size);
          continue;
        }
        width += adv;
      }
      push(para.substr(lineStart));
    }
    if (end == std::u32string_view::npos) break;
    start = end + 1;
  }
  return out;
}

Font* Text::activeFont() const {
  if (Font* f = font.get()) return f;
  return Font::defaultFont();
}

std::vector<TextLine> Text::lines() const {
  Font* f = activeFont();
  if (!f) return {};
  float maxWidth = horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform().rect().width : 0;
  // Zero would switch wrapping off in layoutLines(), so a rectangle without width gets a tiny
  // limit instead.
  if (horizontalOverflow == HorizontalWrapMode::Wrap && maxWidth <= 0) maxWidth = 1e-3f;
  return layoutLines(*f, Font::decodeUtf8(text), static_cast<float>(fontSize), maxWidth);
}

// The widest line with wrapping off, so only newlines in the text break it and the current
// rectangle has no influence.
float Text::preferredWidth() const {
  Font* f = activeFont();
  if (!f) return 0;
  float w = 0;
  for (auto& l : layoutLines(*f, Font::decodeUtf8(text), static_cast<float>(fontSize), 0))
    w = std::max(w, l.width);
  return w;
}

// Counts the lines as they are laid out now, so with wrapping on the result depends on the
// rectangle's current width.
float Text::preferredHeight() const {
  Font* f = activeFont();
  if (!f) return 0;
  auto ls = lines();
  return static_cast<float>(ls.size()) * f->lineHeight(static_cast<float>(fontSize)) * lineSpacing;
}

std::shared_ptr<Texture> Text::mainTexture() const {
  Font* f = activeFont();
  return f ? f->atlasTexture() : nullptr;
}

void Text::populateMesh(UIMeshBuilder& out, float pixelScale) const {
  Font* f = activeFont();
  if (!f || text.empty() || fontSize <= 0) return;
  // The negated test also catches NaN.
  if (!(pixelScale > 0)) pixelScale = 1;
  const float size = static_cast<float>(fontSize);
  // Size 14 at a scale of 1.5 asks the atlas for 21-pixel glyphs, and toLocal = 14 / 21 brings
  // them back to canvas units. Rounding affects only the glyph images; line breaks and advances
  // use the unrounded size.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(size * pixelScale)));
  const float toLocal = size / static_cast<float>(pixelSize);  // atlas pixels to canvas units
  Rect r = rectTransform().rect();
  auto ls = lines();
  float step = f->lineHeight(size) * lineSpacing;
  float ascent = f->ascent(size);
  // The nine anchors form a grid read row by row from the top left: value 5 is row 1, column 2,
  // the middle right.
  int row = static_cast<int>(alignment) / 3, column = static_cast<int>(alignment) % 3;
  std::size_t count = ls.size();
  if (verticalOverflow == VerticalWrapMode::Truncate && step > 0) {
    // Only whole lines that fit (at least one, as labels do).
    auto fit = static_cast<std::size_t>(std::max(1.0f, std::floor((r.height + 1e-3f) / step)));
    count = std::min(count, fit);
  }
  // Uses the lines left after truncation, so middle and bottom alignment place the visible block.
  float block = step * static_cast<float>(count);
  float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + block * 0.5f : r.yMin() + block;
  // Draws the whole text once, moved by `offset`. y grows upwards, so each further line lowers the
  // baseline by one step.
  auto emit = [&](Vector2 offset, Color tint) {
    for (std::size_t i = 0; i < count; ++i) {
      const TextLine& line = ls[i];
      float baseline = top - ascent - step * static_cast<float>(i) + offset.y;
      float pen = (column == 0   ? r.xMin()
                   : column == 1 ? r.center().x - line.width * 0.5f
                                 : r.xMax() - line.width) +
                  offset.x;
      for (std::size_t k = 0; k < line.chars.size(); ++k) {
        char32_t c = line.chars[k];
        // Spaces, tabs and glyphs without width add no quad, but the pen still advances past them.
        if (c != U' ' && c != U'\t')
          if (const AtlasGlyph* g = f->atlasGlyph(c, pixelSize); g && g->x1 > g->x0)
            out.addQuad({pen + g->x0 * toLocal, baseline + g->y0 * toLocal},
                        {pen + g->x1 * toLocal, baseline + g->y1 * toLocal}, g->uvMin, g->uvMax, tint);
        pen += f->glyph(c, size).advance;
        if (k + 1 < line.chars.size()) pen += f->kerning(c, line.chars[k + 1], size);
      }
    }
  };
  // The effect's copies go first, so the text itself lies on top of them.
  if (effect != TextEffect::None && effectColor.a > 0) {
    Color tint = effectColor;
    // The effect fades with the text: an effect alpha of 0.5 under a text alpha of 0.8 gives 0.4.
    tint.a *= color.a;
    const Vector2 d = effectDistance;
    if (effect == TextEffect::Shadow) {
      // y is negated, so a positive distance drops the shadow downwards. The outline below needs
      // no such choice, as it draws copies in eight directions.
      emit({d.x, -d.y}, tint);
    } else {
      for (Vector2 o : {Vector2{d.x, d.y}, Vector2{-d.x, d.y}, Vector2{d.x, -d.y}, Vector2{-d.x, -d.y},
                        Vector2{d.x, 0}, Vector2{-d.x, 0}, Vector2{0, d.y}, Vector2{0, -d.y}})
        emit(o, tint);
    }
  }
  emit({0, 0}, color);
}

// A new field that changes what populateMesh() produces must be added here too, or two different
// meshes could share a key.
void Text::writeMeshKey(UIMeshKey& key, float pixelScale) const {
  Graphic::writeMeshKey(key, pixelScale);
  // Glyphs keep their place in a font's atlas once packed, until the atlas is restarted.
  key.add(activeFont());
  if (const Font* f = activeFont()) key.add(f->atlasGeneration());
  key.add(std::string_view(text));
  key.add(fontSize);
  key.add(alignment);
  key.add(lineSpacing);
  key.add(horizontalOverflow);
  key.add(verticalOverflow);
  key.add(effect);
  key.add(effectColor);
  key.add(effectDistance);
}

PELMORA_COMPONENT(Text, "Text") {
  t.base<Graphic>();
  t.field("text", &Text::text);
  // A font file that cannot be read is an error naming it; the label still shows, in the default font.
  t.field("font", &Text::font, [](Text& c, const nlohmann::json& j, LoadContext& ctx) {
    // Only a FontFormatError is absorbed here; other errors pass on to the caller.
    try {
      reflect::Codec<Ref<Font>>::read(j, c.font, ctx);
    } catch (const FontFormatError& e) {
      log::error(std::string(e.what()) + " (the text uses the default font)");
      c.font = {};
    }
  });
  t.field("fontSize", &Text::fontSize);
  std::vector<std::pair<std::string, TextAnchor>> anchors;
  // Needs kTextAnchorNames to follow the enum's order from 0 to 8, the same numbering
  // populateMesh() splits into row and column.
  for (int i = 0; i < 9; ++i) anchors.emplace_back(kTextAnchorNames[i], static_cast<TextAnchor>(i));
  t.enumField("alignment", &Text::alignment, anchors);
  t.field("lineSpacing", &Text::lineSpacing);
  t.enumField("horizontalOverflow", &Text::horizontalOverflow,
              {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
  t.enumField("verticalOverflow", &Text::verticalOverflow,
              {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});
  t.enumField("effect", &Text::effect,
              {{"None", TextEffect::None}, {"Shadow", TextEffect::Shadow}, {"Outline", TextEffect::Outline}});
  t.field("effectColor", &Text::effectColor);
  t.field("effectDistance", &Text::effectDistance);
}

}  // namespace engine

}  // namespace pelmora
