// Writing pictures: a write that fails part way (a full disk) keeps the previous picture whole
// and names the reason.
#include "device/CameraCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/base/Errors.h"
#include "engine/render/Texture.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace pelmora;

namespace {

// Builds small noise pictures and writes two of them to the same path, the second under a file
// size limit that makes the write fail. The bytes read before the failure are then compared with
// those on disk, and the error text with the system's reason. The same seed gives the same
// picture.
engine::Texture picture(int size, std::uint8_t seed) {
  engine::Texture t(size, size, engine::TextureFormat::RGB24);
  std::uint32_t x = seed;
  for (int y = 0; y < size; ++y)
    for (int i = 0; i < size; ++i) {
      x = x * 1664525u + 1013904223u;  // noise: does not compress below the limit
      t.setPixel32(i, y,
                   engine::Color32(static_cast<std::uint8_t>(x >> 24), static_cast<std::uint8_t>(x >> 16),
                                   static_cast<std::uint8_t>(x >> 8), 255));
    }
  return t;
}

TEST(WritePng, AFailedWriteKeepsThePreviousPictureAndSaysWhy) {
  engine::test::TempDir dir;
  const std::string file = (dir / "model.png").string();
  Ox::Util::writePng(picture(4, 1), file);
  const std::string before = engine::test::readFile(file);

  // Set only after the first picture is written. The second holds 128 x 128 x 3 = 49152 bytes of
  // noise, far above 4096.
  engine::test::FileSizeLimit limit(4096);
  try {
    Ox::Util::writePng(picture(128, 2), file);
    ADD_FAILURE() << "no error";
  } catch (const engine::Error& e) {
    // EFBIG is what the system reports for a write past the file size limit.
    EXPECT_EQ(std::string(e.what()),
              "Cannot write the picture to '" + file + "': write failed: " + std::strerror(EFBIG));
  }
  EXPECT_TRUE(engine::test::readFile(file) == before) << "the previous picture is whole";
  EXPECT_EQ(engine::Texture::fromPNG(std::vector<std::uint8_t>(before.begin(), before.end())).width(), 4);
}

}  // namespace
