#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "tests/engine/platform/PlatformTestSupport.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return tmp / "settings.json"; }

  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TempDir tmp;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopening) {
  {
    SettingsStore store(file());
    store.setString("pelmora_key_01", R"({"level":4,"cash":10,"sfx":true,"vibration":false})");
    store.setString("greeting", "안녕하세요 \"quoted\"\n");
    store.setString("", "empty key");
    store.setInt("max", std::numeric_limits<int>::max());
    store.setInt("min", std::numeric_limits<int>::min());
    store.setFloat("volume", 0.1f);
    store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store.setFloat("inf", -std::numeric_limits<float>::infinity());
  }
  SettingsStore store(file());
  EXPECT_EQ(store.size(), 8u);
  EXPECT_EQ(store.getString("pelmora_key_01"), R"({"level":4,"cash":10,"sfx":true,"vibration":false})");
  EXPECT_EQ(store.getString("greeting"), "안녕하세요 \"quoted\"\n");
  EXPECT_EQ(store.getString(""), "empty key");
  EXPECT_EQ(store.getInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(store.getInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(store.getFloat("volume"), 0.1f);
  EXPECT_TRUE(std::isnan(store.getFloat("nan")));
  EXPECT_EQ(store.getFloat("inf"), -std::numeric_limits<float>::infinity());

  // The file is plain typed JSON, readable by anyone.
  const auto doc = nlohmann::json::parse(test::readFile(file()));
  EXPECT_EQ(doc["max"], nlohmann::json({{"int", std::numeric_limits<int>::max()}}));
  EXPECT_EQ(doc["volume"]["float"].dump(), "0.1");
  EXPECT_EQ(doc["nan"]["float"], "NaN");
}

TEST_F(SettingsStoreTest, DefaultsForAbsentKeysAndWrongTypes) {
  SettingsStore store(file());
  EXPECT_FALSE(store.hasKey("a"));
  EXPECT_EQ(store.getString("a"), "");
  EXPECT_EQ(store.getString("a", "fallback"), "fallback");
  EXPECT_EQ(store.getInt("a", 7), 7);
  EXPECT_EQ(store.getFloat("a", 1.5f), 1.5f);
  EXPECT_FALSE(fs::exists(file())) << "reading writes nothing";

  store.setInt("a", 3);
  EXPECT_TRUE(store.hasKey("a"));
  EXPECT_EQ(store.getString("a", "x"), "x");
  EXPECT_EQ(store.getFloat("a", 2.0f), 2.0f);
  // Setting another type replaces the value.
  store.setString("a", "text");
  EXPECT_EQ(store.getInt("a", -1), -1);
  EXPECT_EQ(SettingsStore(file()).getString("a"), "text");
}

TEST_F(SettingsStoreTest, DeletesReachTheDisk) {
  SettingsStore store(file());
  store.setInt("a", 1);
  store.setInt("b", 2);
  store.deleteKey("a");
  store.deleteKey("missing");
  EXPECT_FALSE(SettingsStore(file()).hasKey("a"));
  EXPECT_EQ(SettingsStore(file()).getInt("b"), 2);
  store.deleteAll();
  EXPECT_EQ(SettingsStore(file()).size(), 0u);
  EXPECT_TRUE(fs::exists(file()));
}

TEST_F(SettingsStoreTest, WritesLeaveNoTemporaryFiles) {
  SettingsStore store(file());
  for (int i = 0; i < 50; ++i) store.setInt("counter", i);
  EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(SettingsStore(file()).getInt("counter"), 49);
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFilesOfAKilledWriteAreCleanedUp) {
  test::writeFile(file(), R"({"a":{"int":1}})");
  test::writeFile(tmp / "settings.json.tmp-Ab12Cd", R"({"a":{"int":2)");
  test::writeFile(tmp / "notes.txt", "kept");
  SettingsStore store(file());
  EXPECT_EQ(store.getInt("a"), 1);
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"notes.txt", "settings.json"}));
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
  const std::string corrupt[] = {
      "{\"a\": {\"int\": 1}",                 // cut short
      "",                                     // empty
      "[1, 2]",                               // not an object
      R"({"a": 5})",                          // untyped value
      R"({"a": {"int": 1.5}})",               // wrong type
      R"({"a": {"int": 3000000000}})",        // out of 32-bit range
      R"({"a": {"float": "fast"}})",          // not a number
      R"({"a": {"int": 1, "string": "x"}})",  // two types
      "\xff\xfe garbage",
  };
  for (const auto& text : corrupt) {
    SCOPED_TRACE(text);
    test::TempDir dir;
    const fs::path path = dir / "settings.json";
    test::writeFile(path, text);
    LogCapture log;
    SettingsStore store(path);
    EXPECT_EQ(store.size(), 0u);
    ASSERT_EQ(log.texts(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.texts(LogLevel::Warning)[0].find(path.string()), std::string::npos);
    EXPECT_FALSE(fs::exists(path));

    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir.path())) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].filename().string().rfind("settings.json.corrupt-", 0), 0u) << aside[0];
    EXPECT_EQ(test::readFile(aside[0]), text) << "the corrupt file is kept as it was";

    store.setInt("fresh", 1);
    EXPECT_EQ(SettingsStore(path).getInt("fresh"), 1);
    EXPECT_EQ(test::readFile(aside[0]), text);
  }
}

