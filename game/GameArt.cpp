// Pixel-by-pixel drawing of the game's pictures. Edges are antialiased by coverage (a smooth step
// one pixel wide over the signed distance to each shape), so the art stays clean at any size.
#include "game/GameArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pelmora {

using engine::Color;
using engine::Texture;

namespace GameArt {
namespace {

constexpr float kPi = 3.14159265f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
/// Coverage of a shape at signed distance `d` (negative inside), antialiased over `aa` pixels.
float inside(float d, float aa = 1.0f) { return clamp01(0.5f - d / aa); }
Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
/// `top` over `bottom` with the top's alpha.
Color over(Color bottom, Color top) {
  const float a = top.a + bottom.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto ch = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {ch(top.r, bottom.r), ch(top.g, bottom.g), ch(top.b, bottom.b), a};
}
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

/// Distance to a five-pointed star centred at the origin with outer radius `r`.
float starDistance(float x, float y, float r) {
  // Fold into one of ten wedges, then measure against the edge from the tip to the inner corner.
  const float inner = r * 0.45f;
  float angle = std::atan2(x, y);
  const float wedge = 2 * kPi / 10;
  angle = std::fmod(std::abs(angle), 2 * wedge);
  if (angle > wedge) angle = 2 * wedge - angle;
  const float len = std::hypot(x, y);
  const float px = len * std::sin(angle), py = len * std::cos(angle);
  const float ax = 0, ay = r, bx = inner * std::sin(wedge), by = inner * std::cos(wedge);
  const float ex = bx - ax, ey = by - ay;
  const float t = clamp01(((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey));
  const float dx = px - (ax + ex * t), dy = py - (ay + ey * t);
  const float d = std::hypot(dx, dy);
  // Inside when on the centre's side of the edge.
  const float side = (px - ax) * ey - (py - ay) * ex;
  return side > 0 ? -d : d;
}

/// Signed distance to a rounded rectangle of half size (hx, hy) and corner radius r.
float roundedBox(float x, float y, float hx, float hy, float r) {
  const float qx = std::abs(x) - (hx - r), qy = std::abs(y) - (hy - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

/// Smooth value noise on a grid of `cells`, tiling over the texture.
float tilingNoise(float u, float v, int cells, std::uint32_t seed) {
  auto lattice = [&](int i, int j) {
    i = ((i % cells) + cells) % cells;
    j = ((j % cells) + cells) % cells;
    std::uint32_t h =
        static_cast<std::uint32_t>(i) * 374761393u + static_cast<std::uint32_t>(j) * 668265263u + seed;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
  };
  const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
  const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(i), fy = y - static_cast<float>(j);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = lattice(i, j), b = lattice(i + 1, j), c = lattice(i, j + 1), d = lattice(i + 1, j + 1);
  return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

}  // namespace

Texture coin(int size) {
  Texture t(size, size);
  const float c = static_cast<float>(size) * 0.5f, r = c - 1.5f;
  const Color rim{0.78f, 0.48f, 0.05f, 1}, face{1.0f, 0.80f, 0.18f, 1}, deep{0.92f, 0.62f, 0.08f, 1};
  const Color light{1.0f, 0.95f, 0.55f, 1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float px = static_cast<float>(x) + 0.5f - c, py = static_cast<float>(y) + 0.5f - c;
      const float d = std::hypot(px, py);
      // Face shaded from the upper left, darker towards the rim.
      const float lit = clamp01(0.55f + 0.45f * (-px + py) / (r * 1.4f));
      Color col = mix(deep, face, lit);
      // Raised inner ring: a light edge above a dark one.
      const float ring = std::abs(d - r * 0.74f);
      if (ring < r * 0.05f) col = mix(col, py > 0 ? light : rim, 0.7f * (1 - ring / (r * 0.05f)));
      // Stamped star.
      const float s = starDistance(px, py, r * 0.46f);
      col = mix(col, mix(deep, light, clamp01(0.5f + py / r)), inside(s) * 0.9f);
      // Rim band.
      col = mix(col, mix(rim, deep, clamp01(0.5f + py / (2 * r))), inside(r * 0.86f - d, 1.5f));
      // Diagonal shine across the upper left.
      const float band = std::abs((px + py) * 0.7071f + r * 0.35f);
      if (py > -r * 0.2f) col = over(col, withAlpha({1, 1, 1, 1}, 0.35f * inside(band - r * 0.12f, 3.0f)));
      col.a = inside(d - r);
      t.setPixel(x, y, col);
    }
  t.apply();
  return t;
}

Texture sparkle(int size) {
  Texture t(size, size);
  const float c = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float px = (static_cast<float>(x) + 0.5f - c) / c, py = (static_cast<float>(y) + 0.5f - c) / c;
      const float d = std::hypot(px, py);
      // A round glow and two thin crossed rays.
      const float glow = std::exp(-d * d * 9.0f);
      const float rays = std::exp(-std::abs(px * py) * 60.0f) * clamp01(1 - d);
      const float a = clamp01(glow + rays * 0.9f);
      t.setPixel(x, y, {1, 1, 0.85f + 0.15f * glow, a});
    }
  t.apply();
  return t;
}

Texture button(int width, int height, int radius, int shadow) {
  Texture t(width, height);
  const float hx = static_cast<float>(width) * 0.5f - 1,
              hy = (static_cast<float>(height - shadow)) * 0.5f - 1;
  const float cx = static_cast<float>(width) * 0.5f,
              cy = static_cast<float>(height) * 0.5f + static_cast<float>(shadow) * 0.5f;
  const float rr = static_cast<float>(radius);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float px = static_cast<float>(x) + 0.5f - cx, py = static_cast<float>(y) + 0.5f - cy;
      // The shadow: the same shape moved down, blurred.
      const float ds = roundedBox(px, py + static_cast<float>(shadow) * 0.8f, hx, hy, rr);
      Color col{0.02f, 0.05f, 0.12f, 0.45f * clamp01(0.5f - ds / (static_cast<float>(shadow) * 0.8f))};
      // The body: white, a little darker at the bottom, with a light top edge.
      const float d = roundedBox(px, py, hx, hy, rr);
      const float shade = 0.86f + 0.14f * clamp01(0.5f + py / (2 * hy));
      Color body{shade, shade, shade, inside(d, 1.2f)};
      const float edge = inside(-d - 3.0f, 1.5f);  // 0 in a 3-pixel band inside the edge
      if (py > 0) body = mix(body, {1, 1, 1, body.a}, (1 - edge) * 0.6f);
      t.setPixel(x, y, over(col, body));
    }
  t.apply();
  return t;
}

Texture sky(int width, int height) {
  Texture t(width, height);
  const Color top{0.16f, 0.45f, 0.86f, 1}, middle{0.45f, 0.74f, 0.97f, 1}, haze{0.86f, 0.94f, 0.99f, 1};
  for (int y = 0; y < height; ++y) {
    const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
    const Color c =
        v > 0.45f ? mix(middle, top, (v - 0.45f) / 0.55f) : mix(haze, middle, std::sqrt(v / 0.45f));
    for (int x = 0; x < width; ++x) t.setPixel(x, y, c);
  }
  t.apply();
  return t;
}

Texture ripples(int size) {
  Texture t(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(size);
      const float v = static_cast<float>(y) / static_cast<float>(size);
      // Caustic-like lines where two noise fields cross the middle value.
      const float n = tilingNoise(u, v, 6, 11) * 0.65f + tilingNoise(u, v, 12, 23) * 0.35f;
      const float line = std::exp(-std::pow((n - 0.5f) * 14.0f, 2.0f));
      // Multiplies the water colour: the lines come out brighter than the water between them.
      const float v2 = 0.8f + 0.2f * line;
      t.setPixel(x, y, {v2, v2, std::min(1.0f, v2 + 0.04f), 1});
    }
  t.apply();
  return t;
}

Texture laneFloor(int width, int height) {
  Texture t(width, height);
  const Color sand{0.98f, 0.9f, 0.66f, 1}, band{0.86f, 0.74f, 0.5f, 1}, line{0.2f, 0.42f, 0.75f, 1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
      const float grain = tilingNoise(u, v, 16, 5) * 0.08f - 0.04f;
      Color c = sand;
      // A band across the lane over a quarter of each repeat, soft edged.
      const float across = std::abs(v - 0.5f) * 2;
      c = mix(c, band, inside((across - 0.22f) * static_cast<float>(height) * 0.5f, 2.0f));
      // A dark lane line down the middle, like a pool floor's.
      c = mix(c, line, inside((std::abs(u - 0.5f) - 0.035f) * static_cast<float>(width), 1.5f) * 0.85f);
      c.r = clamp01(c.r + grain);
      c.g = clamp01(c.g + grain);
      c.b = clamp01(c.b + grain);
      t.setPixel(x, y, c);
    }
  t.apply();
  return t;
}

Texture finger(int size) {
  Texture t(size, size);
  const float s = static_cast<float>(size);
  const float outline = s * 0.035f;
  const Color skin{1, 0.86f, 0.74f, 1}, shade{0.93f, 0.72f, 0.6f, 1}, ink{0.03f, 0.12f, 0.28f, 1};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // The raised index finger: a capsule from the fist up to near the top.
      const float fx = s * 0.42f, fr = s * 0.1f, fTop = s * 0.9f - fr, fBottom = s * 0.45f;
      const float fy = std::clamp(py, fBottom, fTop);
      const float dFinger = std::hypot(px - fx, py - fy) - fr;
      // The fist below it, its knuckles a little to the right.
      const float dFist = roundedBox(px - s * 0.52f, py - s * 0.28f, s * 0.24f, s * 0.2f, s * 0.11f);
      const float d = std::min(dFinger, dFist);
      // A crease where the finger meets the fist, and one between the curled fingers.
      const float crease =
          std::min(std::abs(py - s * 0.42f) + std::max(0.0f, std::abs(px - fx) - fr * 0.7f),
                   std::abs(px - s * 0.64f) + std::max(0.0f, std::abs(py - s * 0.3f) - s * 0.1f));
      Color c{0, 0, 0, 0};
      c = over(c, withAlpha(ink, inside(d - outline)));
      // Darker towards the bottom of the fist, as if lit from above.
      Color face = mix(skin, shade, clamp01((s * 0.3f - py) / (s * 0.25f)));
      face = mix(face, ink, inside(crease - s * 0.012f) * 0.6f);
      c = over(c, withAlpha(face, inside(d)));
      t.setPixel(x, y, c);
    }
  t.apply();
  return t;
}

std::vector<Picture> all() {
  std::vector<Picture> p;
  p.push_back({"Sprites/Coin", coin(128)});
  p.push_back({"Textures/Coin", coin(128)});
  p.push_back({"Sprites/Sparkle", sparkle(64)});
  p.push_back({"Sprites/Button", button(448, 148, 40, 12)});
  p.push_back({"Textures/Sky", sky(8, 256)});
  p.push_back({"Textures/Ripples", ripples(128)});
  p.push_back({"Textures/LaneFloor", laneFloor(64, 64)});
  p.push_back({"Sprites/Finger", finger(128)});
  return p;
}

}  // namespace GameArt

}  // namespace pelmora
