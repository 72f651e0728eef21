/*
 * Turns generated levels into side-view strips painted in one RGB24 texture. atlasOfLevels
 * generates the stages, solves them and replays the winning schedules if asked, then hands the
 * strips to drawAtlas, which paints them one by one through Canvas. The early checks and the
 * drawing take their size from the same helpers, so a range that passes gets a texture of just
 * that size. requireAtlasFits has to pass before stripWidth is called, since that one narrows its
 * result to int. Later shapes cover earlier ones, so the order of calls in drawAtlas decides what
 * stays visible.
 */
#include "app/StageAtlas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/LevelLab.h"
#include "engine/base/Errors.h"

namespace pelmora {

namespace app {

using engine::Color32;

namespace {

// 3 x 5 digits, one row per 3-bit group, top row first.
constexpr std::uint16_t kDigits[10] = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'010'010'010,
    0b111'101'111'101'111, 0b111'101'111'001'111,
};

// Clips in put, so callers may pass shapes that hang over an edge. It keeps a raw pointer to the
// pixels: the texture must outlive the canvas and keep its buffer meanwhile.
class Canvas {
 public:
  // An RGB24 texture, written directly (a few million pixels per atlas).
  explicit Canvas(engine::Texture& t) : t_(t), data_(t.mutableData().data()) {}
  // Coordinates with y growing downwards (top row 0), as designers read the picture.
  void put(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= t_.width() || y >= t_.height()) return;
    // Row 0 of the buffer is the bottom of the picture, so y is flipped: in a picture 63 high, y 0
    // goes to row 62.
    std::uint8_t* px =
        data_ + (static_cast<std::size_t>(t_.height() - 1 - y) * static_cast<std::size_t>(t_.width()) +
                 static_cast<std::size_t>(x)) *
                    3;
    px[0] = c.r;
    px[1] = c.g;
    px[2] = c.b;
  }
  // Both corners are included and may come in either order. The loops are clamped to the picture,
  // so a huge rectangle costs no more than its visible part.
  void fill(int x0, int y0, int x1, int y1, Color32 c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    for (int y = std::max(y0, 0); y <= std::min(y1, t_.height() - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, t_.width() - 1); ++x) put(x, y, c);
  }
  void frame(int x0, int y0, int x1, int y1, Color32 c) {
    fill(x0, y0, x1, y0, c);
    fill(x0, y1, x1, y1, c);
    fill(x0, y0, x0, y1, c);
    fill(x1, y0, x1, y1, c);
  }
  // The added r widens the disc: r = 1 accepts sums up to 2, corners included, which makes a 3 x 3
  // square.
  void dot(int cx, int cy, int r, Color32 c) {
    for (int y = -r; y <= r; ++y)
      for (int x = -r; x <= r; ++x)
        if (x * x + y * y <= r * r + r) put(cx + x, cy + y, c);
  }
  void line(int x0, int y0, int x1, int y1, Color32 c) {
    // Bresenham's algorithm for all directions: dy is kept negative and e holds the error of both
    // axes, so one step may move x, y or both. From (0, 0) to (2, 1), e starts at 1 and the pixels
    // are (0, 0), (1, 1), (2, 1).
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1,
        e = dx + dy;
    for (;;) {
      put(x0, y0, c);
      if (x0 == x1 && y0 == y1) return;
      int e2 = 2 * e;
      if (e2 >= dy) e += dy, x0 += sx;
      if (e2 <= dx) e += dx, y0 += sy;
    }
  }
  // The value must not be negative, as there is no glyph for a minus sign. At scale 2 a digit is 6
  // x 10 pixels and the next one starts 8 further right.
  void number(int x, int y, int value, Color32 c, int scale = 2) {
    std::string s = std::to_string(value);
    for (char ch : s) {
      // Bit 14 is the top left cell and bit 0 the bottom right one.
      std::uint16_t g = kDigits[ch - '0'];
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (g >> ((4 - row) * 3 + (2 - col)) & 1)
            fill(x + col * scale, y + row * scale, x + col * scale + scale - 1, y + row * scale + scale - 1,
                 c);
      x += 4 * scale;
    }
  }

 private:
  engine::Texture& t_;
  std::uint8_t* data_;
};

constexpr Color32 kSky{214, 234, 248, 255}, kWater{40, 110, 170, 255}, kDeep{22, 66, 112, 255},
    kSurface{250, 250, 255, 255}, kDive{150, 200, 240, 255}, kSegment{90, 140, 190, 255},
    kGoal{70, 190, 110, 255}, kCoin{255, 210, 40, 255}, kPath{255, 255, 255, 255},
    kLabelColor{30, 30, 40, 255}, kGrid{200, 210, 220, 255}, kUnwinnable{220, 40, 40, 255};
constexpr Color32 kTrapColors[] = {
    {230, 70, 50, 255}, {240, 140, 30, 255}, {190, 60, 170, 255}, {120, 60, 40, 255}};

}  // namespace

