// flock rather than fcntl locks: an fcntl lock belongs to the process and is dropped when any
// descriptor of the file closes, and two stores in one process would not exclude each other.
#include "engine/platform/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace pelmora {

namespace engine {

namespace fs = std::filesystem;

DataFolderLock::Outcome DataFolderLock::tryAcquire(const fs::path& folder,
                                                   std::optional<DataFolderLock>& lock,
                                                   std::string& problem) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    problem = "cannot create folder " + folder.string() + ": " + ec.message();
    return Outcome::Failed;
  }
  const fs::path file = folder / kFileName;
  // Never through a link, and only into a plain file of its own: whatever a planted
  // "pelmora.lock" points at is not truncated to a process id. O_NONBLOCK keeps a FIFO from
  // hanging the open; it changes nothing for a regular file.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    const int error = errno;
    problem = error == ELOOP ? "the lock file " + file.string() + " is a symbolic link; it is not followed"
                             : "cannot create the lock file " + file.string() + ": " + std::strerror(error);
    return Outcome::Failed;
  }
  struct stat st = {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    problem = "the lock file " + file.string() + " is not a plain file of its own (" +
              (S_ISREG(st.st_mode) ? "it has other names" : "not a regular file") + "); it is left alone";
    ::close(fd);
    return Outcome::Failed;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      char holder[32] = {};
      const ssize_t n = ::pread(fd, holder, sizeof holder - 1, 0);
      std::string pid = n > 0 ? std::string(holder, static_cast<std::size_t>(n)) : "";
      while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
      problem = pid.empty() ? "locked through " + file.string()
                            : "held by process " + pid + " (" + file.string() + ")";
      ::close(fd);
      return Outcome::HeldElsewhere;
    }
    problem = "cannot lock " + file.string() + ": " + std::strerror(error);
    ::close(fd);
    return Outcome::Failed;
  }
  // Who holds it, for the message of the next one that tries; the lock itself is the flock.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  lock.emplace(DataFolderLock(fd, file));
  return Outcome::Acquired;
}

bool DataFolderLock::stillAtPath() const {
  struct stat held = {};
  struct stat named = {};
  if (fd_ < 0 || ::fstat(fd_, &held) != 0 || held.st_nlink == 0) return false;
  if (::lstat(file_.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), file_(std::move(other.file_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    file_ = std::move(other.file_);
  }
  return *this;
}

// Closing the descriptor releases the flock. The file stays: removing it would race with a
// process that has just opened it and is about to lock it.
DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace engine

}  // namespace pelmora
