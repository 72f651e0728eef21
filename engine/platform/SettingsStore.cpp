// Settings file format and atomic writes.
//
// File layout: one JSON object, key -> {"int": n} | {"float": x} | {"string": "text"}; a
// non-finite float is written as the text "NaN", "Infinity" or "-Infinity".
#include "engine/platform/SettingsStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/JsonSerializer.h"
#if defined(__EMSCRIPTEN__)
#include "engine/platform/web_storage.h"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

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
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

void requireUtf8Key(std::string_view key) {
  if (!isValidUtf8(key)) throw ArgumentError("Settings key is not valid UTF-8");
}

Json encode(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return json::widenFloat(value);
}

std::optional<float> decodeFloat(const Json& j) {
  if (j.is_number()) {
    const double v = j.get<double>();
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
  if (j.is_number_unsigned()) return j.get<std::uint64_t>() <= std::numeric_limits<int>::max();
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  }
  return false;
}

// One stored setting: {"int": n} | {"float": x} | {"string": "text"}. Throws runtime_error
// naming the key when it is anything else.
std::variant<int, float, std::string> decodeEntry(const std::string& key, const Json& entry) {
  if (!entry.is_object() || entry.size() != 1)
    throw std::runtime_error("entry \"" + key + "\" is not a single typed value");
  const auto only = entry.begin();
  const std::string& type = only.key();
  const Json& value = only.value();
  if (type == "int" && fitsInt(value)) return value.get<int>();
  if (auto f = type == "float" ? decodeFloat(value) : std::nullopt) return *f;
  if (type == "string" && value.is_string()) return value.get<std::string>();
  throw std::runtime_error("entry \"" + key + "\" holds no valid int, float or string");
}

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

std::string timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

// A free name "<file>.corrupt-<timestamp>[-n]" next to the file.
fs::path asideName(const fs::path& file) {
  const std::string base = file.string() + ".corrupt-" + timestamp();
  fs::path candidate = base;
  std::error_code ec;
  for (int n = 1; fs::exists(candidate, ec) || fs::is_symlink(candidate, ec); ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

std::string errnoText() { return std::strerror(errno); }

// Writes `text` to `file` so that the file holds either its old or its new content, whatever
// happens: temp file in the same folder, fsync, rename over, fsync the folder. Returns an error
// description, empty on success.
std::string writeAtomically(const fs::path& file, const std::string& text) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return "cannot create folder " + folder.string() + ": " + ec.message();

  std::string tempName = file.string() + ".tmp-XXXXXX";
  const int fd = ::mkstemp(tempName.data());
  if (fd < 0) return "cannot create a temporary file next to it: " + errnoText();

  std::string error;
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0 && error.empty()) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "write failed: " + errnoText();
    } else {
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  if (error.empty() && ::fsync(fd) != 0) error = "fsync failed: " + errnoText();
  if (::close(fd) != 0 && error.empty()) error = "close failed: " + errnoText();
  if (error.empty() && ::rename(tempName.c_str(), file.c_str()) != 0) error = "rename failed: " + errnoText();
  if (!error.empty()) {
    ::unlink(tempName.c_str());
    return error;
  }
  // The rename is durable only once the folder entry is on disk.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

// Temp files of writes that a kill interrupted; the settings file itself is intact.
void removeStaleTempFiles(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      std::error_code removeError;
      fs::remove(it->path(), removeError);
    }
  }
}

}  // namespace

SettingsStore::SettingsStore(fs::path file) { open(std::move(file)); }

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
  reload();
}

