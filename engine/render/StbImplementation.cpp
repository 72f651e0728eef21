// The one translation unit that compiles the stb image reader and writer.
// Only PNG is read: the engine ships and writes nothing else.
#ifdef PELMORA_HAVE_ZLIB
#include <zlib.h>

#include <cstdlib>

namespace {

// zlib's run-length strategy over rows filtered by Paeth alone writes a frame in about 60 % of
// the time of stb's way (each row filtered five ways, the best kept, then deflated at zlib's
// fastest level), and smaller too. Returns memory stb frees with free(), as its own
// compressor's is.
unsigned char* deflateForPng(unsigned char* data, int length, int* outLength, int /*quality*/) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return nullptr;
  const uLong size = deflateBound(&stream, static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (out == nullptr) {
    deflateEnd(&stream);
    return nullptr;
  }
  stream.next_in = data;
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(size);
  const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  deflateEnd(&stream);
  if (!done) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<int>(size - stream.avail_out);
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

#ifdef PELMORA_HAVE_ZLIB
namespace {
// stb's setting, constant-initialised to "choose per row"; set before any frame is written.
const bool kPaethRows = (stbi_write_force_png_filter = 4, true);
}  // namespace
#endif
