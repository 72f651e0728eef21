#include "engine/ui/Font.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/platform/AssetFiles.h"
#include "engine/ui/FontCheck.h"
#include "stb_truetype.h"

#if PELMORA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace pelmora {

namespace engine {

// stb_truetype does not copy the font: info points into data, so data must stay unchanged while
// the face is in use.
struct Font::Face {
  std::vector<std::uint8_t> data;
  stbtt_fontinfo info{};
  float unitsPerEm = 1;  // scale for an em of one unit
  int ascent = 0, descent = 0, lineGap = 0;
};

// A face, or the means to read it when it is first consulted. Reading is once only, also when
// texts on several threads consult the slot at once.
struct Font::FaceSlot {
  std::unique_ptr<Face> face;
  // Set when the slot is made and never changed after, so every thread may read it.
  std::function<std::unique_ptr<Face>()> load;
  std::once_flag loaded;

  const Face* get() {
    if (load) std::call_once(loaded, [this] { face = load(); });
    return face.get();
  }
};

struct Font::Located {
  const Face* face;
  int index;  // glyph index in that face; 0 is the face's "missing" box
};

// An unordered_map keeps its elements in place when it grows, so pointers handed out by atlasGlyph
// survive later insertions.
struct Font::Entry {
  std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;
};

namespace {
// The size fills the upper 32 bits and the character the lower: 'A' (0x41) at 16 pixels gives
// 0x1000000041.
std::uint64_t glyphKey(char32_t c, int pixelSize) {
  return (static_cast<std::uint64_t>(pixelSize) << 32) | static_cast<std::uint64_t>(c);
}
}  // namespace

Font::Font() {
  atlas_ = std::make_shared<Texture>(kAtlasSize, kAtlasSize, TextureFormat::RGBA32);
  atlas_->setName("Font Atlas");
  atlas_->setWrapMode(TextureWrapMode::Clamp);
  // Opaque white texel at (0, 0) for untextured quads that share the atlas.
  atlas_->setPixel32(0, 0, Color32(255, 255, 255, 255));
  // atlasGlyph reads entries_.front() without a check, so one entry must exist from the start.
  entries_.push_back(std::make_unique<Entry>());
}

// Defined here because the unique_ptr members need the complete Face and Entry types to destroy
// them.
Font::~Font() = default;

std::unique_ptr<Font::Face> Font::readFace(std::vector<std::uint8_t> bytes, const std::string& name) {
  auto face = std::make_unique<Face>();
  face->data = std::move(bytes);
  // stb_truetype trusts the file's offsets and counts: they are checked first.
  const fontcheck::Result checked = fontcheck::check(face->data);
  if (!checked.problem.empty()) throw FontFormatError(name + ": not a usable font: " + checked.problem);
  if (!stbtt_InitFont(&face->info, face->data.data(), checked.offset))
    throw FontFormatError(name + ": not a TrueType or OpenType font");
  face->unitsPerEm = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  return face;
}

std::unique_ptr<Font> Font::fromBytes(std::vector<std::uint8_t> bytes, const std::string& name) {
  auto slot = std::make_unique<FaceSlot>();
  slot->face = readFace(std::move(bytes), name);
  std::unique_ptr<Font> f(new Font());
  f->setName(std::filesystem::path(name).stem().string());
  f->faces_.push_back(std::move(slot));
  return f;
}

namespace {
std::vector<std::uint8_t> readFontFile(const std::string& path) {
  // Read as assets are: a file too large for any font is refused before it is read.
  std::optional<std::vector<std::uint8_t>> bytes = AssetFiles::readFileBytes(path);
  if (!bytes) throw AssetError(path + ": font file not found");
  return std::move(*bytes);
}
}  // namespace

std::unique_ptr<Font> Font::fromFile(const std::string& path) { return fromBytes(readFontFile(path), path); }

namespace {
/// The file fontconfig picks for `pattern` ("DejaVu Sans", "NanumGothic:lang=ko"), when that file
/// has `needed`; empty without fontconfig or without a match.
std::string systemFontFile(const char* pattern, char32_t needed) {
#if PELMORA_HAVE_FONTCONFIG
  std::string file;
  // Loaded once: reading the configuration and the font caches is most of a lookup's time.
  static const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> loaded(FcInitLoadConfigAndFonts(),
                                                                            &FcConfigDestroy);
  FcConfig* config = loaded.get();
  if (!config) return file;
  if (FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, p, &result)) {
      FcChar8* path = nullptr;
      FcCharSet* chars = nullptr;
      // fontconfig always answers with some font; keep it only when it has the characters asked for.
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
          FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch &&
          FcCharSetHasChar(chars, needed))
        file = reinterpret_cast<const char*>(path);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(p);
  }
  return file;
#else
  (void)pattern;
  (void)needed;
  return {};
#endif
}
}  // namespace

