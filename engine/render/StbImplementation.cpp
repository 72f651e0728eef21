// The one translation unit that compiles the stb image reader and writer.
// Only PNG is read: the engine ships and writes nothing else.
#ifdef PELMORA_HAVE_ZLIB
#include <zlib.h>

#include <cstdlib>

namespace {

// zlib's fastest level writes a frame in well under half of stb's own compressor's time, and
// smaller too. Returns memory stb frees with free(), as its own compressor's is.
unsigned char* deflateForPng(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (out == nullptr) return nullptr;
  if (compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<int>(size);
  return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS deflateForPng
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image.h"
#include "stb_image_write.h"