namespace {

constexpr int kLabelWidth = 44, kPad = 6;

// A lane of 100 units at 4 pixels each takes 44 + 400 + 6 = 450 pixels. atlasSize repeats this sum
// in doubles, so the two must change together.
int stripWidth(float laneLength, const AtlasStyle& style) {
  return kLabelWidth + static_cast<int>(std::ceil(laneLength * style.pixelsPerUnitZ)) + kPad;
}
int stripHeight(const AtlasStyle& style) {
  return static_cast<int>(std::ceil((style.top - style.bottom) * style.pixelsPerUnitY)) + kPad;
}
// Gives 0 only for no strips, which atlasSize turns away before it divides by the result.
std::size_t rowsPerColumn(std::size_t strips, const AtlasStyle& style) {
  return std::min<std::size_t>(strips, static_cast<std::size_t>(std::max(1, style.maxRowsPerColumn)));
}

float laneLengthOf(const std::vector<AtlasStrip>& strips) {
  float laneLength = 0;
  for (const auto& s : strips) laneLength = std::max(laneLength, s.stage.goalZ + s.stage.goalSize * 0.5f);
  return laneLength;
}

}  // namespace

AtlasSize atlasSize(std::size_t strips, float laneLength, const AtlasStyle& style) {
  if (strips == 0) return {};
  const std::size_t rows = rowsPerColumn(strips, style);
  // Rounded up: 250 strips at 100 rows need 3 columns.
  const std::size_t columns = strips / rows + (strips % rows != 0 ? 1 : 0);
  // Counted in doubles: a million levels or an endless lane must not wrap round to a small size.
  const float lanePixels = laneLength * style.pixelsPerUnitZ;  // as stripWidth computes it
  // An infinite or NaN lane counts as 1e18 pixels, so it fails the size check instead of slipping
  // through a comparison.
  const double stripW = std::isfinite(lanePixels) ? std::ceil(lanePixels) : 1e18;
  const double width = double(columns) * (kLabelWidth + kPad + std::max(0.0, stripW));
  const double clamp = 9e18;  // fits a long long
  // Capped before the cast, because converting a double beyond the range of long long is
  // undefined.
  return {static_cast<long long>(std::min(width, clamp)),
          static_cast<long long>(std::min(double(rows) * stripHeight(style), clamp))};
}

void requireAtlasFits(std::size_t strips, float laneLength, const AtlasStyle& style) {
  if (strips == 0) throw engine::ArgumentError("There are no levels to draw");
  const AtlasSize size = atlasSize(strips, laneLength, style);
  if (size.width > engine::Texture::kMaxSize || size.height > engine::Texture::kMaxSize)
    throw engine::ArgumentError("An atlas of " + std::to_string(strips) + " levels would be " + "at least " +
                                std::to_string(size.width) + " x " + std::to_string(size.height) +
                                " pixels, more than the largest picture (" +
                                std::to_string(engine::Texture::kMaxSize) + "); draw fewer levels");
}

