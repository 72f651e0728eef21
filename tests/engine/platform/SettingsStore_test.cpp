/*
 * Exercises a store of typed settings kept in a JSON file: values are held in memory, and each
 * change is written to disk at once. Most tests open a second store on the same path to see what
 * really reached the file. Writing needs the lock on the data folder, while reading does not, and
 * a store refuses to write when another game holds the folder or has changed the file since this
 * store read it. Files that cannot be understood are kept under another name, so nothing the
 * player had is lost.
 */
#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolderLock.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

namespace fs = std::filesystem;

// Another process that holds the folder's lock until the object goes.
class LockHeldElsewhere {
 public:
  // The child process takes the lock and then sleeps, while the pipe carries its result back, so
  // the parent knows the outcome before the constructor returns.
  explicit LockHeldElsewhere(const fs::path& folder) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
    child_ = ::fork();
    if (child_ == 0) {
      std::optional<DataFolderLock> held;
      std::string ignored;
      const char ok = DataFolderLock::tryAcquire(folder, held, ignored) == DataFolderLock::Outcome::Acquired;
      // Sent whether or not the lock was taken: 1 for acquired, 0 for not, so the parent is not
      // left waiting after a failed attempt.
      [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
      ::pause();
      ::_exit(0);
    }
    char ok = 0;
    // Blocks until the child reports. Both a received byte and a nonzero value are needed to count
    // as held.
    held_ = ::read(ready[0], &ok, 1) == 1 && ok;
    ::close(ready[0]);
    ::close(ready[1]);
  }
  // Waiting for the killed child makes sure it is gone, and its lock with it, before the test goes
  // on.
  ~LockHeldElsewhere() {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t child_ = -1;
  bool held_ = false;
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  fs::path file() const { return tmp / "settings.json"; }

  // Sorted, because a directory iterator gives entries in no particular order.
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
  // own.
  test::TempDir tmp;
};

TEST_F(SettingsStoreTest, ValuesSurviveReopening) {
  {
    SettingsStore store(file());
    store.setString("pelmora_key_01", R"({"level":4,"cash":10,"sfx":true,"vibration":false})");
    store.setString("greeting", "안녕하세요 \"quoted\"\n");
    // The empty string is a key like any other.
    store.setString("", "empty key");
    store.setInt("max", std::numeric_limits<int>::max());
    store.setInt("min", std::numeric_limits<int>::min());
    store.setFloat("volume", 0.1f);
    // JSON has no number for NaN or infinity, so these are stored as text, as the check of "NaN"
    // below shows.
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
  // The float is written with its own shortest digits; widened to double first, it would read
  // 0.10000000149011612.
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
  // The stored int is not converted to text or to a float: asking for another type gives the
  // fallback, as if the key were absent.
  EXPECT_EQ(store.getString("a", "x"), "x");
  EXPECT_EQ(store.getFloat("a", 2.0f), 2.0f);
  // Setting another type replaces the value.
  store.setString("a", "text");
  EXPECT_EQ(store.getInt("a", -1), -1);
  // The first store is still open here, so the value must have been written by setString itself
  // and not at closing.
  EXPECT_EQ(SettingsStore(file()).getString("a"), "text");
}

TEST_F(SettingsStoreTest, DeletesReachTheDisk) {
  SettingsStore store(file());
  store.setInt("a", 1);
  store.setInt("b", 2);
  store.deleteKey("a");
  // Deleting a key that does not exist is allowed and does nothing.
  store.deleteKey("missing");
  EXPECT_FALSE(SettingsStore(file()).hasKey("a"));
  EXPECT_EQ(SettingsStore(file()).getInt("b"), 2);
  store.deleteAll();
  EXPECT_EQ(SettingsStore(file()).size(), 0u);
  // An emptied store keeps its file.
  EXPECT_TRUE(fs::exists(file()));
}

TEST_F(SettingsStoreTest, WritesLeaveNoTemporaryFiles) {
  SettingsStore store(file());
  for (int i = 0; i < 50; ++i) store.setInt("counter", i);
  // The lock file is expected here, since the store that wrote is still alive; a temporary file
  // from any of the 50 writes would add a third name.
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{DataFolderLock::kFileName, "settings.json"}));
  EXPECT_EQ(SettingsStore(file()).getInt("counter"), 49);
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFilesOfAKilledWriteAreCleanedUp) {
  test::writeFile(file(), R"({"a":{"int":1}})");
  // Cut short and holding 2 instead of 1, so the store would show it if it took its value from the
  // leftover.
  test::writeFile(tmp / "settings.json.tmp-Ab12Cd", R"({"a":{"int":2)");
  test::writeFile(tmp / "notes.txt", "kept");
  SettingsStore store(file());
  EXPECT_EQ(store.getInt("a"), 1);
  // Only the file with the store's temporary name went. The lock file is there although no value
  // was set, because the cleanup takes the folder's lock first.
  EXPECT_EQ(folderEntries(),
            (std::vector<std::string>{"notes.txt", DataFolderLock::kFileName, "settings.json"}));
}

