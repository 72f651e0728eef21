// Shared by the fuzz targets: a private temporary folder (removed at exit) for inputs that are
// read as files, and a quiet log (errors about bad input are the expected outcome).
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/base/Log.h"

using namespace pelmora;

namespace fuzz {

/// A folder of this process's own, made on first use.
inline const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    namespace fs = std::filesystem;
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "pelmora-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder(), ec);
    });
    return fs::path(pattern);
  }();
  return dir;
}

/// Writes `text` to `file` under folder(), making its folders.
inline std::filesystem::path write(const std::string& file, std::string_view text) {
  const std::filesystem::path path = folder() / file;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) std::abort();
  return path;
}

inline void quiet() {
  static const bool done = [] {
    engine::log::setSink([](engine::LogLevel, std::string_view) {});
    return true;
  }();
  (void)done;
}

/// Aborts (a finding) unless `ok`.
inline void check(bool ok) {
  if (!ok) std::abort();
}

/// An error message must quote the input only in short excerpts, however long the input is.
inline void checkShort(const char* message) { check(std::string_view(message).size() < 2000); }

}  // namespace fuzz
