// The one translation unit that compiles the stb image reader and writer.
// Only PNG is read: the engine ships and writes nothing else.
#ifdef PELMORA_HAVE_ZLIB
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// One band of the data as raw deflate blocks: the last band ends the stream, the others end on a
// byte boundary with no block marked final, so that the bands can follow one another.
bool deflateBand(const unsigned char* data, std::size_t length, bool last, std::vector<unsigned char>& out) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return false;
  // The bound covers a finished stream; a flushed one ends with at most a few bytes more.
  out.resize(deflateBound(&stream, static_cast<uLong>(length)) + 16);
  stream.next_in = const_cast<unsigned char*>(data);
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  const bool done = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return done;
}

// zlib's run-length strategy over rows filtered by Paeth alone writes a frame in about 60 % of
// the time of stb's way (each row filtered five ways, the best kept, then deflated at zlib's
// fastest level), and smaller too. A large image is deflated in bands on threads of their own,
// joined into one zlib stream: run-length matches reach back one byte only, so the bands cost
// next to nothing in size. Returns memory stb frees with free(), as its own compressor's is.
unsigned char* deflateForPng(unsigned char* data, int length, int* outLength, int /*quality*/) {
  constexpr std::size_t kBandBytes = 256 * 1024;
  constexpr std::size_t kMostBands = 4;
  const auto size = static_cast<std::size_t>(length);
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t bands = std::clamp<std::size_t>(size / kBandBytes, 1, std::min(kMostBands, cores));
  std::vector<std::vector<unsigned char>> parts(bands);
  std::vector<char> ok(bands, 0);
  auto bandRange = [&](std::size_t b) { return std::pair{size * b / bands, size * (b + 1) / bands}; };
  auto run = [&](std::size_t b) {
    auto [from, to] = bandRange(b);
    ok[b] = deflateBand(data + from, to - from, b + 1 == bands, parts[b]);
  };
  std::vector<std::thread> threads;
  try {
    for (std::size_t b = 1; b < bands; ++b) threads.emplace_back(run, b);
  } catch (const std::system_error&) {
    // No thread to be had: the rest of the bands are done here.
  }
  run(0);
  for (std::size_t b = threads.size() + 1; b < bands; ++b) run(b);
  for (std::thread& t : threads) t.join();
  uLong check = adler32(0L, Z_NULL, 0);
  std::size_t total = 2 + 4;
  for (std::size_t b = 0; b < bands; ++b) {
    if (!ok[b]) return nullptr;
    auto [from, to] = bandRange(b);
    check = adler32_combine(check, adler32(1L, data + from, static_cast<uInt>(to - from)),
                            static_cast<z_off_t>(to - from));
    total += parts[b].size();
  }
  auto* out = static_cast<unsigned char*>(std::malloc(total));
  if (out == nullptr) return nullptr;
  unsigned char* at = out;
  *at++ = 0x78;  // deflate, 32 KB window
  *at++ = 0x01;  // fastest level; the header's check bits
  for (const std::vector<unsigned char>& part : parts) {
    if (!part.empty()) std::memcpy(at, part.data(), part.size());
    at += part.size();
  }
  for (int shift = 24; shift >= 0; shift -= 8) *at++ = static_cast<unsigned char>(check >> shift);
  *outLength = static_cast<int>(total);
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
