// Font files that are cut short or whose tables point outside their data: each is refused with an
// error naming the file before the TrueType reader touches it; the installed fonts still read.
#include "engine/ui/FontCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

using namespace pelmora;

using namespace engine;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty result rather than an error; the tests use that to
// skip when a font is not installed.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Font files store numbers with the high byte first, so the bytes 1, 2 read as 258. Nothing checks
// the range here: the caller must keep `at + bytes` inside the data and `bytes` at 4 or fewer.
std::uint32_t get(const Bytes& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}
// The reverse of get: the lowest byte goes last, and bits that do not fit in `bytes` are dropped.
void put(Bytes& b, std::size_t at, int bytes, std::uint32_t v) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
}

/// Where a table's directory entry is (a font of one face, as the system's DejaVu Sans is).
std::size_t entry(const Bytes& b, const char* tag) {
  // The table count is at byte 4 and the entries start at byte 12, 16 bytes each: tag, checksum,
  // offset at +8 and length at +12.
  for (std::size_t i = 0, n = get(b, 4, 2); i < n; ++i)
    if (std::memcmp(&b[12 + 16 * i], tag, 4) == 0) return 12 + 16 * i;
  ADD_FAILURE() << "no table " << tag;
  return 0;
}
// Gives the table's own position in the file, taken from the offset field of its directory entry.
std::size_t table(const Bytes& b, const char* tag) { return get(b, entry(b, tag) + 8, 4); }

/// Where glyph `g`'s outline starts (long or short locations, as the font has them).
std::size_t glyphAt(const Bytes& b, std::size_t g) {
  // The field at +50 of 'head' tells the width of the locations. Short ones are 2 bytes and hold
  // half the real offset, hence the doubling; long ones are 4 bytes and hold it as it is.
  const bool shortLoca = get(b, table(b, "head") + 50, 2) == 0;
  const std::size_t loca = table(b, "loca");
  return table(b, "glyf") + (shortLoca ? 2 * get(b, loca + 2 * g, 2) : get(b, loca + 4 * g, 4));
}

/// The first glyph whose outline is of the kind asked for (contours > 0, or a composite).
std::size_t firstGlyph(const Bytes& b, bool composite) {
  for (std::size_t g = 1; g < get(b, table(b, "maxp") + 4, 2); ++g) {
    // Two equal locations mean a glyph with no outline, such as a space, so there is no header to
    // read.
    if (glyphAt(b, g) == glyphAt(b, g + 1)) continue;
    // The contour count is signed, and a negative one marks a composite. A simple glyph needs at
    // least two contours here, because one of the damage cases compares its first two contour
    // ends.
    const auto contours = static_cast<std::int16_t>(get(b, glyphAt(b, g), 2));
    if (composite ? contours < 0 : contours > 1) return g;
  }
  ADD_FAILURE() << "no such glyph";
  return 0;
}

class FontCheckTest : public ::testing::Test {
 protected:
  // The undamaged system font is the base for the damage in these tests. Without it they are
  // skipped, not failed.
  void SetUp() override {
    font_ = readFile(Font::kSystemFontPath);
    if (font_.empty()) GTEST_SKIP() << Font::kSystemFontPath << " is not installed (fonts-dejavu-core)";
  }
  Bytes font_;
};

TEST_F(FontCheckTest, TheInstalledFontsRead) {
  for (const char* path : {Font::kSystemFontPath, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                           "/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                           "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}) {
    // Fonts other than the system one are optional, so a missing file is passed over and the rest
    // are still checked.
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(path);
    const fontcheck::Result r = fontcheck::check(readFile(path));
    EXPECT_EQ(r.problem, "");
    EXPECT_GE(r.offset, 0);
  }
  const std::unique_ptr<Font> f = Font::fromFile(Font::kSystemFontPath);
  EXPECT_TRUE(f->hasCharacter(U'A'));
  EXPECT_GT(f->glyph(U'A', 20).advance, 5);
  EXPECT_NE(f->atlasGlyph(U'\u00C5', 32), nullptr);  // a composite glyph: A and a ring
}

