// Fuzz target for the settings store and the records kept in it. The first byte picks the
// checks; the rest is the text. Checks: a store file of any content is either read or kept on
// disk as it was (moved or copied aside); whatever was read comes back unchanged after a write
// and a fresh read; an entry kept aside reads back as the same value; a text value is either
// refused as not UTF-8 or comes back byte for byte; a record's JSON text read member by member
// gives exactly the strict reader's record whenever that one succeeds, and writes back to the
// same record.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/platform/JsonSerializer.h"
#include "engine/platform/SettingsStore.h"

using namespace pelmora;

namespace {

namespace fs = std::filesystem;

struct Nested {
  int n = 0;
  std::vector<std::string> names;
};
PELMORA_JSON_RECORD(Nested, n, names)

struct Record {
  int32_t level = 0;
  int32_t cash = 0;
  bool sfx = true;
  bool vibration = true;
  float speed = 1.5f;
  std::uint8_t small = 3;
  std::string name = "swimmer";
  std::vector<int> list;
  Nested nested;
};
PELMORA_JSON_RECORD(Record, level, cash, sfx, vibration, speed, small, name, list, nested)

const fs::path& folder() {
  static const fs::path dir = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "pelmora-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path made = pattern;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(folder(), ec);
    });
    return made;
  }();
  return dir;
}

void clearFolder() {
  for (const auto& e : fs::directory_iterator(folder())) fs::remove_all(e.path());
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) std::abort();
}

void check(bool ok) {
  if (!ok) std::abort();
}

bool sameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void checkSameValues(const engine::SettingsStore& a, const engine::SettingsStore& b) {
  check(a.keys() == b.keys());
  for (const std::string& key : a.keys()) {
    check(a.typeOf(key) == b.typeOf(key));
    if (a.typeOf(key) == "int") check(a.getInt(key, 7) == b.getInt(key, 8));
    if (a.typeOf(key) == "float") check(sameFloat(a.getFloat(key, 7), b.getFloat(key, 8)));
    if (a.typeOf(key) == "string") check(a.getString(key, "7") == b.getString(key, "8"));
  }
}

void fuzzStoreFile(const std::string& text) {
  clearFolder();
  const fs::path file = folder() / "settings.json";
  writeFile(file, text);
  engine::SettingsStore store(file);

  // The text is still on disk, as the store file or as a copy beside it.
  bool kept = false;
  for (const auto& e : fs::directory_iterator(folder()))
    if (e.path().filename() != engine::DataFolderLock::kFileName && readFile(e.path()) == text) kept = true;
  check(kept);

  // What was read survives a write and a fresh read.
  store.setInt("fuzz probe", 1);
  check(store.save());
  engine::SettingsStore again(file);
  checkSameValues(store, again);

  for (const std::string& key : store.keys()) {
    const fs::path aside = store.keepAside(key);
    engine::SettingsStore copy(aside);
    check(copy.keys() == std::vector<std::string>{key});
    check(copy.typeOf(key) == store.typeOf(key));
    check(copy.getString(key, "-") == store.getString(key, "-"));
    check(copy.getInt(key, -1) == store.getInt(key, -1));
    check(sameFloat(copy.getFloat(key, -1), store.getFloat(key, -1)));
    break;
  }
}

void fuzzText(const std::string& text) {
  clearFolder();
  const fs::path file = folder() / "settings.json";
  engine::SettingsStore store(file);
  try {
    store.setString(text, text);
  } catch (const engine::ArgumentError&) {
    check(store.size() == 0);
    return;
  }
  check(store.save());
  check(engine::SettingsStore(file).getString(text, "\x01") == text);
}

void fuzzRecord(const std::string& text) {
  std::optional<Record> strict;
  try {
    strict = engine::fromJson<Record>(text);
  } catch (const engine::FormatError&) {
  }
  std::vector<std::string> rejected;
  std::optional<Record> lenient;
  try {
    lenient = engine::fromJsonKeepingGoodMembers<Record>(text, rejected);
  } catch (const engine::FormatError&) {
  }
  if (strict) {
    check(lenient.has_value() && rejected.empty());
    check(engine::toJson(*strict) == engine::toJson(*lenient));
  }
  if (lenient) {
    if (!strict) check(!rejected.empty());
    const std::string written = engine::toJson(*lenient);
    check(engine::toJson(engine::fromJson<Record>(written)) == written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static engine::LogCapture quiet;  // the store's warnings are expected here
  quiet.clear();
  const std::uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzzRecord(text);
  if (mode & 1) fuzzStoreFile(text);
  if (mode & 2) fuzzText(text);
  return 0;
}
