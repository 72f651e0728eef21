// Texture pixel access and PNG conversion (stb_image / stb_image_write).
#include "engine/render/Texture.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "stb_image.h"
#include "stb_image_write.h"

namespace pelmora {

namespace engine {
namespace {

// Hands out a number no earlier call returned, from one counter shared by every texture, so two
// textures never carry the same version. Counting starts at 1, which keeps 0 for a version_ that
// was never touched. Relaxed order is enough because only uniqueness matters; no other data is
// published through the counter.
std::uint64_t nextVersion() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

void checkSize(int w, int h) {
  if (w < 1 || h < 1 || w > Texture::kMaxSize || h > Texture::kMaxSize) {
    throw ArgumentOutOfRangeError("Texture size " + std::to_string(w) + "x" + std::to_string(h) +
                                  " is outside 1.." + std::to_string(Texture::kMaxSize));
  }
}

// The % operator keeps the sign of its left side, so a negative remainder is shifted up by n: -1
// with n = 4 gives -1, then 3, while -4 gives 0 and stays. n must be positive.
int positiveMod(int v, int n) {
  int r = v % n;
  return r < 0 ? r + n : r;
}

}  // namespace

Texture::Texture(int width, int height, TextureFormat format, bool /*mipChain*/) {
  reinitialize(width, height, format);
}

void Texture::touch() { version_ = nextVersion(); }

// The size check comes before any member changes, so a refused size leaves the texture as it was.
// Wrap and filter modes are kept.
void Texture::reinitialize(int width, int height, TextureFormat format) {
  checkSize(width, height);
  width_ = width;
  height_ = height;
  format_ = format;
  // bytesPerPixel() reads format_, so the new format has to be stored before the buffer is sized.
  data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                   static_cast<std::size_t>(bytesPerPixel()),
               0);
  touch();
}

// For width 4, x = -1 reads column 3 when repeating and column 0 when clamping; x = 4 reads column
// 0 or 3.
int Texture::wrapX(int x) const {
  return wrap_ == TextureWrapMode::Repeat ? positiveMod(x, width_)
                                          : (x < 0 ? 0 : (x >= width_ ? width_ - 1 : x));
}

int Texture::wrapY(int y) const {
  return wrap_ == TextureWrapMode::Repeat ? positiveMod(y, height_)
                                          : (y < 0 ? 0 : (y >= height_ ? height_ - 1 : y));
}

Color32 Texture::getPixel32(int x, int y) const {
  std::size_t bpp = static_cast<std::size_t>(bytesPerPixel());
  // Rows are packed without padding: in an RGBA32 picture 4 wide, pixel (1, 2) starts at byte (2 *
  // 4 + 1) * 4 = 36.
  std::size_t i = (static_cast<std::size_t>(wrapY(y)) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(wrapX(x))) *
                  bpp;
  return {data_[i], data_[i + 1], data_[i + 2], bpp == 4 ? data_[i + 3] : std::uint8_t{255}};
}

Color Texture::getPixel(int x, int y) const { return getPixel32(x, y).toColor(); }

// Unlike reads, writes never wrap or clamp. The version is not changed here, so a run of writes
// needs one apply() at its end to be marked for upload.
void Texture::setPixel32(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::size_t bpp = static_cast<std::size_t>(bytesPerPixel());
  std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * bpp;
  data_[i] = c.r;
  data_[i + 1] = c.g;
  data_[i + 2] = c.b;
  if (bpp == 4) data_[i + 3] = c.a;
}

void Texture::setPixel(int x, int y, Color c) { setPixel32(x, y, Color32(c)); }

// Goes row by row from the bottom, the order setPixels32() takes, so the result can be handed
// straight back.
std::vector<Color32> Texture::getPixels32() const {
  std::vector<Color32> out;
  out.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.push_back(getPixel32(x, y));
  return out;
}

std::vector<Color> Texture::getPixels() const {
  std::vector<Color> out;
  out.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.push_back(getPixel(x, y));
  return out;
}

// The count is checked before the first write, so a mismatch leaves the picture intact. As with
// single pixels, apply() must follow.
void Texture::setPixels32(std::span<const Color32> pixels) {
  if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    throw ArgumentError("Texture '" + name() + "': setPixels got " + std::to_string(pixels.size()) +
                        " pixels for a " + std::to_string(width_) + "x" + std::to_string(height_) +
                        " picture");
  }
  std::size_t k = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) setPixel32(x, y, pixels[k++]);
}

void Texture::setPixels(std::span<const Color> pixels) {
  std::vector<Color32> bytes;
  bytes.reserve(pixels.size());
  for (const Color& c : pixels) bytes.emplace_back(c);
  setPixels32(bytes);
}

