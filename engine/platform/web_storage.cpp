// localStorage through small JavaScript helpers. Texts cross as UTF-8 bytes with their lengths
// (TextEncoder/TextDecoder), never as NUL-terminated or joined strings; a failure comes back as
// the exception's name and message (SecurityError in some private modes, QuotaExceededError).
#include "engine/platform/web_storage.h"

#include <emscripten.h>

#include <cstdlib>

namespace pelmora {

// clang-format off
EM_JS(void, pelmora_storage_init, (), {
  if (Module.pelmoraStorage) return;
  var s = Module.pelmoraStorage = { items: [], error: "", changed: [] };
  s.text = function (ptr, length) { return new TextDecoder().decode(HEAPU8.subarray(ptr, ptr + length)); };
  s.bytes = function (text, lengthOut) {
    var bytes = new TextEncoder().encode(text);
    // The extra byte gives even an empty text a real block, so a null pointer can mean "no error"
    // in pelmora_storage_change. HEAPU8 is looked up after _malloc, because growing the memory
    // replaces the heap views.
    var buffer = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, buffer);
    HEAPU8[buffer + bytes.length] = 0;
    // A byte address becomes an index of 32-bit cells: 4096 >> 2 is 1024.
    HEAP32[lengthOut >> 2] = bytes.length;
    return buffer;
  };
  s.why = function (e) { return e && e.name ? e.name + ": " + e.message : String(e); };
  // Other pages' saves: a null key is a clear() of the whole storage.
  addEventListener("storage", function (e) {
    // sessionStorage raises the same event, and its changes are of no interest here.
    if (e.storageArea && e.storageArea !== localStorage) return;
    s.changed.push(e.key);
  });
});

// Takes a snapshot into s.items and returns its size, or -1 with the reason in s.error.
// pelmora_storage_part reads from that snapshot by index, so the indexes hold only until the next
// list call. Change marks under this prefix are dropped before reading, since the items read now
// include those changes.
EM_JS(int, pelmora_storage_list, (const char* ns, int nsLength), {
  var s = Module.pelmoraStorage;
  var prefix = s.text(ns, nsLength);
  s.items = [];
  s.error = "";
  s.changed = s.changed.filter(function (k) { return k !== null && !k.startsWith(prefix); });
  try {
    // Names are gathered before any text is read, so reading does not depend on positions, which
    // shift when items come or go.
    var names = [];
    for (var i = 0; i < localStorage.length; ++i) {
      var name = localStorage.key(i);
      if (name !== null && name.startsWith(prefix)) names.push(name);
    }
    names.forEach(function (name) {
      var text = localStorage.getItem(name);
      // With the prefix "app." the name "app.volume" is listed as "volume". An item that has
      // vanished since its name was gathered gives null and is left out.
      if (text !== null) s.items.push([name.substring(prefix.length), text]);
    });
    return s.items.length;
  } catch (e) {
    s.error = s.why(e);
    return -1;
  }
});

// Item `index`'s key (part 0) or text (part 1); index -1 is the last error.
EM_JS(char*, pelmora_storage_part, (int index, int part, int* lengthOut), {
  var s = Module.pelmoraStorage;
  return s.bytes(index < 0 ? s.error : s.items[index][part], lengthOut);
});

// op 0 writes `text` under `name`, 1 removes `name`, 2 moves `name`'s text to `text`.
EM_JS(char*, pelmora_storage_change, (int op, const char* name, int nameLength, const char* text, int textLength,
                                      int* lengthOut), {
  var s = Module.pelmoraStorage;
  var error = "";
  try {
    var n = s.text(name, nameLength);
    var t = s.text(text, textLength);
    if (op === 0) {
      localStorage.setItem(n, t);
    } else if (op === 1) {
      localStorage.removeItem(n);
    } else {
      // The copy is written before the original is removed: if setItem throws on a full quota, the
      // text still stands under its old name. An absent source counts as success.
      var kept = localStorage.getItem(n);
      if (kept !== null) {
        localStorage.setItem(t, kept);
        localStorage.removeItem(n);
      }
    }
  } catch (e) {
    error = s.why(e);
  }
  return error ? s.bytes(error, lengthOut) : 0;
});

EM_JS(int, pelmora_storage_changed, (const char* ns, int nsLength), {
  var s = Module.pelmoraStorage;
  var prefix = s.text(ns, nsLength);
  return s.changed.some(function (k) { return k === null || k.startsWith(prefix); }) ? 1 : 0;
});
// clang-format on

namespace engine::web {

namespace {

// Takes ownership of a block that s.bytes allocated and frees it after copying. Null, the success
// result of a change, becomes an empty string; the explicit length keeps NULs inside the text.
std::string take(char* bytes, int length) {
  if (bytes == nullptr) return {};
  std::string out(bytes, static_cast<std::size_t>(length));
  std::free(bytes);
  return out;
}

std::string part(int index, int which) {
  int length = 0;
  char* bytes = pelmora_storage_part(index, which, &length);
  return take(bytes, length);
}

std::string change(int op, const std::string& name, const std::string& text) {
  // Any call may be the first one, and the helpers live in the object made here; later calls
  // return at once.
  pelmora_storage_init();
  int length = 0;
  char* error = pelmora_storage_change(op, name.data(), static_cast<int>(name.size()), text.data(),
                                       static_cast<int>(text.size()), &length);
  return take(error, length);
}

}  // namespace

StoredItems readItems(const std::string& ns) {
  pelmora_storage_init();
  StoredItems result;
  const int count = pelmora_storage_list(ns.data(), static_cast<int>(ns.size()));
  if (count < 0) {
    // Index -1 selects the error text, whatever the part.
    result.error = part(-1, 0);
    return result;
  }
  result.items.reserve(static_cast<std::size_t>(count));
  // Key and text come from the same snapshot, so they belong together even if another page writes
  // meanwhile.
  for (int i = 0; i < count; ++i) result.items.emplace_back(part(i, 0), part(i, 1));
  return result;
}

std::string writeItem(const std::string& name, const std::string& text) { return change(0, name, text); }

std::string removeItem(const std::string& name) { return change(1, name, ""); }

std::string moveItem(const std::string& from, const std::string& to) { return change(2, from, to); }

// Stays true until readItems() on the namespace clears the marks. The browser sends storage events
// only to other pages, so this page's own writes do not count, nor do changes made before the
// first call here installed the listener.
bool changedElsewhere(const std::string& ns) {
  pelmora_storage_init();
  return pelmora_storage_changed(ns.data(), static_cast<int>(ns.size())) != 0;
}

}  // namespace engine::web

}  // namespace pelmora