TEST_F(FontCheckTest, ABrokenFontIsRefusedNamingTheFileAndWhatIsWrong) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* problem;
  };
  // Each damage breaks one thing and leaves the rest readable, so that the check gets as far as
  // the part named. A cut to 100 bytes, for example, keeps the 12-byte header but has room for
  // just five whole directory entries (12 + 5 * 16 = 92).
  const Case cases[] = {
      {"cut to 10 %", [](Bytes& b) { b.resize(b.size() / 10); }, "table 'glyf' lies outside the file"},
      {"cut to 11 bytes", [](Bytes& b) { b.resize(11); }, "the file is too short (11 bytes)"},
      {"cut inside the table directory", [](Bytes& b) { b.resize(100); },
       "the table directory runs past the end of the file"},
      {"a table length past the end",
       [](Bytes& b) { put(b, entry(b, "hmtx") + 12, 4, static_cast<std::uint32_t>(b.size())); },
       "table 'hmtx' lies outside the file"},
      {"more glyphs than metrics", [](Bytes& b) { put(b, table(b, "maxp") + 4, 2, 65535); },
       "the 'hmtx' table has 24982 bytes"},
      {"no advances", [](Bytes& b) { put(b, table(b, "hhea") + 34, 2, 0); }, "lists no glyph advances"},
      {"zero units per em", [](Bytes& b) { put(b, table(b, "head") + 18, 2, 0); }, "units per em of 0"},
      {"a glyph location past 'glyf'",
       [](Bytes& b) {
         // Overwrites the location of glyph 40 with the largest value of its width, or the largest
         // positive one for long locations.
         const bool shortLoca = get(b, table(b, "head") + 50, 2) == 0;
         put(b, table(b, "loca") + (shortLoca ? 2 * 40 : 4 * 40), shortLoca ? 2 : 4,
             shortLoca ? 0xFFFF : 0x7FFFFFFF);
       },
       "lies outside the 'glyf' table"},
      {"contour ends that go back",
       [](Bytes& b) {
         const std::size_t g = glyphAt(b, firstGlyph(b, false));
         // A glyph's header takes 10 bytes and its contour ends follow, 2 bytes each. The first
         // end is made one more than the second; with ends 7 and 15 it would become 16.
         put(b, g + 10, 2, get(b, g + 12, 2) + 1);
       },
       "its contour ends do not increase"},
      {"a point count past the glyph's data",
       [](Bytes& b) {
         const std::size_t g = glyphAt(b, firstGlyph(b, false));
         const std::size_t contours = get(b, g, 2);
         // The last contour end is the index of the last point, so 60000 claims 60001 points, far
         // more than the glyph stores.
         put(b, g + 10 + 2 * (contours - 1), 2, 60000);
       },
       "run past its data"},
      {"a composite made of itself",
       [](Bytes& b) {
         const std::size_t g = firstGlyph(b, true);
         // In a composite, the first part's flags follow the 10-byte header and its glyph number
         // is at +12. Pointing that at the glyph itself would make a reader that follows parts
         // recurse without end.
         put(b, glyphAt(b, g) + 12, 2, static_cast<std::uint32_t>(g));
       },
       "is made of itself"},
      {"a composite naming a glyph the font lacks",
       [](Bytes& b) { put(b, glyphAt(b, firstGlyph(b, true)) + 12, 2, 65000); }, "a part names glyph 65000"},
      {"a character map past its table",
       [](Bytes& b) {
         const std::size_t cmap = table(b, "cmap");
         // All the encoding records, 8 bytes each from +4, get the bad offset, so the result does
         // not depend on which map the reader picks.
         for (std::size_t i = 0, n = get(b, cmap + 2, 2); i < n; ++i)
           put(b, cmap + 4 + 8 * i + 4, 4, 0x00FFFFFF);
       },
       "the character map lies outside the 'cmap' table"},
      {"a kerning lookup past 'GPOS'", [](Bytes& b) { put(b, table(b, "GPOS") + 8, 2, 0xFFF0); },
       "the 'GPOS' lookups run past it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Works on a fresh copy, so damage never adds up from one case to the next.
    Bytes damaged = font_;
    c.damage(damaged);
    try {
      (void)Font::fromBytes(std::move(damaged), "Fonts/Broken.ttf");
      ADD_FAILURE() << "read";
    } catch (const FontFormatError& e) {
      const std::string message = e.what();
      // rfind from position 0 tests for a prefix: the message must begin with the name given to
      // fromBytes. The problem may stand anywhere after it.
      EXPECT_EQ(message.rfind("Fonts/Broken.ttf: not a usable font: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
  }
}

TEST(FontCheck, ACompactOutlineFontWhoseIndexesDoNotFitIsRefused) {
  const char* path = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  const Bytes collection = readFile(path);
  if (collection.empty()) GTEST_SKIP() << path << " is not installed (fonts-noto-cjk)";
  // The collection's first font, and its CFF table's directory entry.
  const std::size_t font = get(collection, 12, 4);
  std::size_t cff = 0;
  for (std::size_t i = 0, n = get(collection, font + 4, 2); i < n; ++i)
    if (std::memcmp(&collection[font + 12 + 16 * i], "CFF ", 4) == 0) cff = font + 12 + 16 * i;
  ASSERT_NE(cff, 0u);
  // Table offsets in a collection count from the start of the whole file, so the font's own offset
  // is not added.
  const std::size_t data = get(collection, cff + 8, 4);
  // Byte 2 of the CFF data is its header size, where the name index begins; the index's offset
  // width follows its 2-byte count. The second case shortens the table's length to 12 in the
  // directory, so the indexes no longer fit.
  const std::pair<std::function<void(Bytes&)>, const char*> cases[] = {
      {[&](Bytes& b) { put(b, data + get(b, data + 2, 1) + 2, 1, 0); },
       "the CFF name index has offsets of 0 bytes"},
      {[&](Bytes& b) { put(b, cff + 12, 4, 12); }, "runs past the 'CFF ' table"},
  };
  for (const auto& [damage, problem] : cases) {
    Bytes damaged = collection;
    damage(damaged);
    const fontcheck::Result r = fontcheck::check(damaged);
    EXPECT_NE(r.problem.find(problem), std::string::npos) << r.problem;
  }
}

TEST_F(FontCheckTest, EveryCutOfTheFileIsRefusedOrReadsSafely) {
  // Cuts at many lengths (the sanitizer builds catch any read outside the data).
  for (std::size_t size = 0; size < font_.size(); size += 1999) {
    Bytes cut(font_.begin(), font_.begin() + static_cast<std::ptrdiff_t>(size));
    try {
      const std::unique_ptr<Font> f = Font::fromBytes(std::move(cut), "cut.ttf");
      ADD_FAILURE() << "a font cut to " << size << " bytes was read";
    } catch (const FontFormatError&) {
    }
  }
}

TEST_F(FontCheckTest, ATextNamingABrokenFontLogsItAndKeepsTheDefaultFont) {
  // The process id in the directory name keeps test processes that run at the same time from
  // sharing files.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("pelmora-font-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "Fonts");
  {
    std::ofstream out(root / "Fonts/Broken.ttf", std::ios::binary);
    out.write(reinterpret_cast<const char*>(font_.data()), static_cast<std::streamsize>(font_.size() / 10));
  }
  Assets::setRoot(root.string());
  World world;
  // The capture has to exist before the scene is read, as the error is logged during loading.
  LogCapture log;
  const std::string scene =
      R"({"objects": [{"name": "Label", "components": [{"type": "Text", "text": "Hi", "font": {"asset": "Fonts/Broken"}}]}]})";
  std::vector<SceneObject*> roots = scenefile::readText(world, scene, "Scene.json");
  // The asset root is static state. It is set back and the files are removed before the
  // assertions, since a failing ASSERT leaves the test at once and would skip the cleanup.
  Assets::setRoot("");
  std::filesystem::remove_all(root);
  ASSERT_EQ(roots.size(), 1u);
  Text* text = roots[0]->getComponent<Text>();
  ASSERT_NE(text, nullptr);
  // The broken font does not stop the scene from loading: the label exists, its font reference is
  // empty, and the font it draws with is the default one.
  EXPECT_FALSE(text->font);
  EXPECT_TRUE(log.contains(LogLevel::Error,
                           "Fonts/Broken.ttf: not a usable font: table 'glyf' lies outside the file"));
  EXPECT_EQ(text->activeFont(), Font::defaultFont());
}

}  // namespace
