// Temp file, fsync, rename, fsync the folder: the POSIX recipe for a file that is always whole.
#include "engine/platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTempInfix = ".tmp-";

std::string errnoText() { return std::strerror(errno); }

fs::path folderOf(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Writes all of `bytes` to `fd`; the reason on failure.
std::string writeAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return "write failed: " + errnoText();
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

// Devices and pipes ("/dev/stdout") cannot be replaced by a rename: they are written in place.
std::string writeInPlace(const fs::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return "cannot open it: " + errnoText();
  std::string error = writeAll(fd, bytes);
  if (::close(fd) != 0 && error.empty()) error = "close failed: " + errnoText();
  return error;
}

// A new "<file>.tmp-XXXXXX", created exclusively with `mode` (so the umask applies, as it would
// to the file written in place; mkstemp would always give 0600). -1 with errno set on failure.
int createTemp(const fs::path& file, unsigned mode, std::string& name) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::minstd_rand random(std::random_device{}());
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = file.string() + kTempInfix;
    for (int i = 0; i < 6; ++i) name += kChars[pick(random)];
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string writeFileAtomically(const fs::path& path, std::string_view bytes,
                                const AtomicWriteOptions& options) {
  std::error_code ec;
  fs::path file = path;
  if (!options.followLinks) {
    // The rename below replaces a link itself; anything else but a regular file is refused.
    const auto own = fs::symlink_status(path, ec);
    if (fs::is_directory(own)) return "it is a folder";
    if (fs::exists(own) && !fs::is_regular_file(own) && !fs::is_symlink(own))
      return "it is not a regular file";
  } else if (fs::is_symlink(path, ec)) {
    // A link stays a link: its target is the file that gets replaced.
    file = fs::weakly_canonical(path, ec);
    if (ec) return "cannot follow the link: " + ec.message();
  }
  if (options.followLinks) {
    const auto status = fs::status(file, ec);
    if (fs::is_directory(status)) return "it is a folder";
    if (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_fifo(status))
      return writeInPlace(file, bytes);
  }

  const fs::path folder = folderOf(file);
  fs::create_directories(folder, ec);
  if (ec) return "cannot create folder " + folder.string() + ": " + ec.message();

  std::string tempName;
  const int fd = createTemp(file, options.mode, tempName);
  if (fd < 0) return "cannot create a temporary file next to it: " + errnoText();

  std::string error = writeAll(fd, bytes);
  // A full disk may show only here, when the data meets the disk.
  if (error.empty() && ::fsync(fd) != 0) error = "fsync failed: " + errnoText();
  if (::close(fd) != 0 && error.empty()) error = "close failed: " + errnoText();
  if (error.empty() && ::rename(tempName.c_str(), file.c_str()) != 0) error = "rename failed: " + errnoText();
  if (!error.empty()) {
    ::unlink(tempName.c_str());
    return error;
  }
  // The rename is durable only once the folder entry is on disk.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

std::string writeFileAtomically(const fs::path& file, std::span<const std::uint8_t> bytes) {
  return writeFileAtomically(file,
                             std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string whyFileCannotBeWritten(const fs::path& file) {
  if (file.empty()) return "no file name";
  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (fs::is_directory(status)) return "it is a folder";
  if (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_fifo(status))
    return ::access(file.c_str(), W_OK) == 0 ? "" : "cannot open it: " + errnoText();
  const fs::path folder = folderOf(file);
  const auto folderStatus = fs::status(folder, ec);
  if (!fs::exists(folderStatus)) return "the folder " + folder.string() + " does not exist";
  if (!fs::is_directory(folderStatus)) return folder.string() + " is not a folder";
  // The very temporary file the write would make, removed at once: this finds a name too long,
  // a read-only folder and places such as /proc, where nothing can be created.
  std::string probe;
  const int fd = createTemp(file, 0600, probe);
  if (fd < 0) return "cannot create a file there: " + errnoText();
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

void writeFileAtomicallyOrThrow(const fs::path& file, std::span<const std::uint8_t> bytes) {
  const std::string error = writeFileAtomically(file, bytes);
  if (!error.empty()) throw Error("Cannot write " + file.string() + ": " + error);
}

void removeStaleTempFiles(const fs::path& file) {
  const std::string prefix = file.filename().string() + kTempInfix;
  std::error_code ec;
  for (fs::directory_iterator it(folderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

}  // namespace engine

}  // namespace pelmora