TEST_F(SettingsStoreTest, ATemporaryFileIsLeftWhileAnotherGameHoldsTheFolder) {
  test::writeFile(file(), R"({"a":{"int":1}})");
  const fs::path writing = tmp / "settings.json.tmp-Ab12Cd";  // perhaps that game's write in progress
  test::writeFile(writing, R"({"a":{"int":2)");
  {
    // A separate process stands in for the other game. Its lock stops the cleanup, but the
    // settings can still be read.
    LockHeldElsewhere other(tmp.path());
    ASSERT_TRUE(other.held());
    SettingsStore store(file());
    EXPECT_EQ(store.getInt("a"), 1);
    EXPECT_TRUE(fs::exists(writing));
  }
  // The holder ended with the block above, so this opening can take the lock and clean up.
  SettingsStore(file()).getInt("a");
  EXPECT_FALSE(fs::exists(writing)) << "once nobody holds the folder it is a leftover";
}

TEST_F(SettingsStoreTest, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
  const std::string corrupt[] = {
      "{\"a\": {\"int\": 1}",  // cut short
      "",                      // empty
      "[1, 2]",                // not an object
      "\xff\xfe garbage",
      "{\"a\": {\"string\": \"\xc0\xaf\"}}",  // not UTF-8
  };
  for (const auto& text : corrupt) {
    SCOPED_TRACE(text);
    test::TempDir dir;
    const fs::path path = dir / "settings.json";
    test::writeFile(path, text);
    // Has to exist before the store, because the warning is logged while the store opens.
    LogCapture log;
    SettingsStore store(path);
    EXPECT_EQ(store.size(), 0u);
    ASSERT_EQ(log.texts(LogLevel::Warning).size(), 1u);
    EXPECT_NE(log.texts(LogLevel::Warning)[0].find(path.string()), std::string::npos);
    EXPECT_FALSE(fs::exists(path));

    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(dir.path())) aside.push_back(e.path());
    // The bad file was moved, not copied, and opening wrote nothing, so the file set aside is the
    // folder's only entry.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].filename().string().rfind("settings.json.corrupt-", 0), 0u) << aside[0];
    EXPECT_EQ(test::readFile(aside[0]), text) << "the corrupt file is kept as it was";

    // The first write makes a new settings file and leaves the one set aside untouched.
    store.setInt("fresh", 1);
    EXPECT_EQ(SettingsStore(path).getInt("fresh"), 1);
    EXPECT_EQ(test::readFile(aside[0]), text);
  }
}

