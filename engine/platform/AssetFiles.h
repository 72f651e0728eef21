// Files packed with the application, read by a path relative to the asset root
// ("Table/StringTable", "ProjectSettings.json"). The confinement is of the path's text: a path
// whose ".." parts would climb above the root is refused, judged on the text alone. Symbolic
// links inside the root are followed like any folder, wherever they point (a packaged install
// may link its fonts to the system's); the root's contents are the packager's, not user input.
// A missing asset is an empty result, not an error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora {

namespace engine {

class AssetFiles {
 public:
  /// The asset root, in order: the test override (setRoot); "../share/pelmora/assets" beside the
  /// executable when that folder exists (an installed game); $PELMORA_ASSET_ROOT; the source
  /// tree's folder, for an executable run from its build tree (registerBuiltAssetRoot);
  /// "assets" next to the executable.
  static std::filesystem::path root();
  /// Overrides the root; empty restores the default order.
  static void setRoot(std::optional<std::filesystem::path> root);

  /// The file for an asset path, found by normalising the text (no file is looked at, so links
  /// are neither resolved nor refused here). Throws ArgumentError naming the path when it is
  /// empty, absolute, has a drive or stream colon, a NUL, or climbs above the root with "..".
  /// Backslashes count as separators.
  static std::filesystem::path resolve(std::string_view path);

  /// The first of path + extension that is a regular file, trying the extensions in order.
  static std::optional<std::filesystem::path> find(std::string_view path,
                                                   std::initializer_list<std::string_view> extensions = {""});
  static std::optional<std::filesystem::path> find(std::string_view path,
                                                   const std::vector<std::string>& extensions);

  /// The text of the first existing path + extension; empty when none exists. Throws AssetError
  /// naming the file when it exists but cannot be read.
  static std::optional<std::string> readText(std::string_view path,
                                             std::initializer_list<std::string_view> extensions = {""});
  static std::optional<std::string> readText(std::string_view path,
                                             const std::vector<std::string>& extensions);

  /// The bytes of the file at exactly `path`; empty when it does not exist.
  static std::optional<std::vector<std::uint8_t>> readBytes(std::string_view path);

  /// Reads a whole file outside the asset root's rules (for resolved paths); empty when it is not a
  /// regular file, AssetError when it exists but cannot be read or is larger than kMaxFileBytes
  /// (refused before any of it is read).
  static std::optional<std::string> readFile(const std::filesystem::path& file);
  /// readFile as bytes, read in one go into a buffer of the file's size: for large binary files
  /// (a font collection of some 20 MB) that a growing text buffer would copy several times.
  static std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& file);

  /// The largest asset file read: far beyond any asset of the game (a picture within the image
  /// pixel budget, a table), so a huge or sparse file cannot take all memory.
  static constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
};

/// Overrides the asset root while alive.
class ScopedAssetRoot {
 public:
  explicit ScopedAssetRoot(std::filesystem::path root);
  ~ScopedAssetRoot();
  ScopedAssetRoot(const ScopedAssetRoot&) = delete;
  ScopedAssetRoot& operator=(const ScopedAssetRoot&) = delete;

 private:
  std::optional<std::filesystem::path> previous_;
};

namespace detail {
/// Makes `root` the fallback asset root when the running executable lies under `buildDir`, so a
/// copied or installed binary never reaches into the tree it was built in. Called once at start-up
/// by executables built with a developer fallback (cmake/BuiltAssetRoot.cpp).
bool registerBuiltAssetRoot(const char* root, const char* buildDir);
}  // namespace detail

}  // namespace engine

}  // namespace pelmora
