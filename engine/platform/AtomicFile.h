// Whole-file writes that never leave a half-written file: the bytes go to a temporary file in
// the same folder, are flushed to disk, and the temporary replaces the target in one rename. A
// failed or killed write leaves the old file (or none) and at most a "<name>.tmp-XXXXXX" beside
// it, which removeStaleTempFiles clears.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// Writes `bytes` to `file` (creating its folder); `file` then holds either its old or its new
/// content, whatever happens. Returns why it failed ("write failed: No space left on device"),
/// or an empty text on success.
std::string writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);
std::string writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

/// writeFileAtomically, throwing engine::Error("Cannot write <file>: <reason>") on failure.
void writeFileAtomicallyOrThrow(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

/// Removes the temporary files that interrupted writes of `file` left in its folder.
void removeStaleTempFiles(const std::filesystem::path& file);

}  // namespace engine
