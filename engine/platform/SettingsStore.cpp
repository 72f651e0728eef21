// Settings file format and atomic writes.
//
// File layout: one JSON object, key -> {"int": n} | {"float": x} | {"string": "text"}; a
// non-finite float is written as the text "NaN", "Infinity" or "-Infinity".
#include "engine/platform/SettingsStore.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/JsonSerializer.h"
#if defined(__EMSCRIPTEN__)
#include "engine/platform/web_storage.h"
#endif

namespace pelmora {

namespace engine {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

// The store's files are private to the player, and a link planted in the data folder is replaced,
// never written through.
const AtomicWriteOptions kStoreWrite{.followLinks = false, .mode = 0600};

// Steps through the text one code point at a time: the lead byte gives the count of continuation
// bytes and the first bits, then each continuation byte adds six more. For E2 82 AC, cp goes 0x2,
// 0x82, 0x20AC, which is at least 0x800 and so passes. Empty text is valid.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // Rejects a sequence cut off by the end of the text before its bytes are read. A lone C3 at
    // index 0 gives 0 + 1 >= 1 and fails, while C3 A9 gives 1 >= 2 and goes on.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the number of continuation bytes. C0 80 decodes to 0, below the two-byte
    // minimum 0x80, so this second spelling of NUL is refused.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// The JSON library throws when it dumps a string that is not UTF-8, so a bad key has to be stopped
// before it enters values_; otherwise writing the whole store would fail because of it.
void requireUtf8Key(std::string_view key) {
  if (!isValidUtf8(key)) throw ArgumentError("Settings key is not valid UTF-8");
}

// JSON has no number for NaN or the infinities, and the library would dump them as null, which
// decodeFloat does not accept. Texts let them survive a save and load.
Json encode(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return json::widenFloat(value);
}

// Reverses encode. Whole numbers are accepted too, so {"float": 3} reads as 3.0f; other texts and
// other JSON types give nullopt.
std::optional<float> decodeFloat(const Json& j) {
  if (j.is_number()) {
    const double v = j.get<double>();
    // The range is tested while the value is still a double, because converting one beyond the
    // float range is undefined. 1e39 is refused here instead of turning into infinity.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(v);
  }
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  }
  return std::nullopt;
}

bool fitsInt(const Json& j) {
  // Unsigned comes first because the library also counts unsigned values as integers, and a huge
  // one read as int64 would change its value. 2147483647 passes, 2147483648 does not.
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= std::numeric_limits<int>::max();
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  }
  // A number written with a fraction or exponent, such as 3.0, is a float to the parser and does
  // not count as an int.
  return false;
}

// One stored setting: {"int": n} | {"float": x} | {"string": "text"}; empty when it is anything else.
std::optional<std::variant<int, float, std::string>> decodeEntry(const Json& entry) {
  // Exactly one member is required, so an entry with both "int" and "float" is ambiguous and
  // refused. The check also guarantees that begin() below points at a member.
  if (!entry.is_object() || entry.size() != 1) return std::nullopt;
  const auto only = entry.begin();
  const std::string& type = only.key();
  const Json& value = only.value();
  if (type == "int" && fitsInt(value)) return value.get<int>();
  if (auto f = type == "float" ? decodeFloat(value) : std::nullopt) return *f;
  if (type == "string" && value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

// The inverse of decodeEntry. The type name is stored beside the value so that the int 1 and the
// float 1.0 come back as the types they were set with.
Json encodeEntry(const std::variant<int, float, std::string>& value) {
  Json entry = Json::object();
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int>)
          entry["int"] = v;
        else if constexpr (std::is_same_v<T, float>)
          entry["float"] = encode(v);
        else
          entry["string"] = v;
      },
      value);
  return entry;
}

// Local time to the second, such as 20240131-235959. Two calls within one second give the same
// text, which is why asideName adds a counter.
std::string timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

