// The browser build's asset bundle (pelmora.data) as the build made it: every file's path, size
// and checksum. A download cut short or damaged on the way gives files that are short, missing or
// different; the page then says so instead of starting a game with missing labels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace web {

struct BundleFile {
  const char* path;
  std::uint64_t size;
  std::uint64_t checksum;  // 64-bit FNV-1a of the bytes
};

/// The bundle's files (generated at build time).
const std::vector<BundleFile>& bundleFiles();

std::uint64_t fnv1a64(const void* data, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull);

/// Empty when every file is there with its size and checksum; otherwise the first problem, naming
/// the file ("/assets/x.json is 120 bytes of 480").
std::string checkBundle(const std::vector<BundleFile>& files);

}  // namespace web