TEST_F(SettingsStoreTest, EntriesWithoutATypedValueAreLeftOutAndTheFileIsCopiedAside) {
  // Each of these becomes the value of "a" beside a good "level" entry. An entry must be an object
  // with exactly one type name and a value that fits it; 3000000000, for example, is above the int
  // limit of 2147483647.
  const std::string bad[] = {
      R"(5)",                          // untyped value
      R"({"int": 1.5})",               // wrong type
      R"({"int": 3000000000})",        // out of 32-bit range
      R"({"float": "fast"})",          // not a number
      R"({"int": 1, "string": "x"})",  // two types
      R"({"string": 5})",
  };
  for (const auto& entry : bad) {
    SCOPED_TRACE(entry);
    test::TempDir dir;
    const fs::path path = dir / "settings.json";
    const std::string text = R"({"level": {"string": "{\"level\":40}"}, "a": )" + entry + "}";
    test::writeFile(path, text);
    LogCapture log;
    SettingsStore store(path);
    // One bad entry costs only itself. The rest of the file is still used, unlike a file that
    // cannot be parsed at all.
    EXPECT_EQ(store.keys(), std::vector<std::string>{"level"});
    EXPECT_EQ(store.getString("level"), R"({"level":40})");
    ASSERT_EQ(log.texts(LogLevel::Warning).size(), 1u);
    const std::string warning = log.texts(LogLevel::Warning)[0];
    EXPECT_NE(warning.find("(\"a\")"), std::string::npos) << warning;

    std::vector<fs::path> aside;
    // The settings file stays in place this time, so it is skipped to find the copy.
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path() != path) aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(warning.find(aside[0].string()), std::string::npos) << warning;
    EXPECT_EQ(test::readFile(aside[0]), text) << "the whole file is kept as it was";

    store.setInt("fresh", 1);
    SettingsStore reread(path);
    // The next write drops the bad entry from the settings file, which is why the copy made at
    // opening matters.
    EXPECT_EQ(reread.keys(), (std::vector<std::string>{"fresh", "level"}));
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
  // Compares contents because the names are chosen by the store. Two equal names would have left
  // only one of the texts.
  for (const auto& e : fs::directory_iterator(tmp.path())) contents.push_back(test::readFile(e.path()));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"bad one", "bad two"}));
}

TEST_F(SettingsStoreTest, UnreadablePathIsMovedAsideToo) {
  // A folder with something in it sits where the file belongs, so it can be neither read as a file
  // nor replaced by one until it is moved.
  fs::create_directories(file() / "inner");
  LogCapture log;
  SettingsStore store(file());
  EXPECT_EQ(log.texts(LogLevel::Warning).size(), 1u);
  store.setInt("a", 1);
  EXPECT_EQ(SettingsStore(file()).getInt("a"), 1);
  EXPECT_EQ(folderEntries().size(), 3u);  // the store, the moved folder, the lock
}

TEST_F(SettingsStoreTest, FailedWriteIsReportedAndRetried) {
  // A regular file where the store's folder should be: every write fails.
  test::writeFile(tmp / "blocked", "");
  const fs::path path = tmp / "blocked" / "settings.json";
  // Opened before the log capture starts, so only messages from the write are counted.
  SettingsStore store(path);
  LogCapture log;
  store.setInt("a", 5);
  EXPECT_EQ(store.getInt("a"), 5) << "the value stays in memory";
  ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(log.texts(LogLevel::Error)[0].find(path.string()), std::string::npos);
  EXPECT_FALSE(store.save());

  fs::remove(tmp / "blocked");
  // With the obstacle gone, save() creates the missing folder and writes the value still held in
  // memory.
  EXPECT_TRUE(store.save());
  EXPECT_EQ(SettingsStore(path).getInt("a"), 5);
  // Saving again with nothing changed also counts as success.
  EXPECT_TRUE(store.save());
}

TEST_F(SettingsStoreTest, TextThatIsNotUtf8IsRefusedAndChangesNothing) {
  SettingsStore store(file());
  store.setString("k", "old");
  // The byte C3 must be followed by a continuation byte, and "(" is not one.
  EXPECT_THROW(store.setString("k", "bad \xc3("), ArgumentError);
  EXPECT_THROW(store.setString("k", "\xed\xa0\x80"), ArgumentError);  // a surrogate
  EXPECT_THROW(store.setInt("\xff", 1), ArgumentError);
  EXPECT_EQ(store.getString("k"), "old");
  // The refused key did not leave an entry behind.
  EXPECT_EQ(store.size(), 1u);
  store.setString("k", "ok \xf0\x9f\x90\x9f");
  EXPECT_EQ(SettingsStore(file()).getString("k"), "ok \xf0\x9f\x90\x9f");
}

