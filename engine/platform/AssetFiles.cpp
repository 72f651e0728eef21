// Asset root lookup, confinement of path text to the root, and file reading.
#include "engine/platform/AssetFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

namespace fs = std::filesystem;

namespace {

// Turns an asset path into a file and its contents. Path text goes through resolve, which
// normalises it and joins it to the root; findFirst then tries the extensions, and readFound hands
// the hit to readFile. The root is chosen anew on each call from the override, the installed
// folder, the environment, the registered build root or the executable's folder. ScopedAssetRoot
// saves and restores the override, so overlapping guards must end in reverse order.
std::optional<fs::path>& overrideRoot() {
  static std::optional<fs::path> root;
  return root;
}

// Stays empty until registerBuiltAssetRoot accepts the executable's location.
std::optional<fs::path>& builtRoot() {
  static std::optional<fs::path> root;
  return root;
}

fs::path executableFolder() {
  std::error_code ec;
  // This link is a Linux facility. Where it cannot be read, the current working directory stands
  // in for the executable's folder.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
  return fs::current_path(ec);
}

[[noreturn]] void refuse(std::string_view path, const char* why) {
  throw ArgumentError("Asset path \"" + std::string(path) + "\" " + why);
}

template <typename Extensions>
std::optional<fs::path> findFirst(std::string_view path, const Extensions& extensions) {
  const fs::path base = AssetFiles::resolve(path);
  for (const auto& extension : extensions) {
    fs::path candidate = base;
    // += joins the extension to the file name; /= would start a new path component. "Table/Items"
    // with ".json" becomes "Table/Items.json", and an extension of "" tries the path unchanged.
    candidate += fs::path(std::string(extension));
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

// A file that vanishes between the search and the read is also an empty result, as readFile checks
// again.
std::optional<std::string> readFound(const std::optional<fs::path>& file) {
  if (!file) return std::nullopt;
  return AssetFiles::readFile(*file);
}

}  // namespace

bool detail::registerBuiltAssetRoot(const char* root, const char* buildDir) {
  std::error_code ec;
  // Resolves links in the existing part of the path, to match the link-free path the system
  // reports for the executable.
  const fs::path build = fs::weakly_canonical(buildDir, ec);
  if (ec) return false;
  const fs::path exe = executableFolder();
  // Lies under: every part of the build folder starts the executable's folder.
  auto [b, e] = std::mismatch(build.begin(), build.end(), exe.begin(), exe.end());
  // Comparing whole components keeps siblings apart: /src/build covers /src/build/bin but not
  // /src/build2.
  if (b != build.end()) return false;
  builtRoot() = fs::path(root);
  return true;
}

fs::path AssetFiles::root() {
  if (overrideRoot()) return *overrideRoot();
  std::error_code ec;
  // Normalising removes the detour through the executable's folder:
  // /usr/bin/../share/pelmora/assets becomes /usr/share/pelmora/assets.
  if (fs::path installed = executableFolder() / ".." / "share" / "pelmora" / "assets";
      fs::is_directory(installed, ec))
    return installed.lexically_normal();
  if (const char* env = std::getenv("PELMORA_ASSET_ROOT"); env != nullptr && *env != '\0') return env;
  if (builtRoot()) return *builtRoot();
  return executableFolder() / "assets";
}

void AssetFiles::setRoot(std::optional<fs::path> root) { overrideRoot() = std::move(root); }

fs::path AssetFiles::resolve(std::string_view path) {
  if (path.empty()) refuse(path, "is empty");
  if (path.find('\0') != std::string_view::npos) refuse(path, "contains a NUL character");
  if (path.find(':') != std::string_view::npos) refuse(path, "contains a colon (drive or stream name)");
  std::string normal(path);
  // Must come before the absolute check, so that a leading backslash is refused like a leading
  // slash.
  for (char& c : normal)
    if (c == '\\') c = '/';
  if (normal.front() == '/') refuse(path, "is absolute");

  // Lexical normalisation; a ".." that would climb above the root is refused rather than clamped.
  // Done on the text only: "link/.." is the root again even when "link" points elsewhere.
  std::vector<std::string_view> parts;
  // The parts are views into `normal`, which must stay unchanged until they are joined.
  // "a/./b//../c" collects a and b, drops b at "..", and ends as a/c.
  std::string_view rest = normal;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) refuse(path, "leaves the asset root");
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // Reached by paths such as "." or "a/..", which cancel out completely.
  if (parts.empty()) refuse(path, "names the asset root itself");

  fs::path result = root();
  for (auto part : parts) result /= fs::path(std::string(part));
  return result;
}

std::optional<fs::path> AssetFiles::find(std::string_view path,
                                         std::initializer_list<std::string_view> extensions) {
  return findFirst(path, extensions);
}

std::optional<fs::path> AssetFiles::find(std::string_view path, const std::vector<std::string>& extensions) {
  return findFirst(path, extensions);
}

std::optional<std::string> AssetFiles::readText(std::string_view path,
                                                std::initializer_list<std::string_view> extensions) {
  return readFound(findFirst(path, extensions));
}

std::optional<std::string> AssetFiles::readText(std::string_view path,
                                                const std::vector<std::string>& extensions) {
  return readFound(findFirst(path, extensions));
}

std::optional<std::vector<std::uint8_t>> AssetFiles::readBytes(std::string_view path) {
  auto text = readText(path);
  if (!text) return std::nullopt;
  // readFile opens in binary mode, so the text holds the file's bytes unchanged, zeros included.
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

namespace {
// False when `file` is not a regular file; AssetError when it is too large to be read.
bool readableFile(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  // A failed size query is let through here; the read that follows reports its own errors.
  if (const std::uintmax_t size = fs::file_size(file, ec); !ec && size > AssetFiles::kMaxFileBytes)
    throw AssetError("Asset file " + file.string() + " is " + std::to_string(size) +
                     " bytes, more than the " + std::to_string(AssetFiles::kMaxFileBytes) +
                     " an asset file may have");
  return true;
}
}  // namespace

std::optional<std::vector<std::uint8_t>> AssetFiles::readFileBytes(const fs::path& file) {
  if (!readableFile(file)) return std::nullopt;
  // Opening at the end makes tellg the file's size; a failed tellg gives -1, which the check below
  // rejects.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw AssetError("Cannot read asset file " + file.string());
  const std::streamoff size = in.tellg();
  // The size may have changed since it was checked: what is read is checked again.
  if (size < 0 || static_cast<std::uintmax_t>(size) > kMaxFileBytes)
    throw AssetError("Cannot read asset file " + file.string());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), size);
  // gcount catches a file that shrank after it was measured. An empty file passes with 0 bytes and
  // gives an empty vector, not an empty optional.
  if (in.gcount() != size || in.bad()) throw AssetError("Cannot read asset file " + file.string());
  return bytes;
}

std::optional<std::string> AssetFiles::readFile(const fs::path& file) {
  if (!readableFile(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // Tests `in`, not `text`: inserting an empty file's buffer sets failbit on `text`, yet an empty
  // file is a valid empty string.
  if (!in || in.bad()) throw AssetError("Cannot read asset file " + file.string());
  return std::move(text).str();
}

ScopedAssetRoot::ScopedAssetRoot(fs::path root) : previous_(overrideRoot()) {
  overrideRoot() = std::move(root);
}
ScopedAssetRoot::~ScopedAssetRoot() { overrideRoot() = std::move(previous_); }

}  // namespace engine

}  // namespace pelmora