Font* Font::defaultFont() {
  static std::unique_ptr<Font> font = []() -> std::unique_ptr<Font> {
    const char* env = std::getenv("PELMORA_FONT");
    std::string path = systemFontFile("DejaVu Sans", U'A');
    if (path.empty()) path = kSystemFontPath;
    std::unique_ptr<Font> f;
    if (env && *env) {
      try {
        f = fromFile(env);
      } catch (const std::exception& e) {
        log::error(std::string("PELMORA_FONT: ") + e.what() + "; using " + path + " instead");
      }
    }
    if (!f) {
      try {
        f = fromFile(path);
      } catch (const std::exception& e) {
        log::error(std::string("No font for text labels: ") + e.what() + " (install fonts-dejavu-core)");
        return nullptr;
      }
    }
    // Japanese and Chinese, then Hangul, where such fonts are installed: fontconfig's choice,
    // else the usual Debian files. The CJK face goes first so that kana and ideographs of one
    // text come from one face (NanumGothic has some of them, in another style); it carries
    // Hangul too. Without it, Korean still reads through a Hangul face.
    struct Group {
      const char* pattern;
      char32_t needed;
      std::vector<const char*> files;
    };
    for (Group group : {Group{"Noto Sans CJK JP:lang=ja",
                              U'\u3042',
                              {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}},
                        Group{"NanumGothic:lang=ko",
                              U'\uAC00',
                              {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf",
                               "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf",
                               "/usr/share/fonts/truetype/baekmuk/gulim.ttf"}}}) {
      f->addLazyFallback([group]() -> std::unique_ptr<Face> {
        const std::string chosen = systemFontFile(group.pattern, group.needed);
        std::vector<std::string> files;
        if (!chosen.empty()) files.push_back(chosen);
        files.insert(files.end(), group.files.begin(), group.files.end());
        for (const std::string& file : files) {
          std::error_code ec;
          if (!std::filesystem::is_regular_file(file, ec)) continue;
          try {
            return readFace(readFontFile(file), file);  // one face of each kind is enough
          } catch (const std::exception& e) {
            log::warning(e.what());
          }
        }
        return nullptr;
      });
    }
    return f;
  }();
  return font.get();
}

// Takes over the faces in their order; the emptied font and its atlas are then destroyed. Glyphs
// already cached here are left as they are.
void Font::addFallback(std::unique_ptr<Font> fallback) {
  if (!fallback) return;
  for (auto& face : fallback->faces_) faces_.push_back(std::move(face));
}

void Font::addLazyFallback(std::function<std::unique_ptr<Face>()> load) {
  auto slot = std::make_unique<FaceSlot>();
  slot->load = std::move(load);
  faces_.push_back(std::move(slot));
}

Font::Located Font::locate(char32_t c) const {
  for (const auto& slot : faces_) {
    const Face* face = slot->get();
    if (face == nullptr) continue;
    int index = stbtt_FindGlyphIndex(&face->info, static_cast<int>(c));
    // A character map may name glyphs the font does not have: those read as missing.
    if (index != 0 && index < face->info.numGlyphs) return {face, index};
  }
  return {faces_.front()->face.get(), 0};
}

bool Font::hasCharacter(char32_t c) const { return locate(c).index != 0; }

float Font::ascent(float size) const {
  const Face& f = *faces_.front()->face;
  return f.ascent * f.unitsPerEm * size;
}
float Font::descent(float size) const {
  const Face& f = *faces_.front()->face;
  return f.descent * f.unitsPerEm * size;
}
float Font::lineHeight(float size) const {
  const Face& f = *faces_.front()->face;
  return (f.ascent - f.descent + f.lineGap) * f.unitsPerEm * size;
}

GlyphMetrics Font::glyph(char32_t c, float size) const {
  Located l = locate(c);
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&l.face->info, l.index, &advance, &lsb);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBox(&l.face->info, l.index, &x0, &y0, &x1, &y1);
  // The scale comes from the face that supplied the glyph, since a fallback may use a different
  // number of units per em.
  float k = l.face->unitsPerEm * size;
  return {advance * k, x0 * k, y0 * k, x1 * k, y1 * k};
}