TEST_F(SettingsStoreTest, MalformedUtf8InKeysAndTextsIsAnArgumentError) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  // The valid rows sit right beside the limits that the invalid ones cross. E0 9F BF, for
  // instance, decodes to 7FF, which fits in two bytes and so must not take three, while E0 A0 80
  // is 800, the first value that needs three. Likewise F4 8F BF BF is the last code point and F4
  // 90 80 80 is one past it.
  const Case cases[] = {
      {"overlong '/' in two bytes", "\xc0\xaf", false},
      {"overlong '/' in three bytes", "\xe0\x80\xaf", false},
      {"overlong '/' in four bytes", "\xf0\x80\x80\xaf", false},
      {"overlong U+07FF in three bytes", "\xe0\x9f\xbf", false},
      {"first surrogate", "\xed\xa0\x80", false},
      {"last surrogate", "\xed\xbf\xbf", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"lead byte past F4", "\xf5\x80\x80\x80", false},
      {"lone continuation byte", "\x80", false},
      {"two-byte form cut short", "a\xc3", false},
      {"three-byte form cut short", "\xe2\x82", false},
      {"four-byte form cut short", "\xf0\x9f\x90", false},
      {"cut short before ASCII", "\xe2\x82z", false},
      {"FE and FF", "\xfe\xff", false},
      {"U+0080", "\xc2\x80", true},
      {"U+07FF", "\xdf\xbf", true},
      {"U+0800", "\xe0\xa0\x80", true},
      {"U+D7FF", "\xed\x9f\xbf", true},
      {"U+E000", "\xee\x80\x80", true},
      {"U+FFFF", "\xef\xbf\xbf", true},
      {"U+10000", "\xf0\x90\x80\x80", true},
      {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    SettingsStore store(dir / "settings.json");
    store.setString("k", "old");
    // Puts the bytes in the middle of a text, so a sequence cut short runs into the "y". The
    // setFloat check below uses the bytes alone, where it runs into the end instead.
    const std::string text = "x" + c.bytes + "y";
    if (c.valid) {
      store.setString(text, text);
      store.setInt("n" + c.bytes, 1);
      SettingsStore reread(dir / "settings.json");
      EXPECT_EQ(reread.getString(text), text);
      EXPECT_EQ(reread.getInt("n" + c.bytes), 1);
      continue;
    }
    EXPECT_THROW(store.setString("k", text), ArgumentError);
    EXPECT_THROW(store.setString(text, "v"), ArgumentError);
    EXPECT_THROW(store.setInt(text, 1), ArgumentError);
    EXPECT_THROW(store.setFloat(c.bytes, 1.0f), ArgumentError);
    // Refusal comes before any change, both in memory and on disk.
    EXPECT_EQ(store.keys(), std::vector<std::string>{"k"});
    EXPECT_EQ(SettingsStore(dir / "settings.json").getString("k"), "old");
  }
}

TEST_F(SettingsStoreTest, AnEntryKeptAsideReadsBackAsTheSameValue) {
  SettingsStore store(file());
  store.setString("record", R"({"level":"5"})");
  store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
  const fs::path copy = store.keepAside("record");
  EXPECT_EQ(copy.parent_path(), tmp.path());
  EXPECT_EQ(copy.filename().string().rfind("settings.json.rejected-", 0), 0u) << copy;
  // The copy is itself a settings file with just that one entry, so an ordinary store can open it.
  SettingsStore kept(copy);
  EXPECT_EQ(kept.keys(), std::vector<std::string>{"record"});
  EXPECT_EQ(kept.getString("record"), R"({"level":"5"})");
  EXPECT_TRUE(std::isnan(SettingsStore(store.keepAside("nan")).getFloat("nan")));
  EXPECT_NE(store.keepAside("record"), copy) << "a second copy gets its own name";
  EXPECT_EQ(store.typeOf("record"), "string");
  EXPECT_EQ(store.typeOf("nan"), "float");
  // An absent key has an empty type name, whereas keepAside throws for it.
  EXPECT_EQ(store.typeOf("absent"), "");
  EXPECT_THROW(store.keepAside("absent"), KeyNotFoundError);
}

