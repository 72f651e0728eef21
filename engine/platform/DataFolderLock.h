// An advisory lock on a data folder, so that two games sharing one folder never write over each
// other's progress: flock on "pelmora.lock" in the folder, held until the lock object goes. The
// kernel drops it when the holder dies, so a killed game never leaves the folder locked. The lock
// file is opened without following links and must be a plain file with no other name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pelmora {

namespace engine {

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "pelmora.lock";

  enum class Outcome {
    Acquired,
    /// Another process (or another lock object in this one) holds it.
    HeldElsewhere,
    /// The lock file could not be created or locked (a missing or read-only folder).
    Failed,
  };

  /// Tries once, without waiting, to lock `folder` (created when missing). On Acquired, `lock`
  /// holds it; otherwise `problem` says why ("held by process 1234", "cannot create ...").
  static Outcome tryAcquire(const std::filesystem::path& folder, std::optional<DataFolderLock>& lock,
                            std::string& problem);

  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  const std::filesystem::path& file() const { return file_; }
  /// False once the locked file is no longer the one at file() (removed, or another moved
  /// over it): another game may then take a fresh lock there, so holding this one proves nothing.
  bool stillAtPath() const;

 private:
  DataFolderLock(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}

  int fd_ = -1;
  std::filesystem::path file_;
};

}  // namespace engine

}  // namespace pelmora