// A free name "<file><infix><timestamp>[-n]" next to the file.
fs::path asideName(const fs::path& file, const char* infix = ".corrupt-") {
  const std::string base = file.string() + infix + timestamp();
  fs::path candidate = base;
  std::error_code ec;
  // exists() follows links and reports a dangling one as absent, so is_symlink() is asked as well.
  // If the base name is taken, "-1" is tried, then "-2", until a name is free.
  for (int n = 1; fs::exists(candidate, ec) || fs::is_symlink(candidate, ec); ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

// Gives nullopt when the file cannot be opened, which stays distinct from the empty string of an
// empty file. Binary mode keeps the bytes exact, since lockFolder compares them with those read
// earlier.
std::optional<std::string> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A cheap look before reload() tries for the folder lock, so an ordinary start with no leftovers
// does not touch the lock. A folder that cannot be listed counts as having none.
bool hasStaleTempFiles(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  // A bare file name has an empty parent path, which cannot be listed; "." stands for the same
  // folder.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) { open(std::move(file)); }

// Compares the resolved path on each call and re-opens the same object in place when it differs,
// so references handed out earlier stay valid but then show the new folder's settings. The mutex
// covers finding and opening the store, not later use of the reference.
SettingsStore& SettingsStore::instance() {
  static std::mutex mutex;
  static std::optional<SettingsStore> store;
  std::lock_guard lock(mutex);
  const fs::path file = Application::resolvePersistentDataPath() / kFileName;
  if (!store) {
    Application::persistentDataPath();
    store.emplace(file);
  } else if (store->file_ != file) {
    Application::persistentDataPath();
    store->open(file);
  }
  return *store;
}

void SettingsStore::open(fs::path file) {
  file_ = std::move(file);
  // Must come before reload(), which takes a held lock_ as permission to clear temporary files. A
  // lock kept from the previous folder would give that permission for the wrong one.
  lock_.reset();
  reload();
}

void SettingsStore::reload() {
  values_.clear();
  dirty_ = false;
  writable_ = true;
  lockedOut_ = false;
  lastError_.clear();
  readBytes_.reset();
  // A game that holds the folder may be writing its temporary file right now: clear leftovers
  // only while no other game holds the lock.
  if (hasStaleTempFiles(file_)) {
    std::optional<DataFolderLock> probe;
    std::string ignored;
    const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    if ((lock_ && lock_->stillAtPath()) ||
        DataFolderLock::tryAcquire(folder, probe, ignored) == DataFolderLock::Outcome::Acquired)
      removeStaleTempFiles(file_);
  }
  load();
}

void SettingsStore::load() {
#if defined(__EMSCRIPTEN__)
  loadFromWebStorage();
  return;
#endif
  std::error_code ec;
  const auto status = fs::status(file_, ec);
  if (!fs::exists(status)) return;

  std::string problem;
  std::vector<std::string> badEntries;
  std::map<std::string, Value, std::less<>> loaded;
  std::optional<std::string> bytes;
  if (!fs::is_regular_file(status)) {
    problem = "not a regular file";
  } else if (!(bytes = readBytes(file_))) {
    problem = "cannot be read";
  } else {
    try {
      const Json root = Json::parse(*bytes);
      if (!root.is_object()) throw std::runtime_error("the top level is not an object");
      for (const auto& [key, entry] : root.items()) {
        if (auto value = decodeEntry(entry))
          loaded.emplace(key, std::move(*value));
        else
          badEntries.push_back("\"" + key + "\"");
      }
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }

  if (problem.empty() && badEntries.empty()) {
    values_ = std::move(loaded);
    readBytes_ = std::move(bytes);
    return;
  }
  if (problem.empty()) {
    // Keep what reads; the whole file goes aside first so the rest is not lost either.
    std::string list;
    for (const auto& k : badEntries) list += (list.empty() ? "" : ", ") + k;
    const fs::path aside = asideName(file_);
    const std::string error = writeFileAtomically(aside, *bytes, kStoreWrite);
    values_ = std::move(loaded);
    readBytes_ = std::move(bytes);
    if (error.empty()) {
      log::warning("Settings file " + file_.string() +
                   " has entries that hold no valid int, float or string (" + list +
                   "); copied the file to " + aside.string() + " and kept the other entries");
    } else {
      writable_ = false;
      lastError_ = "no copy of its unreadable entries could be kept (" + error + ")";
      log::warning("Settings file " + file_.string() +
                   " has entries that hold no valid int, float or string (" + list +
                   ") and could not be copied aside (" + error +
                   "); kept the other entries, which will not be saved");
    }
    return;
  }
  const fs::path aside = asideName(file_);
  fs::rename(file_, aside, ec);
  if (ec) {
    writable_ = false;
    lastError_ = "the unreadable file could not be moved aside (" + ec.message() + ")";
    log::warning("Settings file " + file_.string() + " is unreadable (" + problem +
                 ") and could not be moved aside (" + ec.message() +
                 "); starting with empty settings that will not be saved");
  } else {
    log::warning("Settings file " + file_.string() + " is unreadable (" + problem + "); moved it to " +
                 aside.string() + " and started with empty settings");
  }
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// An absent key returns without writing; otherwise the removal is saved at once.
void SettingsStore::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  persist();
}

void SettingsStore::deleteAll() {
  values_.clear();
  persist();
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end())
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(defaultValue);
}

// No conversion between types takes place: a key holding the float 3.0 gives defaultValue here,
// just as getFloat does for an int.
int SettingsStore::getInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end())
    if (const auto* i = std::get_if<int>(&it->second)) return *i;
  return defaultValue;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end())
    if (const auto* f = std::get_if<float>(&it->second)) return *f;
  return defaultValue;
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
  // set() checks the key again, but it has to be checked here first because the error text below
  // quotes it.
  requireUtf8Key(key);
  if (!isValidUtf8(value))
    throw ArgumentError("Settings text for key \"" + std::string(key) + "\" is not valid UTF-8");
  set(key, std::string(value));
}

