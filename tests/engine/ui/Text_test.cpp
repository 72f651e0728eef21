// Text labels: UTF-8 decoding, measuring without a GPU, wrapping, alignment and glyph quads.
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "UITestSupport.h"
#include "engine/ui/Font.h"

using namespace pelmora;

using namespace engine;

namespace {

// Covers the text path from bytes to geometry: decoding UTF-8, loading fonts, measuring, breaking
// lines and building glyph quads, all without a renderer. Expected widths are computed from the
// font's own advances and kerning instead of fixed numbers, so the checks do not hang on one
// font's exact metrics. The label tests do need the system's default font to be present.
TEST(Utf8, DecodesMultiByteAndReplacesMalformedBytes) {
  EXPECT_EQ(Font::decodeUtf8("A\xC3\xA9\xED\x95\x9C"), (std::u32string{U'A', U'\u00E9', U'\uD55C'}));
  EXPECT_EQ(Font::decodeUtf8("\xF0\x9F\x98\x80"), std::u32string{U'\U0001F600'});
  // A lone continuation byte, a truncated sequence, an overlong form, a surrogate.
  EXPECT_EQ(Font::decodeUtf8("\x80"), std::u32string{U'\uFFFD'});
  // The cut sequence gives one replacement character for each of its two bytes, not one for the
  // whole sequence.
  EXPECT_EQ(Font::decodeUtf8("a\xE2\x82"), (std::u32string{U'a', U'\uFFFD', U'\uFFFD'}));
  // Decoded loosely these two bytes would make a slash; an overlong form must be refused, again
  // byte by byte.
  EXPECT_EQ(Font::decodeUtf8("\xC0\xAF"), (std::u32string{U'\uFFFD', U'\uFFFD'}));
  EXPECT_EQ(Font::decodeUtf8("\xED\xA0\x80").front(), U'\uFFFD');
}

TEST(FontFile, MissingOrBadFontIsAnAssetErrorNamingTheFile) {
  EXPECT_THROW(Font::fromFile("/nonexistent/font.ttf"), AssetError);
  try {
    // The second argument is only a name for the data, and the error has to carry it so that a bad
    // font can be found.
    Font::fromBytes({1, 2, 3, 4}, "junk.ttf");
    FAIL();
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("junk.ttf"), std::string::npos);
  }
}

// The default font's fallback faces are read the first time a character is looked for in them:
// texts on several threads asking at once must see one face, read once.
TEST(DefaultFont, FallbackFacesReadOnFirstNeedAnswerEveryThreadAlike) {
  Font* f = Font::defaultFont();
  ASSERT_NE(f, nullptr) << "the system font (fonts-dejavu-core) is needed";
  constexpr std::array<char32_t, 4> kAsked = {U'\uAC00', U'\u3042', U'A', U'\U0010FFFD'};
  std::vector<std::array<bool, kAsked.size()>> seen(4);
  std::vector<std::thread> threads;
  for (auto& answers : seen)
    threads.emplace_back([&answers, f, &kAsked] {
      for (std::size_t i = 0; i < kAsked.size(); ++i) answers[i] = f->hasCharacter(kAsked[i]);
    });
  for (auto& t : threads) t.join();
  for (std::size_t i = 0; i < kAsked.size(); ++i) {
    SCOPED_TRACE(static_cast<unsigned>(kAsked[i]));
    for (const auto& answers : seen) EXPECT_EQ(answers[i], f->hasCharacter(kAsked[i]));
  }
  EXPECT_TRUE(seen[0][2]);
  EXPECT_FALSE(seen[0][3]);  // a private-use character no face has: every fallback consulted
}

class TextTest : public uitest::UIBench {
 protected:
  Text& label(const std::string& s, Vector2 size) {
    Text& t = rect("Label", {0, 0}, size).sceneObject().addComponent<Text>();
    t.text = s;
    t.fontSize = 20;
    return t;
  }
};

TEST_F(TextTest, SystemFontMeasuresWithoutAGpu) {
  Font* f = Font::defaultFont();
  ASSERT_NE(f, nullptr) << "the system font (fonts-dejavu-core) is needed";
  EXPECT_TRUE(f->hasCharacter(U'A'));
  float one = f->glyph(U'W', 20).advance;
  EXPECT_GT(one, 5);
  // Advances scale linearly with the font size, so doubling 20 to 40 doubles the width.
  EXPECT_NEAR(f->glyph(U'W', 40).advance, 2 * one, 1e-3f);
  Text& t = label("WW", {500, 50});
  // Two advances plus the kerning between the pair, with no extra space at the ends.
  EXPECT_NEAR(t.preferredWidth(), 2 * one + f->kerning(U'W', U'W', 20), 1e-3f);
  EXPECT_NEAR(t.preferredHeight(), f->lineHeight(20), 1e-3f);
}