float Font::kerning(char32_t left, char32_t right, float size) const {
  Located a = locate(left), b = locate(right);
  // Glyph indices have meaning within one face, so a pair from two faces gets no kerning.
  if (a.face != b.face) return 0;
  return stbtt_GetGlyphKernAdvance(&a.face->info, a.index, b.index) * a.face->unitsPerEm * size;
}

const AtlasGlyph* Font::atlasGlyph(char32_t c, int pixelSize) {
  if (pixelSize < 1) pixelSize = 1;
  auto& glyphs = entries_.front()->glyphs;
  std::uint64_t key = glyphKey(c, pixelSize);
  if (auto it = glyphs.find(key); it != glyphs.end()) return &it->second;
  Located l = locate(c);
  float scale = l.face->unitsPerEm * static_cast<float>(pixelSize);
  int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  stbtt_GetGlyphBitmapBox(&l.face->info, l.index, scale, scale, &ix0, &iy0, &ix1, &iy1);
  int w = ix1 - ix0, h = iy1 - iy0;
  AtlasGlyph g;
  if (w > 0 && h > 0) {
    if (packer_.x + w + 1 > kAtlasSize) {
      packer_.x = 1;
      packer_.y += packer_.rowHeight + 1;
      packer_.rowHeight = 0;
    }
    if (w + 2 <= kAtlasSize && packer_.y + h + 1 > kAtlasSize && glyphs.size() >= kGlyphsBeforeRestart) {
      // Full with glyphs of earlier texts (another language, another screen size): start the atlas
      // again. Texts key their meshes by the atlas generation, so they are laid out anew.
      restartAtlas();
      return atlasGlyph(c, pixelSize);
    }
    if (packer_.y + h + 1 > kAtlasSize || w + 2 > kAtlasSize) {
      if (!atlasFullLogged_)
        log::warning("The glyph atlas of font '" + name() + "' is full; some text is not drawn.");
      atlasFullLogged_ = true;
      return nullptr;
    }
    std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    stbtt_MakeGlyphBitmap(&l.face->info, bitmap.data(), w, h, w, scale, scale, l.index);
    // stb rows run top-down; texture rows bottom-up.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        atlas_->setPixel32(packer_.x + x, packer_.y + (h - 1 - y),
                           Color32(255, 255, 255, bitmap[static_cast<std::size_t>(y * w + x)]));
    atlas_->apply();
    float inv = 1.0f / kAtlasSize;
    g.uvMin = {packer_.x * inv, packer_.y * inv};
    g.uvMax = {(packer_.x + w) * inv, (packer_.y + h) * inv};
    packer_.x += w + 1;
    packer_.rowHeight = std::max(packer_.rowHeight, h);
  }
  // The bitmap box is y-down from the baseline.
  g.x0 = static_cast<float>(ix0);
  g.x1 = static_cast<float>(ix1);
  g.y0 = static_cast<float>(-iy1);
  g.y1 = static_cast<float>(-iy0);
  return &glyphs.emplace(key, g).first->second;
}

void Font::restartAtlas() {
  entries_.front()->glyphs.clear();
  packer_ = Packer();
  for (int y = 0; y < kAtlasSize; ++y)
    for (int x = 0; x < kAtlasSize; ++x) atlas_->setPixel32(x, y, Color32(255, 255, 255, 0));
  atlas_->setPixel32(0, 0, Color32(255, 255, 255, 255));
  atlas_->apply();
  ++atlasGeneration_;
}

std::u32string Font::decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // Stray continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up get length 0 and are rejected
    // below.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) {
      out.push_back(U'\uFFFD');
      // Skipping one byte, not the whole sequence, lets decoding resume at the next valid lead: E2
      // 82 41 yields two U+FFFD and then 'A'.
      ++i;
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cb & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Continuation bytes add six bits apiece: E2 82 AC goes 0x2, 0x82, 0x20AC.
      c = (c << 6) | (cb & 0x3F);
    }
    // Smallest value allowed per sequence length. It rejects overlong forms: C0 80 decodes to 0,
    // below the 0x80 needed for two bytes.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

namespace {
std::unique_ptr<Object> loadFont(const std::string& text, const std::string& path, World&) {
  return Font::fromBytes(std::vector<std::uint8_t>(text.begin(), text.end()), path);
}
// The variable exists for its initialiser, which registers the loader during static
// initialisation.
const bool kRegistered = [] {
  Assets::registerLoader(typeid(Font), {".ttf", ".otf", ".ttc"}, loadFont);
  return true;
}();
}  // namespace

}  // namespace engine

}  // namespace pelmora