Color Texture::getPixelBilinear(float u, float v) const {
  float fx = u * static_cast<float>(width_) - 0.5f;
  float fy = v * static_cast<float>(height_) - 0.5f;
  // floor, not a plain cast: a cast would turn -0.5 into 0 and make the weight negative.
  float x0f = std::floor(fx), y0f = std::floor(fy);
  float tx = fx - x0f, ty = fy - y0f;
  int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
  Color c00 = getPixel(x0, y0), c10 = getPixel(x0 + 1, y0);
  Color c01 = getPixel(x0, y0 + 1), c11 = getPixel(x0 + 1, y0 + 1);
  // This is c00 + (c10 - c00) * tx, with the subtraction written as adding the negated colour.
  Color bottom = c00 + (c10 + c00 * -1.0f) * tx;
  Color top = c01 + (c11 + c01 * -1.0f) * tx;
  return bottom + (top + bottom * -1.0f) * ty;
}

std::vector<std::uint8_t> Texture::encodeToPNG() const {
  const int bpp = bytesPerPixel();
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(bpp);
  // PNG rows run top to bottom; ours run bottom to top.
  std::vector<std::uint8_t> flipped(data_.size());
  for (int y = 0; y < height_; ++y) {
    std::memcpy(flipped.data() + static_cast<std::size_t>(height_ - 1 - y) * rowBytes,
                data_.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
  }
  std::vector<std::uint8_t> out;
  // stb takes a plain function pointer, so the lambda captures nothing and reaches the output
  // vector through the context argument.
  auto sink = [](void* ctx, void* bytes, int size) {
    auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
    auto* b = static_cast<std::uint8_t*>(bytes);
    v->insert(v->end(), b, b + size);
  };
  if (stbi_write_png_to_func(sink, &out, width_, height_, bpp, flipped.data(), static_cast<int>(rowBytes)) ==
      0) {
    throw Error("Texture '" + name() + "': PNG encoding failed");
  }
  return out;
}

void Texture::loadImage(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw FormatError("Cannot decode image: no data");
  }
  int w = 0, h = 0, channels = 0;
  // Reads the size and channel count without decoding the pixels, so the limits below apply before
  // memory is spent on them.
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels) == 0) {
    throw FormatError(std::string("Cannot decode image: ") + stbi_failure_reason());
  }
  if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize) {
    throw FormatError("Cannot decode image: size " + std::to_string(w) + "x" + std::to_string(h) +
                      " is outside 1.." + std::to_string(kMaxSize));
  }
  // The side limit alone would let 16384x16384 through. 16384x1024 is exactly at this limit and
  // passes; 4097x4096 does not. The product is taken in 64 bits.
  if (static_cast<std::int64_t>(w) * h > kMaxImagePixels) {
    throw FormatError("Cannot decode image: " + std::to_string(w) + "x" + std::to_string(h) +
                      " pixels are more than the " + std::to_string(kMaxImagePixels) + " an image may have");
  }
  // stb counts 2 channels for grey with alpha and 4 for RGBA. Asking for 3 or 4 makes it expand
  // grey to RGB, so only the two supported formats arise.
  bool alpha = channels == 2 || channels == 4;
  int want = alpha ? 4 : 3;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, want);
  if (pixels == nullptr) throw FormatError(std::string("Cannot decode image: ") + stbi_failure_reason());
  // The old picture is lost from here on, which is why every check and the decoding itself come
  // first.
  reinitialize(w, h, alpha ? TextureFormat::RGBA32 : TextureFormat::RGB24);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(want);
  for (int y = 0; y < h; ++y) {
    // Decoded rows start at the top, stored ones at the bottom: with h = 3, decoded row 0 goes to
    // row 2.
    std::memcpy(data_.data() + static_cast<std::size_t>(h - 1 - y) * rowBytes,
                pixels + static_cast<std::size_t>(y) * rowBytes, rowBytes);
  }
  stbi_image_free(pixels);
}

Texture Texture::fromPNG(std::span<const std::uint8_t> bytes) {
  // The constructor refuses an empty size, so one pixel stands in until loadImage() replaces it.
  Texture t(1, 1);
  t.loadImage(bytes);
  return t;
}

namespace {
// PNG files ("Textures/Waves" -> Textures/Waves.png). A file that does not decode is an
// AssetError naming it.
const bool kTextureLoader = [] {
  // Runs during static initialisation, as the initialiser of the constant.
  Assets::registerLoader(
      typeid(Texture), {".png"}, [](const std::string& bytes, const std::string& path, World&) {
        auto t = std::make_unique<Texture>(1, 1);
        try {
          t->loadImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        } catch (const FormatError& e) {
          // Only FormatError is translated, adding the path that loadImage() does not know; other
          // exceptions pass through unchanged.
          throw AssetError(path + ": " + e.what());
        }
        return std::unique_ptr<Object>(std::move(t));
      });
  return true;
}();
}  // namespace

// A released texture keeps one transparent pixel, so a late read stays in bounds.
void Texture::onRelease() {
  // Swapping with a new vector frees the old allocation at the end of the statement; resizing
  // would keep its capacity. format_ stays, so the one pixel has the right byte count.
  std::vector<std::uint8_t>(static_cast<std::size_t>(bytesPerPixel()), 0).swap(data_);
  // The size must match the one-pixel buffer: wrapX() and wrapY() then bring every coordinate to
  // 0, and never divide by zero.
  width_ = height_ = 1;
  gpu_ = GpuSlot();
  touch();
}

}  // namespace engine

}  // namespace pelmora