TEST_F(TextTest, WrapsAtWordsAndHonoursLineBreaks) {
  Font* f = Font::defaultFont();
  ASSERT_NE(f, nullptr);
  float word = f->glyph(U'm', 20).advance * 4;
  // A limit of 2.2 words has room for two words and the space between them but not for a third.
  // The space at the break is dropped, so the first line ends in a letter, and the line feed
  // forces "x" onto its own line.
  auto lines = Text::layoutLines(*f, U"mmmm mmmm mmmm\nx", 20, word * 2.2f);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].chars, U"mmmm mmmm");
  EXPECT_EQ(lines[1].chars, U"mmmm");
  EXPECT_EQ(lines[2].chars, U"x");
  // A word longer than the line is cut inside.
  auto cut = Text::layoutLines(*f, U"mmmmmmmm", 20, word);
  EXPECT_EQ(cut.size(), 2u);
}

TEST_F(TextTest, AlignmentPlacesTheGlyphQuads) {
  Text& t = label("i", {200, 100});
  t.horizontalOverflow = HorizontalWrapMode::Overflow;
  UIMeshBuilder b;
  auto bounds = [&] {
    // The builder is reused for each alignment; without clearing it, the bounds would include
    // quads from the earlier ones.
    b.clear();
    t.populateMesh(b, 1);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (auto& v : b.vertices) {
      minX = std::min(minX, v.position.x);
      maxX = std::max(maxX, v.position.x);
      minY = std::min(minY, v.position.y);
      maxY = std::max(maxY, v.position.y);
    }
    return Rect::minMax(minX, minY, maxX, maxY);
  };
  t.alignment = TextAnchor::UpperLeft;
  Rect ul = bounds();
  EXPECT_EQ(b.vertices.size(), 4u);
  // The 200 x 100 box spans -100..100 by -50..50, so the glyph must start within 10 of the left
  // edge and reach within 20 of the top. The margins leave room for the font's bearings.
  EXPECT_LT(ul.xMin(), -90);
  EXPECT_GT(ul.yMax(), 30);
  t.alignment = TextAnchor::LowerRight;
  Rect lr = bounds();
  EXPECT_GT(lr.xMax(), 90);
  EXPECT_LT(lr.yMin(), -30);
  t.alignment = TextAnchor::MiddleCenter;
  Rect mc = bounds();
  // Centring goes by the advance, while the quad covers the drawn shape, so a few units of
  // difference are allowed.
  EXPECT_NEAR(mc.center().x, 0, 3);
}

TEST_F(TextTest, MissingGlyphsStillLayOut) {
  Text& t = label("\xED\x95\x9C\xEA\xB8\x80 ok", {400, 50});  // Hangul, then Latin
  UIMeshBuilder b;
  t.populateMesh(b, 1);
  // Four vertices per glyph quad, so two letters need eight. It is a lower bound because the font
  // may or may not draw something for the Hangul.
  EXPECT_GE(b.vertices.size(), 4u * 2);  // at least "ok"
  EXPECT_GT(t.preferredWidth(), 0);
}

}  // namespace

// Texts of many languages and sizes fill the glyph atlas over a long run; a full atlas starts
// again (a new generation, which texts key their meshes by) instead of drawing nothing more.
TEST(FontAtlas, AFullAtlasStartsAgainAndTheNextGlyphIsPacked) {
  std::unique_ptr<Font> font = Font::fromFile(Font::kSystemFontPath);
  const std::uint32_t first = font->atlasGeneration();
  int packed = 0;
  for (char32_t c = U'A'; c <= U'z' && font->atlasGeneration() == first; ++c)
    for (int size = 120; size < 200 && font->atlasGeneration() == first; size += 8, ++packed)
      ASSERT_NE(font->atlasGlyph(c, size), nullptr) << "glyph " << packed;
  EXPECT_EQ(font->atlasGeneration(), first + 1);
  // The glyph asked for when the atlas ran full sits in the new one, drawable.
  const AtlasGlyph* g = font->atlasGlyph(U'W', 150);
  ASSERT_NE(g, nullptr);
  EXPECT_GT(g->uvMax.x, g->uvMin.x);
}
