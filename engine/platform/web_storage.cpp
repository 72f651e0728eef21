// localStorage through small JavaScript helpers. Texts cross as UTF-8; a failure comes back as
// the exception's name and message (SecurityError in some private modes, QuotaExceededError).
#include "engine/platform/web_storage.h"

#include <emscripten.h>

#include <cstdlib>

// Returns a malloc'd UTF-8 text: byte 1 + the error, or a sequence of name NUL text NUL pairs.
// (Escapes cannot be written in EM_JS code; the characters are made at run time.)
// clang-format off
EM_JS(char*, pelmora_storage_read, (const char* ns), {
  var prefix = UTF8ToString(ns);
  var nul = String.fromCharCode(0);
  var out;
  try {
    var parts = [];
    for (var i = 0; i < localStorage.length; ++i) {
      var name = localStorage.key(i);
      if (name !== null && name.startsWith(prefix)) parts.push(name.substring(prefix.length), localStorage.getItem(name));
    }
    out = parts.length ? parts.join(nul) + nul : "";
  } catch (e) {
    out = String.fromCharCode(1) + (e && e.name ? e.name + ": " + e.message : String(e));
  }
  var length = lengthBytesUTF8(out) + 1;
  var buffer = _malloc(length);
  stringToUTF8(out, buffer, length);
  return buffer;
});
// clang-format on

// clang-format off
EM_JS(char*, pelmora_storage_write, (const char* name, const char* text, int remove), {
  var error = "";
  try {
    if (remove) localStorage.removeItem(UTF8ToString(name));
    else localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
  } catch (e) {
    error = e && e.name ? e.name + ": " + e.message : String(e);
  }
  if (!error) return 0;
  var length = lengthBytesUTF8(error) + 1;
  var buffer = _malloc(length);
  stringToUTF8(error, buffer, length);
  return buffer;
});
// clang-format on

namespace engine::web {

namespace {
std::string take(char* text) {
  if (text == nullptr) return {};
  std::string out = text;
  std::free(text);
  return out;
}
}  // namespace

StoredItems readItems(const std::string& ns) {
  StoredItems result;
  char* raw = pelmora_storage_read(ns.c_str());
  // stringToUTF8 writes the NULs of the joined text, so walk the buffer by its own terminators:
  // the JavaScript side ended the sequence with an empty text after the last pair.
  const char* p = raw;
  if (*p == '\x01') {
    result.error = p + 1;
  } else {
    while (*p != '\0') {
      std::string name = p;
      p += name.size() + 1;
      std::string text = p;
      p += text.size() + 1;
      result.items.emplace_back(std::move(name), std::move(text));
    }
  }
  std::free(raw);
  return result;
}

std::string writeItem(const std::string& name, const std::string& text) {
  return take(pelmora_storage_write(name.c_str(), text.c_str(), 0));
}

std::string removeItem(const std::string& name) { return take(pelmora_storage_write(name.c_str(), "", 1)); }

}  // namespace engine::web
