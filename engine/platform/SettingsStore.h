// The per-device key-value settings store: texts, 32-bit integers and floats by key, kept in one
// JSON file. Every change is written through at once, atomically (temp file, fsync, rename), so a
// killed game loses nothing. A corrupt file is moved aside, never deleted, and the store starts
// empty. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.json";

  /// Opens the store kept in `file` (created with the first write). A file that cannot be read
  /// or parsed is renamed to "<file>.corrupt-<timestamp>", a warning names both, and the store
  /// starts empty.
  explicit SettingsStore(std::filesystem::path file);

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// The application's store: settings.json in Application::persistentDataPath(), opened on
  /// first use. When the persistent folder changes (tests), the store re-opens there; the
  /// returned reference stays valid.
  static SettingsStore& instance();

  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  /// The value under `key`, or `defaultValue` when the key is absent or holds another type.
  std::string getString(std::string_view key, std::string_view defaultValue = "") const;
  int getInt(std::string_view key, int defaultValue = 0) const;
  float getFloat(std::string_view key, float defaultValue = 0.0f) const;

  /// Stores the value (replacing one of any type) and writes the file. Throws ArgumentError
  /// (changing nothing) when the key or text is not valid UTF-8. A failed write is logged as an
  /// error naming the file; the value stays in memory and the next write or save() tries again.
  void setString(std::string_view key, std::string_view value);
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);

  /// Writes the file if a previous write failed. True when the file holds every value.
  bool save();

  /// Drops the values in memory and reads the file again.
  void reload();

  const std::filesystem::path& file() const { return file_; }
  std::size_t size() const { return values_.size(); }

 private:
  using Value = std::variant<int, float, std::string>;

  void open(std::filesystem::path file);
  void load();
  void set(std::string_view key, Value value);
  void persist();
#if defined(__EMSCRIPTEN__)
  void loadFromWebStorage();
  void persistToWebStorage();
#endif

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  // False when a corrupt file could not be moved aside: writing would destroy it.
  bool writable_ = true;
};

}  // namespace engine
