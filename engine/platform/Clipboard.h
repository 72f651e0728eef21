// The system clipboard as UTF-8 text. While an SDL video system runs it is SDL's clipboard (the
// desktop's); otherwise (headless runs, tools, tests) an in-process clipboard that lives as long
// as the process does.
#pragma once

#include <string>
#include <string_view>

namespace pelmora {

namespace engine {

class Clipboard {
 public:
  /// The clipboard's text; empty when it holds none.
  static std::string getText();
  /// Replaces the clipboard's text. A clipboard that refuses the text is logged as a warning.
  static void setText(std::string_view text);
  static bool hasText();
  /// True when the system clipboard is in use rather than the in-process one.
  static bool usesSystemClipboard();
};

}  // namespace engine

}  // namespace pelmora
