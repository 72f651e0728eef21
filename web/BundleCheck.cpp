/*
 * Compares the bundled files with their recorded size and hash, stopping at the first mismatch.
 */
#include "web/BundleCheck.h"

#include <cstdio>
#include <memory>

namespace web {

std::uint64_t fnv1a64(const void* data, std::size_t size, std::uint64_t hash) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

std::string checkBundle(const std::vector<BundleFile>& files) {
  std::vector<unsigned char> buffer(1 << 16);
  for (const BundleFile& f : files) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(f.path, "rb"), &std::fclose);
    if (!file) return std::string(f.path) + " is missing";
    std::uint64_t size = 0, hash = fnv1a64(nullptr, 0);
    // Each chunk's hash seeds the next, which equals hashing the file in one go: 150000 bytes can
    // arrive as 65536, 65536 and 18928.
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0;) {
      size += got;
      hash = fnv1a64(buffer.data(), got, hash);
    }
    // Tested before the checksum, so a truncated file is reported with its byte counts.
    if (size != f.size)
      return std::string(f.path) + " is " + std::to_string(size) + " bytes of " + std::to_string(f.size);
    if (hash != f.checksum) return std::string(f.path) + " is damaged (its checksum differs)";
  }
  return {};
}

}  // namespace web