// Two games on one data folder: whichever writes first holds the folder; the other keeps its
// changes in memory, says so once, and never writes over the first one's progress.
TEST_F(SettingsStoreTest, ASecondGameOnTheFolderSaysSoOnceAndWritesNothing) {
  // Held in an optional so that the test can end the first game midway with reset().
  std::optional<SettingsStore> first(std::in_place, file());
  SettingsStore second(file());
  // The first write, not the opening, takes the folder. The second store read before this, so it
  // knows nothing of level 50.
  first->setInt("level", 50);
  LogCapture log;
  second.setInt("level", 2);
  second.setInt("level", 3);
  second.setString("other", "x");
  ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(log.texts(LogLevel::Error)[0].find("another game is using the data folder"), std::string::npos)
      << log.texts(LogLevel::Error)[0];
  // Both stores live in this test process, so the holder named in the message is this process
  // itself.
  EXPECT_NE(log.texts(LogLevel::Error)[0].find("held by process " + std::to_string(::getpid())),
            std::string::npos);
  EXPECT_EQ(second.getInt("level"), 3) << "the value stays in memory";
  EXPECT_FALSE(second.save());
  EXPECT_NE(second.lastError().find("another game"), std::string::npos);
  EXPECT_EQ(SettingsStore(file()).getInt("level"), 50);

  // Once the first game is gone, what the second read is older than the file: still no write,
  // and nothing more said.
  first->setInt("level", 51);
  first.reset();
  // The lock is free by now, but the file holds 51 and this store read an empty folder. Writing 4
  // would undo the other game's progress.
  second.setInt("level", 4);
  EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
  EXPECT_FALSE(second.save());
  EXPECT_EQ(SettingsStore(file()).getInt("level"), 51);
}

TEST_F(SettingsStoreTest, AGameDoesNotWriteOverProgressSavedAfterItRead) {
  SettingsStore late(file());  // reads an empty folder
  {
    SettingsStore other(file());
    other.setInt("level", 50);
  }  // the other game ends and lets go of the folder
  LogCapture log;
  // Nobody holds the folder, so what stops this write is that the file changed after `late` read
  // it.
  late.setInt("level", 2);
  ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(log.texts(LogLevel::Error)[0].find("after this one read it"), std::string::npos);
  EXPECT_FALSE(late.save());
  EXPECT_EQ(SettingsStore(file()).getInt("level"), 50);
  // The refusing game lets go of the folder: the other game, or this one restarted, can save.
  {
    // Lives only in this block, so that its lock is released before `late` writes again below.
    std::optional<DataFolderLock> probe;
    std::string problem;
    EXPECT_EQ(DataFolderLock::tryAcquire(tmp.path(), probe, problem), DataFolderLock::Outcome::Acquired)
        << problem;
  }

  // Read again, it has the latest values and writes.
  late.reload();
  EXPECT_EQ(late.getInt("level"), 50);
  late.setInt("level", 51);
  EXPECT_TRUE(late.save());
  EXPECT_EQ(SettingsStore(file()).getInt("level"), 51);
}

// Removing or replacing the lock file under a running game must not let a second game in beside
// it: the first one sees that its lock no longer guards the folder.
TEST_F(SettingsStoreTest, ALockFileRemovedOrReplacedUnderAGameStillKeepsTheGamesApart) {
  // A lock stays with the file that was opened, not with its name. Each case leaves the first
  // store holding a file that is no longer found at this path, which lets the second store lock a
  // new one.
  const fs::path lockFile = tmp / DataFolderLock::kFileName;
  using Sidestep = void (*)(const fs::path& lock);
  const std::pair<const char*, Sidestep> cases[] = {
      {"rm", [](const fs::path& l) { fs::remove(l); }},
      {"mv", [](const fs::path& l) { fs::rename(l, l.parent_path() / "moved.lock"); }},
      {"mv over",
       [](const fs::path& l) {
         test::writeFile(l.parent_path() / "fresh", "");
         fs::rename(l.parent_path() / "fresh", l);
       }},
  };
  for (const auto& [how, sidestep] : cases) {
    SCOPED_TRACE(how);
    // The cases share one folder, so each starts by emptying it.
    fs::remove_all(tmp.path());
    fs::create_directories(tmp.path());
    SettingsStore first(file());
    first.setInt("level", 12);
    sidestep(lockFile);
    SettingsStore second(file());
    second.setInt("level", 15);
    // The second game read 12 and now owns the lock file at the expected name, so its 15 is the
    // progress to keep.
    ASSERT_TRUE(second.save()) << second.lastError();
    LogCapture log;
    first.setInt("level", 13);
    first.setInt("level", 14);
    EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u) << "said once";
    EXPECT_FALSE(first.save());
    EXPECT_NE(first.lastError().find("another game"), std::string::npos) << first.lastError();
    EXPECT_EQ(SettingsStore(file()).getInt("level"), 15);
  }

  // With nobody else in the folder the game takes it again and goes on saving.
  fs::remove_all(tmp.path());
  fs::create_directories(tmp.path());
  SettingsStore alone(file());
  alone.setInt("level", 12);
  // Same removal as in the first case, but with no second game the store locks a new file and
  // carries on.
  fs::remove(lockFile);
  alone.setInt("level", 13);
  EXPECT_TRUE(alone.save()) << alone.lastError();
  EXPECT_EQ(SettingsStore(file()).getInt("level"), 13);
  EXPECT_TRUE(fs::exists(lockFile));
}