void SettingsStore::setInt(std::string_view key, int value) { set(key, value); }

void SettingsStore::setFloat(std::string_view key, float value) { set(key, value); }

// The single way in for the three setters. The key is checked before values_ is touched, so a
// throw changes nothing.
void SettingsStore::set(std::string_view key, Value value) {
  requireUtf8Key(key);
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    // NaN never equals itself, so compare float bits to skip rewriting an unchanged value.
    const bool same =
        it->second.index() == value.index() &&
        (std::holds_alternative<float>(value)
             ? std::memcmp(&std::get<float>(it->second), &std::get<float>(value), sizeof(float)) == 0
             : it->second == value);
    // An equal value is skipped only when the file is up to date. While dirty_ is set, setting the
    // same value again serves as another attempt to write.
    if (same && !dirty_) return;
    it->second = std::move(value);
  }
  persist();
}

// Does nothing when no change is pending. The result comes from dirty_, which persist() clears
// only after a successful write, so a locked-out or unwritable store with pending changes returns
// false.
bool SettingsStore::save() {
  if (dirty_) persist();
  return !dirty_;
}

// The returned views point at string literals, so they stay valid after the entry changes or goes.
// The names match the tags encodeEntry writes.
std::string_view SettingsStore::typeOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return "";
  return std::visit(
      [](const auto& v) -> std::string_view {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int>)
          return "int";
        else if constexpr (std::is_same_v<T, float>)
          return "float";
        else
          return "string";
      },
      it->second);
}

std::vector<std::string> SettingsStore::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& entry : values_) out.push_back(entry.first);
  return out;
}

fs::path SettingsStore::keepAside(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) throw KeyNotFoundError("Settings key \"" + std::string(key) + "\" is absent");
  Json root = Json::object();
  root[std::string(key)] = encodeEntry(it->second);
  const fs::path aside = asideName(file_, ".rejected-");
  const std::string error = writeFileAtomically(aside, root.dump(2) + "\n", kStoreWrite);
  if (!error.empty())
    throw Error("Cannot keep a copy of settings entry \"" + std::string(key) + "\" in " + aside.string() +
                ": " + error);
  return aside;
}

bool SettingsStore::lockFolder() {
  const fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
  std::string problem;
  switch (DataFolderLock::tryAcquire(folder, lock_, problem)) {
    case DataFolderLock::Outcome::Acquired:
      break;
    case DataFolderLock::Outcome::HeldElsewhere:
      lockedOut_ = true;
      lastError_ = "another game is using the data folder " + folder.string() + ", " + problem;
      log::error("Settings are not saved to " + file_.string() + ": " + lastError_ +
                 "; this game keeps its changes in memory only");
      return false;
    case DataFolderLock::Outcome::Failed:
      lastError_ = problem;
      log::error("Cannot write settings file " + file_.string() + ": " + problem);
      return false;
  }
  // Another game may have saved between this store's read and its taking the lock. A file that
  // is gone (its folder removed under the game) holds nobody's progress: writing loses nothing.
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file_, ec)) && readBytes(file_) != readBytes_) {
    lock_.reset();
    lockedOut_ = true;
    lastError_ = "another game saved to it after this one read it";
    log::error("Settings are not saved to " + file_.string() + ": " + lastError_ +
               "; this game keeps its changes in memory only");
    return false;
  }
  return true;
}

SettingsStore::ItemReading SettingsStore::readStoredItems(
    const std::vector<std::pair<std::string, std::string>>& items) {
  ItemReading reading;
  for (const auto& [key, text] : items) {
    std::string problem;
    try {
      if (auto value = decodeEntry(Json::parse(text))) {
        reading.values.insert_or_assign(key, std::move(*value));
        continue;
      }
      problem = "not a single int, float or string value";
    } catch (const std::exception& e) {
      problem = e.what();
    }
    reading.unreadable.emplace_back(key, std::move(problem));
  }
  return reading;
}