void SettingsStore::reload() {
  values_.clear();
  dirty_ = false;
  writable_ = true;
  removeStaleTempFiles(file_);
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
  std::map<std::string, Value, std::less<>> loaded;
  if (!fs::is_regular_file(status)) {
    problem = "not a regular file";
  } else {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
      problem = "cannot be read";
    } else {
      try {
        const Json root = Json::parse(text.str());
        if (!root.is_object()) throw std::runtime_error("the top level is not an object");
        for (const auto& [key, entry] : root.items()) loaded.emplace(key, decodeEntry(key, entry));
      } catch (const std::exception& e) {
        problem = e.what();
      }
    }
  }

  if (problem.empty()) {
    values_ = std::move(loaded);
    return;
  }
  const fs::path aside = asideName(file_);
  fs::rename(file_, aside, ec);
  if (ec) {
    writable_ = false;
    log::warning("Settings file " + file_.string() + " is unreadable (" + problem +
                 ") and could not be moved aside (" + ec.message() +
                 "); starting with empty settings that will not be saved");
  } else {
    log::warning("Settings file " + file_.string() + " is unreadable (" + problem + "); moved it to " +
                 aside.string() + " and started with empty settings");
  }
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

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
  requireUtf8Key(key);
  if (!isValidUtf8(value))
    throw ArgumentError("Settings text for key \"" + std::string(key) + "\" is not valid UTF-8");
  set(key, std::string(value));
}

void SettingsStore::setInt(std::string_view key, int value) { set(key, value); }

void SettingsStore::setFloat(std::string_view key, float value) { set(key, value); }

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
    if (same && !dirty_) return;
    it->second = std::move(value);
  }
  persist();
}

bool SettingsStore::save() {
  if (dirty_) persist();
  return !dirty_;
}

void SettingsStore::persist() {
  dirty_ = true;
  if (!writable_) return;
#if defined(__EMSCRIPTEN__)
  persistToWebStorage();
  return;
#endif
  Json root = Json::object();
  for (const auto& [key, value] : values_) root[key] = encodeEntry(value);
  const std::string error = writeAtomically(file_, root.dump(2) + "\n");
  if (error.empty()) {
    dirty_ = false;
  } else {
    log::error("Cannot write settings file " + file_.string() + ": " + error);
  }
}

#if defined(__EMSCRIPTEN__)
// In the browser each setting is one localStorage item named "<file>/<key>" holding the entry's
// JSON; a write replaces one item atomically. An entry that does not decode is handled like a
// corrupt file: its text is moved aside under "<file>.corrupt-<timestamp>/<key>", a warning names
// it, and the store starts without it. The other entries are kept.
void SettingsStore::loadFromWebStorage() {
  const std::string ns = file_.string() + "/";
  web::StoredItems stored = web::readItems(ns);
  if (!stored.error.empty()) {
    writable_ = false;
    log::warning("The browser's storage cannot be read (" + stored.error +
                 "): settings and progress will not be kept after this page closes");
    return;
  }
  for (const auto& [key, text] : stored.items) {
    std::string problem;
    try {
      values_.insert_or_assign(key, decodeEntry(key, Json::parse(text)));
      continue;
    } catch (const std::exception& e) {
      problem = e.what();
    }
    const std::string aside = file_.string() + ".corrupt-" + timestamp() + "/" + key;
    std::string error = web::writeItem(aside, text);
    if (error.empty()) error = web::removeItem(ns + key);
    if (error.empty()) {
      log::warning("Setting \"" + key + "\" in the browser's storage (" + ns + key + ") is unreadable (" +
                   problem + "); moved it to " + aside + " and started without it");
    } else {
      writable_ = false;
      log::warning("Setting \"" + key + "\" in the browser's storage (" + ns + key + ") is unreadable (" +
                   problem + ") and could not be moved aside (" + error +
                   "); starting without it, and settings will not be saved");
    }
  }
}

void SettingsStore::persistToWebStorage() {
  if (!writable_) return;
  const std::string ns = file_.string() + "/";
  std::string error;
  for (const auto& [key, value] : values_) {
    error = web::writeItem(ns + key, encodeEntry(value).dump());
    if (!error.empty()) break;
  }
  if (error.empty()) {
    const web::StoredItems stored = web::readItems(ns);
    error = stored.error;
    for (const auto& item : stored.items)
      if (error.empty() && values_.find(item.first) == values_.end())
        error = web::removeItem(ns + item.first);
  }
  if (error.empty()) {
    dirty_ = false;
  } else {
    log::error("Cannot write settings to the browser's storage (" + ns + "): " + error);
  }
}
#endif

}  // namespace engine
