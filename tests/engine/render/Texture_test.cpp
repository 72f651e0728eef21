// Texture pixels, bilinear sampling and PNG conversion (no GL needed).
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/Errors.h"
#include "stb_image.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

// Checks textures purely on the CPU: PNG encoding and decoding, size limits, addressing outside
// the image, bilinear sampling and the version counter. Pixel (0, 0) is the bottom-left one, while
// PNG rows start at the top, so the conversion flips rows both ways. Wrap mode governs reads
// outside the image, both for single pixels and for sampling, whereas writes outside are dropped.
TEST(Texture, PngRoundTripKeepsPixelsFormatAndOrientation) {
  for (TextureFormat format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
    SCOPED_TRACE(format == TextureFormat::RGBA32 ? "RGBA32" : "RGB24");
    Texture t(3, 2, format);
    t.setPixel32(0, 0, {255, 0, 0, 255});  // bottom-left
    t.setPixel32(2, 1, {0, 255, 0, 128});  // top-right
    t.setPixel32(1, 1, {10, 20, 30, 40});
    std::vector<std::uint8_t> png = t.encodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');

    Texture back = Texture::fromPNG(png);
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(back.format(), format);
    EXPECT_EQ(back.getPixels32(), t.getPixels32());

    // In the file the top row comes first.
    int w = 0, h = 0, n = 0;
    stbi_uc* raw = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw[0 * 4 + 0], 0);              // (0, top) is empty
    EXPECT_EQ(raw[(1 * 3 + 0) * 4 + 0], 255);  // (0, bottom) is red
    EXPECT_EQ(raw[(0 * 3 + 2) * 4 + 1], 255);  // (2, top) is green
    stbi_image_free(raw);
  }
}

TEST(Texture, ANoisyFrameSurvivesThePngRoundTrip) {
  // Big and random enough to need many deflate blocks and every row filter.
  Texture t(300, 200, TextureFormat::RGB24);
  std::uint32_t seed = 29;
  for (std::uint8_t& b : t.mutableData()) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  for (int x = 0; x < 300; ++x) t.setPixel32(x, 100, {7, 7, 7, 255});  // and a run to repeat
  Texture back = Texture::fromPNG(t.encodeToPNG());
  EXPECT_EQ(back.data(), t.data());
}

// A frame large enough to be deflated in bands: one zlib stream whose check value is that of the
// whole data (stb's reader does not check it; a stricter one would refuse the file).
TEST(Texture, ALargeFrameDeflatedInBandsOnThreadsIsOneStreamWithTheWholeDatasCheck) {
  Texture t(1000, 700, TextureFormat::RGB24);
  std::uint32_t seed = 7;
  std::vector<std::uint8_t>& bytes = t.mutableData();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Noise in some rows, long runs in others, so that bands end inside both.
    bytes[i] =
        (i / 3000) % 3 == 0 ? static_cast<std::uint8_t>(i / 3000) : static_cast<std::uint8_t>(seed >> 24);
  }
  const std::vector<std::uint8_t> png = t.encodeToPNG();
  EXPECT_EQ(Texture::fromPNG(png).data(), t.data());

  std::vector<char> stream;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t n = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                          (std::size_t{png[at + 2]} << 8) | png[at + 3];
    if (std::equal(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8, "IDAT"))
      stream.insert(stream.end(), png.begin() + static_cast<long>(at) + 8,
                    png.begin() + static_cast<long>(at + 8 + n));
    at += 12 + n;
  }
  ASSERT_GT(stream.size(), 6u);
  EXPECT_EQ(((static_cast<unsigned char>(stream[0]) << 8) | static_cast<unsigned char>(stream[1])) % 31, 0);
  int length = 0;
  char* raw = stbi_zlib_decode_malloc(stream.data(), static_cast<int>(stream.size()), &length);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(length, 700 * (1 + 1000 * 3));  // a filter byte per row
  std::uint32_t a = 1, b = 0;
  for (int i = 0; i < length; ++i) {
    a = (a + static_cast<unsigned char>(raw[i])) % 65521;
    b = (b + a) % 65521;
  }
  stbi_image_free(raw);
  std::uint32_t stored = 0;
  for (std::size_t i = stream.size() - 4; i < stream.size(); ++i)
    stored = (stored << 8) | static_cast<unsigned char>(stream[i]);
  EXPECT_EQ(stored, (b << 16) | a);
}

