// Whole-file writes that never leave a half-written file: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary replaces the target in one rename. A
// failed or killed write leaves the old file (or none) and at most a "<name>.tmp-XXXXXX" beside
// it, which removeStaleTempFiles clears.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace pelmora {

namespace engine {

struct AtomicWriteOptions {
  /// A link at `file` is followed and its target replaced, and a device or pipe is written in
  /// place. Without it a link is itself replaced by the new file (its target is never touched),
  /// and anything else that is not a regular file is refused.
  bool followLinks = true;
  /// Permissions of a new file, less the process's umask (as any created file).
  unsigned mode = 0666;
};

/// Writes `bytes` to `file` (creating its folder); `file` then holds either its old or its new
/// content, whatever happens. Returns why it failed ("write failed: No space left on device"),
/// or an empty text on success.
std::string writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                const AtomicWriteOptions& options = {});
std::string writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

/// Why writeFileAtomically(file, ...) would fail before anything is made, for commands that check
/// their output before long work: the folder is missing, the name is a folder or too long, or no
/// file can be created in the folder. Empty when a write can be tried. Leaves nothing behind.
std::string whyFileCannotBeWritten(const std::filesystem::path& file);

/// writeFileAtomically, throwing engine::Error("Cannot write <file>: <reason>") on failure.
void writeFileAtomicallyOrThrow(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

/// Removes the temporary files that interrupted writes of `file` left in its folder.
void removeStaleTempFiles(const std::filesystem::path& file);

}  // namespace engine

}  // namespace pelmora