void SettingsStore::persist() {
  dirty_ = true;
  if (!writable_ || lockedOut_) return;
#if defined(__EMSCRIPTEN__)
  persistToWebStorage();  // one item per key: each write is atomic, no folder lock
  return;
#endif
  // A lock whose file was removed or replaced (rm, mv) no longer keeps another game out: take
  // the folder again, which refuses, and says so, if another game has it or saved meanwhile.
  if (lock_ && !lock_->stillAtPath()) lock_.reset();
  if (!lock_ && !lockFolder()) return;
  Json root = Json::object();
  for (const auto& [key, value] : values_) root[key] = encodeEntry(value);
  const std::string text = root.dump(2) + "\n";
  const std::string error = writeFileAtomically(file_, text, kStoreWrite);
  if (error.empty()) {
    dirty_ = false;
    lastError_.clear();
    readBytes_ = text;
  } else {
    lastError_ = error;
    log::error("Cannot write settings file " + file_.string() + ": " + error);
  }
}

#if defined(__EMSCRIPTEN__)
// In the browser each setting is one localStorage item named "<file>/<key>" holding the entry's
// JSON; a write replaces one item atomically. An entry that does not decode is handled like a
// corrupt file: its text is moved aside under "<file>.corrupt-<timestamp>/<key>", a warning names
// it, and the store starts without it. The other entries are kept.
//
// Two tabs share one storage and no lock can be trusted (a frozen background tab would hold it
// for ever), so each save first checks that the items are still what this page last read or
// wrote, as the desktop checks the file after taking its lock; when another tab saved meanwhile,
// this page keeps its changes in memory only.
namespace {
std::string webSnapshot(const web::StoredItems& stored) {
  Json all = Json::object();
  for (const auto& [key, text] : stored.items) all[key] = text;
  return all.dump(-1, ' ', false, Json::error_handler_t::replace);
}
// A name as a JSON string: a NUL or other control character in it shows instead of ending the line.
std::string quoted(const std::string& name) {
  return Json(name).dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace

void SettingsStore::loadFromWebStorage() {
  const std::string ns = file_.string() + "/";
  web::StoredItems stored = web::readItems(ns);
  if (!stored.error.empty()) {
    writable_ = false;
    log::warning("The browser's storage cannot be read (" + stored.error +
                 "): settings and progress will not be kept after this page closes");
    return;
  }
  ItemReading reading = readStoredItems(stored.items);
  for (auto& [key, value] : reading.values) values_.insert_or_assign(key, std::move(value));
  const bool movedAny = !reading.unreadable.empty();
  for (const auto& [key, problem] : reading.unreadable) {
    const std::string aside = file_.string() + ".corrupt-" + timestamp() + "/" + key;
    const std::string error = web::moveItem(ns + key, aside);
    if (error.empty()) {
      log::warning("Setting " + quoted(key) + " in the browser's storage (" + quoted(ns + key) +
                   ") is unreadable (" + problem + "); moved it to " + quoted(aside) +
                   " and started without it");
    } else {
      writable_ = false;
      log::warning("Setting " + quoted(key) + " in the browser's storage (" + quoted(ns + key) +
                   ") is unreadable (" + problem + ") and could not be moved aside (" + error +
                   "); starting without it, and settings will not be saved");
    }
  }
  readBytes_ = webSnapshot(movedAny ? web::readItems(ns) : stored);
}

void SettingsStore::persistToWebStorage() {
  if (!writable_) return;
  const std::string ns = file_.string() + "/";
  const bool told = web::changedElsewhere(ns);  // read before readItems, which starts afresh
  const web::StoredItems now = web::readItems(ns);
  std::string error = now.error;
  if (error.empty() && readBytes_ && (told || webSnapshot(now) != *readBytes_)) {
    lockedOut_ = true;
    lastError_ = "another tab of this game saved to it after this one read it";
    log::error("Settings are not saved to the browser's storage (" + ns + "): " + lastError_ +
               "; this tab keeps its changes in memory only");
    return;
  }
  if (error.empty()) {
    for (const auto& [key, value] : values_) {
      error = web::writeItem(ns + key, encodeEntry(value).dump());
      if (!error.empty()) break;
    }
  }
  if (error.empty()) {
    for (const auto& item : now.items)
      if (error.empty() && values_.find(item.first) == values_.end())
        error = web::removeItem(ns + item.first);
  }
  // What is stored now, whatever part of the save went through, is what the next save expects.
  const web::StoredItems after = web::readItems(ns);
  if (after.error.empty()) readBytes_ = webSnapshot(after);
  if (error.empty()) {
    dirty_ = false;
    lastError_.clear();
  } else {
    lastError_ = error;
    log::error("Cannot write settings to the browser's storage (" + ns + "): " + error);
  }
}
#endif

}  // namespace engine

}  // namespace pelmora