TEST_F(SettingsStoreTest, NothingIsWrittenThroughALinkInTheDataFolder) {
  test::writeFile(tmp / "notes.txt", "my notes");
  // Taking the lock through this link would act on the player's own notes, so the store has to
  // refuse it.
  fs::create_symlink(tmp / "notes.txt", tmp / DataFolderLock::kFileName);
  {
    SettingsStore store(file());
    LogCapture log;
    store.setInt("level", 3);
    EXPECT_FALSE(store.save());
    EXPECT_NE(store.lastError().find("symbolic link"), std::string::npos) << store.lastError();
    EXPECT_EQ(test::readFile(tmp / "notes.txt"), "my notes");
    // Without the lock there is no write at all, not even of the settings file.
    EXPECT_FALSE(fs::exists(file()));
  }
  // Removes the link, not its target, so the second half of the test can lock the folder.
  fs::remove(tmp / DataFolderLock::kFileName);

  // A linked store file is read through, then replaced by a file of its own: the target stays.
  test::writeFile(tmp / "elsewhere.json", R"({"level":{"int":7}})");
  fs::create_symlink(tmp / "elsewhere.json", file());
  SettingsStore store(file());
  EXPECT_EQ(store.getInt("level"), 7);
  store.setInt("level", 8);
  EXPECT_TRUE(store.save()) << store.lastError();
  // The write puts a new file in place of the link and does not follow it, so elsewhere.json still
  // holds 7.
  EXPECT_FALSE(fs::is_symlink(file()));
  EXPECT_EQ(SettingsStore(file()).getInt("level"), 8);
  EXPECT_EQ(test::readFile(tmp / "elsewhere.json"), R"({"level":{"int":7}})");
  // The mask 077 covers the group and other permission bits: mode 0600 gives 0, while 0644 would
  // give 044.
  EXPECT_EQ(static_cast<unsigned>(fs::status(file()).permissions()) & 077u, 0u) << "private to the player";
}

TEST_F(SettingsStoreTest, DefaultInstanceLivesInThePersistentFolderAndFollowsIt) {
  test::TempDir other;
  SettingsStore* first = nullptr;
  {
    ScopedDataRoot root(tmp.path());
    // The shared instance takes its folder from the data root in force, here the one set for this
    // block.
    first = &SettingsStore::instance();
    EXPECT_EQ(first->file(), tmp / SettingsStore::kFileName);
    first->setInt("a", 1);
    EXPECT_EQ(SettingsStore(tmp / "settings.json").getInt("a"), 1);
  }
  {
    ScopedDataRoot root(other.path() / "nested");
    SettingsStore& second = SettingsStore::instance();
    // The same object now serves the new folder. A reference kept from earlier therefore sees the
    // new folder's settings, not the old ones.
    EXPECT_EQ(&second, first) << "references stay valid";
    EXPECT_FALSE(second.hasKey("a"));
    EXPECT_EQ(second.file(), other.path() / "nested" / "settings.json");
  }
  {
    ScopedDataRoot root(tmp.path());
    // Back in the first folder, the value comes from the file written there earlier.
    EXPECT_EQ(SettingsStore::instance().getInt("a"), 1);
    // Changes the file behind the store's back; reload() then replaces the values in memory with
    // those on disk.
    test::writeFile(tmp / "settings.json", R"({"a":{"int":2}})");
    SettingsStore::instance().reload();
    EXPECT_EQ(SettingsStore::instance().getInt("a"), 2);
  }
}

}  // namespace
}  // namespace pelmora::engine
