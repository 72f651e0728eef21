// CPU-side picture: 8-bit RGBA or RGB pixels, row 0 at the bottom (as the GPU reads them back),
// pixel access, bilinear sampling, PNG encoding and decoding. apply() marks it for upload;
// the renderer uploads on the next draw that samples it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/render/GpuResource.h"

namespace pelmora {

namespace engine {

enum class TextureFormat { RGBA32, RGB24 };
enum class TextureWrapMode { Repeat, Clamp };
enum class FilterMode { Point, Bilinear };

/// An asset (engine::Object): materials refer to it through Ref<Texture>.
class Texture : public Object {
 public:
  /// Every pixel starts transparent black (black for RGB24). Throws ArgumentOutOfRangeError for
  /// a size outside 1 .. kMaxSize. `mipChain` is accepted for compatibility; only level 0 exists.
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

  static constexpr int kMaxSize = 16384;
  /// The most pixels a decoded image may have (64 MB as RGBA): a file that claims more is refused
  /// before it is decoded.
  static constexpr std::int64_t kMaxImagePixels = 4096 * 4096;

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int bytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : 3; }

  TextureWrapMode wrapMode() const { return wrap_; }
  void setWrapMode(TextureWrapMode m) {
    wrap_ = m;
    touch();
  }
  FilterMode filterMode() const { return filter_; }
  void setFilterMode(FilterMode m) {
    filter_ = m;
    touch();
  }

  /// Coordinates outside the picture wrap or clamp by the wrap mode. RGB24 reads alpha 1.
  Color getPixel(int x, int y) const;
  Color32 getPixel32(int x, int y) const;
  /// Outside the picture: ignored. RGB24 drops alpha.
  void setPixel(int x, int y, Color c);
  void setPixel32(int x, int y, Color32 c);
  /// All pixels, bottom row first.
  std::vector<Color> getPixels() const;
  std::vector<Color32> getPixels32() const;
  /// Throws ArgumentError unless there are exactly width() * height() pixels.
  void setPixels(std::span<const Color> pixels);
  void setPixels32(std::span<const Color32> pixels);
  /// Bilinear sample at normalised (u, v); (0, 0) is the bottom-left corner of the picture and
  /// texel centres sit at (x + 0.5) / width. Outside [0, 1] wraps or clamps by the wrap mode.
  Color getPixelBilinear(float u, float v) const;

  /// Marks the pixels for upload to the GPU.
  void apply() { touch(); }

  /// Changes the size and format; the pixels become transparent black.
  void reinitialize(int width, int height, TextureFormat format);

  /// PNG bytes of the picture (RGBA or RGB as stored, top row first as PNG wants).
  std::vector<std::uint8_t> encodeToPNG() const;
  /// Replaces the picture with a decoded PNG: RGB24 when the image has no alpha, else RGBA32.
  /// Throws FormatError naming the reason when the bytes are not a readable PNG or claim more than
  /// kMaxImagePixels; the texture is unchanged then.
  void loadImage(std::span<const std::uint8_t> bytes);
  static Texture fromPNG(std::span<const std::uint8_t> bytes);

  /// Raw pixel bytes, bottom row first, tightly packed.
  const std::vector<std::uint8_t>& data() const { return data_; }
  std::vector<std::uint8_t>& mutableData() {
    touch();
    return data_;
  }

  std::uint64_t version() const { return version_; }
  GpuSlot& gpuSlot() const { return gpu_; }

 private:
  void touch();
  void onRelease() override;
  int wrapX(int x) const;
  int wrapY(int y) const;

  int width_ = 0, height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  TextureWrapMode wrap_ = TextureWrapMode::Repeat;
  FilterMode filter_ = FilterMode::Bilinear;
  std::vector<std::uint8_t> data_;
  std::uint64_t version_ = 0;
  mutable GpuSlot gpu_;
};

}  // namespace engine

}  // namespace pelmora
