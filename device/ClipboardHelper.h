// The system clipboard as text, and a one-line UTF-8 text file in the platform's documents
// folder. Clipboard access goes through a fresh single-line editing buffer each time, so line
// breaks read from the clipboard come back as spaces.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

/// The system clipboard as text, and one-line UTF-8 text files in the platform's documents folder.
class ClipboardHelper {
 public:
  ClipboardHelper() = default;

  /// The clipboard's text, made single-line; empty when the clipboard holds none.
  static std::string clipBoard();
  /// Copies `value` to the clipboard; an empty value copies nothing and keeps what was there.
  static void clipBoard(std::string_view value);

  /// Writes `str` and one line terminator to the documents file `filename`, as UTF-8 without a
  /// byte-order mark, creating or truncating it. Throws std::filesystem::filesystem_error naming
  /// the file when it cannot be written.
  static void writeStringToFile(std::string_view str, std::string_view filename);
  /// The first line of the documents file `filename` (without its CR, LF or CR LF); none when the
  /// file does not exist or is empty. Throws std::filesystem::filesystem_error naming the file
  /// when it exists but cannot be read.
  static std::optional<std::string> readStringFromFile(std::string_view filename);
  /// The full path of the documents file `filename`: next to the application's data folder on
  /// desktops, next to the persistent data folder on Android, inside it on iOS. An absolute
  /// `filename` is returned unchanged.
  static std::string pathForDocumentsFile(std::string_view filename);
};

}  // namespace pelmora
