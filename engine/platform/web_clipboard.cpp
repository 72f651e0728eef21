// The clipboard in the browser. Pages may write the system clipboard (navigator.clipboard, where
// the browser allows it) but read it only in a paste event, so the text is kept here as well:
// set by the game, or by the user pasting into the page.
#include <emscripten.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/platform/Clipboard.h"

namespace pelmora {

namespace {
std::string& localClipboard() {
  static std::string text;
  return text;
}
}  // namespace

// Returns 1 when the browser offers a clipboard to write to. A refused write (no user gesture,
// a permission turned down) is logged as a warning when the browser says so.
// clang-format off
EM_JS(int, pelmora_clipboard_write, (const char* text), {
  if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
  navigator.clipboard.writeText(UTF8ToString(text)).catch(function(e) {
    console.warn("[warning] The browser refused to set the clipboard text: " + e);
  });
  return 1;
});

EM_JS(void, pelmora_clipboard_listen, (), {
  document.addEventListener("paste", function(e) {
    var text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
    var length = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(length);
    stringToUTF8(text, buffer, length);
    _pelmora_clipboard_pasted(buffer);
    _free(buffer);
  });
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void pelmora_clipboard_pasted(const char* text) { localClipboard() = text; }

namespace engine {

namespace {
void listenOnce() {
  static const bool listening = (pelmora_clipboard_listen(), true);
  (void)listening;
}
}  // namespace

bool Clipboard::usesSystemClipboard() { return true; }

std::string Clipboard::getText() {
  listenOnce();
  return localClipboard();
}

void Clipboard::setText(std::string_view text) {
  listenOnce();
  localClipboard() = std::string(text);
  if (!pelmora_clipboard_write(localClipboard().c_str()))
    log::warning("This browser gives the page no clipboard; the text is kept inside the game only");
}

bool Clipboard::hasText() {
  listenOnce();
  return !localClipboard().empty();
}

}  // namespace engine

}  // namespace pelmora