TEST_F(SettingsStoreTest, SecondCorruptFileGetsItsOwnName) {
  LogCapture log;
  test::writeFile(file(), "bad one");
  { SettingsStore store(file()); }
  test::writeFile(file(), "bad two");
  { SettingsStore store(file()); }
  std::vector<std::string> contents;
  for (const auto& e : fs::directory_iterator(tmp.path())) contents.push_back(test::readFile(e.path()));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"bad one", "bad two"}));
}

TEST_F(SettingsStoreTest, UnreadablePathIsMovedAsideToo) {
  fs::create_directories(file() / "inner");
  LogCapture log;
  SettingsStore store(file());
  EXPECT_EQ(log.texts(LogLevel::Warning).size(), 1u);
  store.setInt("a", 1);
  EXPECT_EQ(SettingsStore(file()).getInt("a"), 1);
  EXPECT_EQ(folderEntries().size(), 2u);
}

TEST_F(SettingsStoreTest, FailedWriteIsReportedAndRetried) {
  // A regular file where the store's folder should be: every write fails.
  test::writeFile(tmp / "blocked", "");
  const fs::path path = tmp / "blocked" / "settings.json";
  SettingsStore store(path);
  LogCapture log;
  store.setInt("a", 5);
  EXPECT_EQ(store.getInt("a"), 5) << "the value stays in memory";
  ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(log.texts(LogLevel::Error)[0].find(path.string()), std::string::npos);
  EXPECT_FALSE(store.save());

  fs::remove(tmp / "blocked");
  EXPECT_TRUE(store.save());
  EXPECT_EQ(SettingsStore(path).getInt("a"), 5);
  EXPECT_TRUE(store.save());
}

TEST_F(SettingsStoreTest, TextThatIsNotUtf8IsRefusedAndChangesNothing) {
  SettingsStore store(file());
  store.setString("k", "old");
  EXPECT_THROW(store.setString("k", "bad \xc3("), ArgumentError);
  EXPECT_THROW(store.setString("k", "\xed\xa0\x80"), ArgumentError);  // a surrogate
  EXPECT_THROW(store.setInt("\xff", 1), ArgumentError);
  EXPECT_EQ(store.getString("k"), "old");
  EXPECT_EQ(store.size(), 1u);
  store.setString("k", "ok \xf0\x9f\x90\x9f");
  EXPECT_EQ(SettingsStore(file()).getString("k"), "ok \xf0\x9f\x90\x9f");
}

TEST_F(SettingsStoreTest, DefaultInstanceLivesInThePersistentFolderAndFollowsIt) {
  test::TempDir other;
  SettingsStore* first = nullptr;
  {
    ScopedDataRoot root(tmp.path());
    first = &SettingsStore::instance();
    EXPECT_EQ(first->file(), tmp / SettingsStore::kFileName);
    first->setInt("a", 1);
    EXPECT_EQ(SettingsStore(tmp / "settings.json").getInt("a"), 1);
  }
  {
    ScopedDataRoot root(other.path() / "nested");
    SettingsStore& second = SettingsStore::instance();
    EXPECT_EQ(&second, first) << "references stay valid";
    EXPECT_FALSE(second.hasKey("a"));
    EXPECT_EQ(second.file(), other.path() / "nested" / "settings.json");
  }
  {
    ScopedDataRoot root(tmp.path());
    EXPECT_EQ(SettingsStore::instance().getInt("a"), 1);
    test::writeFile(tmp / "settings.json", R"({"a":{"int":2}})");
    SettingsStore::instance().reload();
    EXPECT_EQ(SettingsStore::instance().getInt("a"), 2);
  }
}

}  // namespace
}  // namespace engine
