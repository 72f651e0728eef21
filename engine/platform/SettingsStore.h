// The per-device key-value settings store: texts, 32-bit integers and floats by key, kept in one
// JSON file. Every change is written through at once, atomically (temp file, fsync, rename), so a
// killed game loses nothing. A corrupt file is moved aside, never deleted, and the store starts
// empty; a file with some unreadable entries is copied aside and the other entries are kept.
// Before its first write a store locks its folder (DataFolderLock), so a second game on the same
// folder keeps its changes in memory instead of writing over the first one's. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform/DataFolderLock.h"

namespace pelmora {

namespace engine {

class SettingsStore {
 public:
  static constexpr const char* kFileName = "settings.json";

  /// Opens the store kept in `file` (created with the first write). A file that cannot be read
  /// or parsed is renamed to "<file>.corrupt-<timestamp>", a warning names both, and the store
  /// starts empty. Entries that do not hold a typed value are left out, the file is copied to
  /// that name first, and a warning names the entries and the copy.
  explicit SettingsStore(std::filesystem::path file);

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// The application's store: settings.json in Application::persistentDataPath(), opened on
  /// first use. When the persistent folder changes (tests), the store re-opens there; the
  /// returned reference stays valid.
  static SettingsStore& instance();

  bool hasKey(std::string_view key) const;
  /// "int", "float" or "string" (as in the file), or "" when the key is absent.
  std::string_view typeOf(std::string_view key) const;
  /// Every key, in sorted order.
  std::vector<std::string> keys() const;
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
  /// Why the values in memory are not all in the file (the last failed write, or another game
  /// holding the folder); empty when they are.
  const std::string& lastError() const { return lastError_; }

  /// Copies the entry under `key`, as the file holds it, into a new file
  /// "<file>.rejected-<timestamp>" beside the store, and returns its path, so that a value the
  /// caller cannot read is kept before anything replaces it. Throws Error naming the reason when
  /// the copy cannot be written, KeyNotFoundError when the key is absent.
  std::filesystem::path keepAside(std::string_view key) const;

  /// Drops the values in memory and reads the file again.
  void reload();

  const std::filesystem::path& file() const { return file_; }
  std::size_t size() const { return values_.size(); }

  /// One setting's value.
  using Value = std::variant<int, float, std::string>;
  /// What the browser build makes of the items it finds in its storage (key without the
  /// namespace, the item's text), in storage order: each text decodes to one setting, or is named
  /// with why it is unreadable and is then moved aside.
  /// Platform-neutral, so that every build can check it.
  struct ItemReading {
    std::map<std::string, Value, std::less<>> values;
    std::vector<std::pair<std::string, std::string>> unreadable;  // key, why
  };
  static ItemReading readStoredItems(const std::vector<std::pair<std::string, std::string>>& items);

 private:
  void open(std::filesystem::path file);
  void load();
  void set(std::string_view key, Value value);
  void persist();
  bool lockFolder();
#if defined(__EMSCRIPTEN__)
  void loadFromWebStorage();
  void persistToWebStorage();
#endif

  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  // False when a corrupt file could not be moved aside: writing would destroy it.
  bool writable_ = true;
  std::string lastError_;
  // The folder lock, taken before the first write and held until the store closes or moves.
  std::optional<DataFolderLock> lock_;
  // Set when another game holds the folder or wrote to the file since this store read it:
  // writing would put back what that game saved. Cleared by reload().
  bool lockedOut_ = false;
  // The file's bytes as last read (nullopt: there was no file), to see whether another game
  // wrote it between this store's read and its taking the lock.
  std::optional<std::string> readBytes_;
};

}  // namespace engine

}  // namespace pelmora