std::unique_ptr<engine::Texture> drawAtlas(const std::vector<AtlasStrip>& strips, const AtlasStyle& style) {
  const float laneLength = laneLengthOf(strips);
  requireAtlasFits(strips.size(), laneLength, style);
  const int label = kLabelWidth, pad = kPad;
  const int stripW = stripWidth(laneLength, style);
  const int stripH = stripHeight(style);
  const int rows = static_cast<int>(rowsPerColumn(strips.size(), style));
  const AtlasSize size = atlasSize(strips.size(), laneLength, style);
  const long long width = size.width, height = size.height;
  auto texture = std::make_unique<engine::Texture>(static_cast<int>(width), static_cast<int>(height),
                                                   engine::TextureFormat::RGB24);
  Canvas c(*texture);
  c.fill(0, 0, static_cast<int>(width) - 1, static_cast<int>(height) - 1, kGrid);

  for (std::size_t n = 0; n < strips.size(); ++n) {
    const AtlasStrip& strip = strips[n];
    const StageModel& st = strip.stage;
    // Strips fill a column downwards first: with 100 rows, strip 205 lands in column 2, row 5.
    const int ox = static_cast<int>(n) / rows * stripW, oy = static_cast<int>(n) % rows * stripH;
    auto X = [&](float z) { return ox + label + static_cast<int>(std::lround(z * style.pixelsPerUnitZ)); };
    auto Y = [&](float y) {
      return oy + static_cast<int>(std::lround((style.top - y) * style.pixelsPerUnitY));
    };
    // In the default style the surface lies 21 pixels below the strip's top and the bottom edge 57
    // below it.
    const int x0 = X(0), x1 = X(laneLength), yTop = Y(style.top), yBottom = Y(style.bottom);

    c.fill(x0, yTop, x1, Y(0), kSky);
    c.fill(x0, Y(0), x1, yBottom, kWater);
    c.fill(x0, Y(style.maxDownPos), x1, yBottom, kDeep);
    // Three pixels on, three off; the last dash may pass x1 by two pixels, which stay within the
    // padding.
    for (int x = x0; x <= x1; x += 6) c.fill(x, Y(style.maxDownPos), x + 2, Y(style.maxDownPos), kDive);
    c.fill(x0, Y(0), x1, Y(0), kSurface);
    // Segment boundaries and the goal.
    for (std::size_t i = 0; i < st.segmentZ.size(); ++i) {
      float a = st.segmentZ[i] - st.segmentSize[i] * 0.5f;
      c.fill(X(a), yTop, X(a), yBottom, kSegment);
    }
    const float g0 = st.goalZ - st.goalSize * 0.5f, g1 = st.goalZ + st.goalSize * 0.5f;
    c.fill(X(g0), Y(0) + 1, X(g1), yBottom, kGoal);
    // A post two pixels wide carries the goal's near edge up through the sky, which the fill above
    // leaves free.
    c.fill(X(g0), yTop, X(g0) + 1, yBottom, kGoal);

    for (const StageCollider& col : st.colliders) {
      engine::Bounds b = engine::boundsOf(col.shape);
      if (col.kind == ContactKind::Trap) {
        // A collider whose index matches no trap takes the colour of template 0. Colours repeat
        // after four templates, so 5 looks like 1.
        int t = col.index >= 0 && col.index < static_cast<int>(st.traps.size())
                    ? st.traps[col.index].templateIndex
                    : 0;
        Color32 color = kTrapColors[static_cast<std::size_t>(t) % std::size(kTrapColors)];
        c.fill(X(b.min().z), Y(b.max().y), X(b.max().z), Y(b.min().y), color);
      }
    }
    for (const engine::Vector3& coin : st.coins) c.dot(X(coin.z), Y(coin.y), 1, kCoin);
    // Starting at 1 lets an empty or one-point path draw nothing.
    for (std::size_t i = 1; i < strip.path.size(); ++i)
      c.line(X(strip.path[i - 1].z), Y(strip.path[i - 1].y), X(strip.path[i].z), Y(strip.path[i].y), kPath);

    // A strip that was not solved keeps winnable at true, so its label is not red.
    c.fill(ox, oy, ox + label - 3, oy + stripH - pad, strip.winnable ? kSurface : kUnwinnable);
    c.number(ox + 3, oy + 4, st.level, kLabelColor);
    c.frame(x0, yTop, x1, yBottom, kLabelColor);
  }
  return texture;
}

std::unique_ptr<engine::Texture> atlasOfLevels(LevelLab& lab, int first, int last, bool paths,
                                               const AtlasProgress& progress) {
  // Widened first, since the count of a wide range can overflow int. A reversed range gives zero
  // or less and throws below, before reserve sees it.
  const long long count = static_cast<long long>(last) - first + 1;
  requireAtlasFits(count > 0 ? static_cast<std::size_t>(count) : 0, 0);
  const SwimmerModel swimmer = lab.swimmer();
  AtlasStyle style;
  // The size does not depend on maxDownPos, so the check made above with the default style still
  // holds.
  style.maxDownPos = swimmer.motion.maxDownPos;
  std::vector<AtlasStrip> strips;
  strips.reserve(static_cast<std::size_t>(count));
  float laneLength = 0;
  for (int level = first; level <= last; ++level) {
    const StageModel& stage = (strips.emplace_back().stage = lab.generate(level));
    // The longest lane so far is a lower bound of the final one: one long lane is enough to know
    // that the whole range cannot fit, long before the last level is generated.
    if (const float reach = stage.goalZ + stage.goalSize * 0.5f; !(reach <= laneLength)) {
      // The negated comparison also lets a NaN reach in here, and the check below then rejects it
      // as too wide.
      laneLength = reach;
      requireAtlasFits(static_cast<std::size_t>(count), laneLength, style);
    }
    if (level == last || (level - first) % 100 == 99)
      if (progress) progress("generating", level - first + 1, static_cast<int>(count));
  }
  if (paths) {
    for (std::size_t i = 0; i < strips.size(); ++i) {
      AtlasStrip& s = strips[i];
      SolveResult r = solveStage(s.stage, swimmer);
      s.winnable = r.winnable;
      // The positions come from replaying the schedule with the same stage and swimmer it was
      // found for.
      if (r.winnable) s.path = replaySchedule(s.stage, swimmer, r.schedule).path;
      if (progress && (i + 1 == strips.size() || i % 10 == 9))
        progress("solving", static_cast<int>(i + 1), static_cast<int>(count));
    }
  }
  return drawAtlas(strips, style);
}

}  // namespace app

}  // namespace pelmora
