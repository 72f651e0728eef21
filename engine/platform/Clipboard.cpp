// Clipboard backed by SDL when its video system is up, by a process-wide string otherwise.
#include "engine/platform/Clipboard.h"

// The browser build has its own (web_clipboard.cpp).
#if !defined(__EMSCRIPTEN__)
#include <SDL.h>

#include "engine/base/Log.h"

namespace pelmora::engine {

namespace {
std::string& localClipboard() {
  static std::string text;
  return text;
}
}  // namespace

bool Clipboard::usesSystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

std::string Clipboard::getText() {
  if (!usesSystemClipboard()) return localClipboard();
  char* text = SDL_GetClipboardText();
  std::string out = text != nullptr ? text : "";
  SDL_free(text);
  return out;
}

void Clipboard::setText(std::string_view text) {
  if (!usesSystemClipboard()) {
    localClipboard() = std::string(text);
    return;
  }
  const std::string copy(text);
  if (SDL_SetClipboardText(copy.c_str()) != 0)
    log::warning(std::string("Cannot set the clipboard text: ") + SDL_GetError());
}

bool Clipboard::hasText() {
  if (!usesSystemClipboard()) return !localClipboard().empty();
  return SDL_HasClipboardText() == SDL_TRUE;
}

}  // namespace pelmora::engine

#endif