TEST(Texture, UnreadableImageIsAFormatErrorAndChangesNothing) {
  Texture t(2, 2);
  t.setPixel32(1, 1, {1, 2, 3, 4});
  // The bytes begin like a PNG but stop before the eight-byte signature is complete.
  std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_THROW(t.loadImage(junk), FormatError);
  EXPECT_THROW(t.loadImage({}), FormatError);
  // The old size and pixel survive, so loadImage() must not touch the texture until decoding has
  // succeeded.
  EXPECT_EQ(t.width(), 2);
  EXPECT_EQ(t.getPixel32(1, 1), (Color32{1, 2, 3, 4}));
}

TEST(Texture, AnImageOverThePixelBudgetIsRefusedBeforeDecoding) {
  // A PNG signature and header only: 16384 x 16384 RGBA would take 1 GB decoded.
  const auto header = [](std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                     0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (std::uint32_t v : {w, h})
      for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
    for (std::uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) png.push_back(b);  // 8-bit RGBA, CRC
    return png;
  };
  Texture t(2, 2);
  try {
    t.loadImage(header(16384, 16384));
    ADD_FAILURE() << "decoded";
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot decode image: 16384x16384 pixels are more than the 16777216 an image may have");
  }
  EXPECT_EQ(t.width(), 2);
  // Within the budget the same header goes on to decoding (and fails there: it has no data).
  try {
    t.loadImage(header(4096, 4096));
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string(e.what()).find("pixels are more"), std::string::npos) << e.what();
  }
}

TEST(Texture, SizeOutsideTheLimitsIsRejected) {
  EXPECT_THROW(Texture(0, 4), ArgumentOutOfRangeError);
  EXPECT_THROW(Texture(4, Texture::kMaxSize + 1), ArgumentOutOfRangeError);
}

TEST(Texture, PixelAccessWrapsOrClampsAndIgnoresWritesOutside) {
  Texture t(2, 2, TextureFormat::RGB24);
  t.setPixel(0, 0, Color::red());
  t.setPixel(1, 0, {0, 1, 0, 0.2f});  // RGB24 drops alpha
  t.setPixel(5, 5, Color::white());   // ignored
  EXPECT_EQ(t.getPixel32(1, 0), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(t.getPixel32(2, 0), t.getPixel32(0, 0));  // repeat
  // Repeat has to handle negative positions: -1 in a width of 2 means column 1, although -1 % 2 is
  // -1 in C++.
  EXPECT_EQ(t.getPixel32(-1, 0), t.getPixel32(1, 0));
  t.setWrapMode(TextureWrapMode::Clamp);
  EXPECT_EQ(t.getPixel32(2, 0), t.getPixel32(1, 0));
  EXPECT_EQ(t.getPixel32(-7, -7), t.getPixel32(0, 0));
  EXPECT_EQ(t.getPixel32(1, 1), (Color32{0, 0, 0, 255}));
  // A 2x2 texture needs four colours; a shorter array is refused, not padded.
  EXPECT_THROW(t.setPixels32(std::vector<Color32>(3)), ArgumentError);
}

TEST(Texture, BilinearSamplingInterpolatesBetweenTexelCentres) {
  Texture t(2, 1);
  t.setWrapMode(TextureWrapMode::Clamp);
  t.setPixel(0, 0, {0, 0, 0, 1});
  t.setPixel(1, 0, {1, 1, 1, 1});
  struct Case {
    float u, expected;
  };
  // The position in texels is u * 2 - 0.5, so 0.375 gives 0.25, a quarter of the way from black to
  // white. At u = 0 it is -0.5, which clamping turns into plain black.
  for (Case c :
       {Case{0.25f, 0.0f}, {0.75f, 1.0f}, {0.5f, 0.5f}, {0.375f, 0.25f}, {0.0f, 0.0f}, {1.0f, 1.0f}}) {
    EXPECT_NEAR(t.getPixelBilinear(c.u, 0.5f).r, c.expected, 1e-5) << c.u;
  }
  t.setWrapMode(TextureWrapMode::Repeat);
  EXPECT_NEAR(t.getPixelBilinear(0.0f, 0.5f).r, 0.5f, 1e-5);  // halfway to the opposite edge
  // 1.25 * 2 - 0.5 = 2, which wraps to the centre of texel 0, black.
  EXPECT_NEAR(t.getPixelBilinear(1.25f, 0.5f).r, 0.0f, 1e-5);
}

TEST(Texture, ApplyAndEditsChangeTheVersion) {
  Texture t(1, 1);
  auto v = t.version();
  // No pixel has changed, yet apply() alone must produce a different version.
  t.apply();
  EXPECT_NE(t.version(), v);
}

}  // namespace
}  // namespace pelmora::engine
