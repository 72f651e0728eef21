// StringTable: loading the CSV asset (and what a bad one does), the language choice between the
// settings store and the device, marker texts for missing texts, and formatting.
#include "tables/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/AssetFiles.h"
#include "engine/platform/SettingsStore.h"

using namespace pelmora;

using engine::Language;

namespace {

namespace fs = std::filesystem;

// Each named folder serves as a complete asset root with its own table at the usual path, so a
// test changes the table by scoping another root and needs no change to `StringTable`.
fs::path tableRoot(const std::string& name) { return fs::path(PELMORA_TEST_DATA) / "StringTables" / name; }

/// A fresh data folder (settings store) per test, a world for the assets, a fixed device language.
class StringTableTest : public ::testing::Test {
 protected:
  // The test name in the path keeps the tests' settings apart. The comma expression removes what
  // an earlier run may have left before the folder becomes the data root; otherwise an old stored
  // language could decide a test.
  StringTableTest()
      : dataDir_(fs::temp_directory_path() /
                 ("pelmora-strtable-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        dataRoot_((fs::remove_all(dataDir_), dataDir_)),
        assetRoot_(tableRoot("KoreanEnglish")),
        device_(Language::English) {}
  ~StringTableTest() override { fs::remove_all(dataDir_); }

  static std::string stored() {
    // The default cannot be confused with a language, so a key that was never written can be told
    // from one that was.
    return engine::SettingsStore::instance().getString(StringTable::kLanguageKey, "<none>");
  }
  // Writes past `StringTable`, so that a test can plant texts which `ChangeLanguage` would not
  // store itself.
  static void store(std::string_view name) {
    engine::SettingsStore::instance().setString(StringTable::kLanguageKey, name);
  }
  /// A later run: a new world, so the table is loaded again, and the store read back from disk.
  void restart() {
    // The old world is destroyed before the new one is built. Assigning directly would construct
    // the second while the first still exists. References to the old table are dead from here on
    // and must be fetched again with `instance()`.
    world_.reset();
    world_ = std::make_unique<engine::World>();
    engine::SettingsStore::instance().reload();
  }

  // The order of these members matters: `dataRoot_` is built from `dataDir_`, and the roots and
  // the device language are in place before the world exists. Destruction runs the other way, so
  // the world goes first, while its roots still hold.
  fs::path dataDir_;
  engine::ScopedDataRoot dataRoot_;
  engine::ScopedAssetRoot assetRoot_;
  engine::ScopedSystemLanguage device_;
  std::unique_ptr<engine::World> world_ = std::make_unique<engine::World>();
};

TEST_F(StringTableTest, LoadsBothListsAndStartsInKorean) {
  StringTable& table = StringTable::instance();
  EXPECT_EQ(table.languages, (std::vector<Language>{Language::Korean, Language::English}));
  ASSERT_EQ(table.datas.size(), 4u);
  EXPECT_EQ(table.datas[1].id, "LEVEL");
  // `texts` runs parallel to `languages`: entry 0 is the Korean text and entry 1 the English one.
  EXPECT_EQ(table.datas[1].texts, (std::vector<std::string>{"레벨 {0}", "LEVEL {0}"}));
  // The device language is English in this fixture, yet set-up selects Korean: device and store
  // are consulted only by `LoadLanguage`.
  EXPECT_EQ(table.curretnSelectLang, Language::Korean);
  EXPECT_EQ(table.Find("HELLO"), "안녕하세요");
  EXPECT_EQ(table.Find(Language::English, "HELLO"), "Hello");
  EXPECT_EQ(&StringTable::instance(), &table);  // loaded once
  EXPECT_EQ(stored(), "<none>");                // set-up stores nothing
}

TEST_F(StringTableTest, LoadLanguageChoosesBetweenStoredAndDeviceLanguage) {
  struct Case {
    Language device;
    const char* stored;  // "" = nothing stored yet
    Language current;
    const char* storedAfter;
  };
  // The store keeps what was asked for, not what was shown: a French device with an empty store
  // shows Korean and stores "French". Accepted texts are stored again in plain form, so "10" and "
  // English " both become "English".
  const Case cases[] = {
      {Language::English, "", Language::English, "English"},  // first start, device language in the table
      {Language::French, "", Language::Korean, "French"},     // device language not in the table
      {Language::Unknown, "", Language::Korean, "Unknown"},   // device language not recognised
      {Language::English, "Japanese", Language::Korean, "Japanese"},  // stored choice wins over the device
      {Language::French, "English", Language::English, "English"},
      {Language::Korean, "10", Language::English, "English"},  // a number is the value itself
      {Language::Korean, " English ", Language::English, "English"},
      // A number that names no language asks for that number; the table falls back to Korean
      // and the same number is asked for again next time.
      {Language::English, "99", Language::Korean, "99"},
      {Language::English, "-1", Language::Korean, "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("stored \"") + c.stored + "\", device " +
                 std::string(engine::toString(c.device)));
    // Hides the fixture's device language for this pass only.
    engine::ScopedSystemLanguage device(c.device);
    // Clears the choice stored by the previous case, which would otherwise win over this case's
    // device language.
    engine::SettingsStore::instance().deleteAll();
    // An empty text in the table leaves the key absent; it is not stored as an empty string.
    if (*c.stored) store(c.stored);
    // Puts the current language back to Korean, so a case cannot succeed on the language left by
    // the one before.
    StringTable::Reload();
    StringTable& table = StringTable::instance();
    table.LoadLanguage();
    EXPECT_EQ(table.curretnSelectLang, c.current);
    EXPECT_EQ(stored(), c.storedAfter);
    EXPECT_EQ(table.Find("HELLO"), c.current == Language::English ? "Hello" : "안녕하세요");
  }
}

TEST_F(StringTableTest, ChosenLanguageIsReadBackOnTheNextRun) {
  {
    // The scope ends before English is chosen, so French as a device language touches only the
    // first two runs.
    engine::ScopedSystemLanguage french(Language::French);
    StringTable::instance().LoadLanguage();
    EXPECT_EQ(StringTable::instance().curretnSelectLang, Language::Korean);
    restart();
    StringTable::instance().LoadLanguage();  // asks for French again, still falls back
    EXPECT_EQ(StringTable::instance().curretnSelectLang, Language::Korean);
    // The request was stored on the first run, and the fallback to Korean did not overwrite it.
    EXPECT_EQ(stored(), "French");
  }
  StringTable::instance().ChangeLanguage(Language::English);
  restart();
  StringTable& table = StringTable::instance();
  EXPECT_EQ(table.curretnSelectLang, Language::Korean);  // a fresh set-up is Korean until asked
  {
    // With a Korean device, English can only come from the store.
    engine::ScopedSystemLanguage korean(Language::Korean);
    table.LoadLanguage();
  }
  EXPECT_EQ(table.curretnSelectLang, Language::English);
  // What the store keeps on disk, read by a store of its own.
  engine::SettingsStore onDisk(engine::SettingsStore::instance().file());
  EXPECT_EQ(onDisk.getString(StringTable::kLanguageKey), "English");
}

TEST_F(StringTableTest, ChangeLanguageFallsBackToKoreanButStoresTheRequest) {
  StringTable& table = StringTable::instance();
  table.ChangeLanguage(Language::English);
  EXPECT_EQ(table.Find("HELLO"), "Hello");
  // German has no column in this table, so the texts fall back to Korean while the request is
  // stored as it was made.
  table.ChangeLanguage(Language::German);
  EXPECT_EQ(table.curretnSelectLang, Language::Korean);
  EXPECT_EQ(table.Find("HELLO"), "안녕하세요");
  EXPECT_EQ(stored(), "German");
  table.ChangeLanguage(Language::English);
  // `table` is used again after this call, so the reload must renew the same object and not
  // replace it.
  StringTable::Reload();  // resets the current language
  EXPECT_EQ(table.curretnSelectLang, Language::Korean);
  EXPECT_EQ(table.Find("HELLO"), "안녕하세요");
}

TEST_F(StringTableTest, UnusableStoredLanguageFailsAndChangesNothing) {
  StringTable& table = StringTable::instance();
  // English is selected first because Korean is the fallback: had the failing call fallen back or
  // reset anything, the checks below would see it.
  table.ChangeLanguage(Language::English);
  // A wrong case, an unknown name and a list of two valid names: each must be refused, not
  // repaired or half read.
  for (const char* text : {"english", "Klingon", "English,Korean"}) {
    SCOPED_TRACE(text);
    store(text);
    try {
      table.LoadLanguage();
      ADD_FAILURE() << "no error";
    } catch (const engine::ArgumentError& e) {
      // The message has to name both the settings key and the text found there.
      EXPECT_NE(std::string(e.what()).find("use_language_01"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
    EXPECT_EQ(table.curretnSelectLang, Language::English);
    EXPECT_EQ(table.Find("HELLO"), "Hello");
    // The unusable text stays in the store; the failed call neither deletes nor replaces it.
    EXPECT_EQ(stored(), text);
  }
}

TEST_F(StringTableTest, MissingTextsGiveMarkers) {
  StringTable& table = StringTable::instance();
  EXPECT_FALSE(table.HasString("NOPE"));
  // Without a language argument the marker holds only the identifier; with one, the language name
  // stands before it.
  EXPECT_EQ(table.Find("NOPE"), "text not found:NOPE");
  EXPECT_EQ(table.Find(Language::English, "NOPE"), "text not found:English NOPE");
  // A language outside the table is not answered with the Korean text.
  EXPECT_FALSE(table.HasString(Language::French, "HELLO"));
  EXPECT_EQ(table.Find(Language::French, "HELLO"), "text not found:French HELLO");
  EXPECT_TRUE(table.HasString(Language::English, "HELLO"));
  EXPECT_EQ(table.Find(""), "text not found:");
  // The marker is returned as it is and not used as a pattern: the "{0}" within the identifier is
  // not filled with 1.
  EXPECT_EQ(table.Format("NOPE {0}", 1), "text not found:NOPE {0}");
}

TEST_F(StringTableTest, FormatFillsTheCurrentLanguagesPattern) {
  StringTable& table = StringTable::instance();
  EXPECT_EQ(table.Format("LEVEL", 3), "레벨 3");
  EXPECT_EQ(table.Format("LEVEL", std::nullopt), "레벨 {0}");  // null arguments: text untouched
  // Without arguments no formatting takes place, so even the doubled braces stay. With an
  // argument, as below for "x", "{{0}}" turns into the literal "{0}" and only the last placeholder
  // is filled.
  EXPECT_EQ(table.Format("BRACES", std::nullopt), "{{0}} = {0}");
  table.ChangeLanguage(Language::English);
  EXPECT_EQ(table.Format("SCORE", 7, 10), "7 of 10 points");
  EXPECT_EQ(table.Format("BRACES", "x"), "{0} = x");
  // A ready-made list of arguments fills the pattern just as separate arguments do.
  EXPECT_EQ(table.Format("SCORE", std::vector<Table::FormatArg>{1, 2}), "1 of 2 points");
  EXPECT_EQ(table.Format("HELLO", std::vector<Table::FormatArg>{}), "Hello");
  EXPECT_THROW(table.Format("SCORE", 7), engine::FormatError);  // "{1}" has no argument
}

TEST_F(StringTableTest, SpreadsheetExportQuirksAreRead) {
  // Must stand before the first `instance()` of the test, since that call reads the table from the
  // root then in force.
  engine::ScopedAssetRoot root(tableRoot("Spreadsheet"));
  StringTable& table = StringTable::instance();
  EXPECT_EQ(table.languages,
            (std::vector<Language>{Language::Korean, Language::English}));  // BOM, empty columns
  ASSERT_EQ(table.datas.size(), 3u);                                        // blank rows skipped
  EXPECT_EQ(table.Find("HELLO"), "안녕하세요");  // spaces around the identifier dropped
  const std::string note = table.Find(Language::English, "NOTE");
  EXPECT_TRUE(note.starts_with(" Two")) << note;  // quoted text keeps its spaces and line break
  EXPECT_TRUE(note.ends_with("lines")) << note;
  EXPECT_NE(note.find('\n'), std::string::npos);
  EXPECT_EQ(table.Find(Language::English, "LEVEL"), "LEVEL {0}");
}

TEST_F(StringTableTest, BrokenRowsStopSetUpWithTheTableLoaded) {
  {
    engine::ScopedAssetRoot root(tableRoot("ShortRow"));
    try {
      // The exception leaves set-up, but the table already belongs to the world by then, so the
      // next `instance()` returns it without an error.
      StringTable::instance();
      ADD_FAILURE() << "no error";
    } catch (const engine::ArgumentOutOfRangeError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("StringTable.csv line 3"), std::string::npos) << m;
      EXPECT_NE(m.find("\"BYE\""), std::string::npos) << m;
    }
    // Loaded with the maps built before the failure; the current map is still the empty one.
    StringTable& table = StringTable::instance();
    // Maps are built one language after another. Korean was complete, including "BYE", when the
    // row proved to have no text for the next language, so exactly one map exists.
    EXPECT_EQ(table.dataMapAll.size(), 1u);
    EXPECT_TRUE(table.HasString(Language::Korean, "BYE"));
    EXPECT_EQ(table.Find("HELLO"), "text not found:HELLO");
  }
  // Needed between the cases: the half-built table would otherwise be returned again and the next
  // folder never read.
  restart();
  {
    engine::ScopedAssetRoot root(tableRoot("RepeatedId"));
    try {
      StringTable::instance();
      ADD_FAILURE() << "no error";
    } catch (const engine::ArgumentOutOfRangeError& e) {
      // Caught ahead of `ArgumentError`, so that an out-of-range error is reported as the wrong
      // kind and does not pass for a repeated identifier.
      ADD_FAILURE() << "wrong kind: " << e.what();
    } catch (const engine::ArgumentError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("line 4"), std::string::npos) << m;
      EXPECT_NE(m.find("\"HELLO\" is repeated"), std::string::npos) << m;
    }
    EXPECT_EQ(StringTable::instance().Find("LEVEL"), "text not found:LEVEL");
    // The repeated identifier already breaks the first map, so no map is kept, unlike the short
    // row above.
    EXPECT_TRUE(StringTable::instance().dataMapAll.empty());
  }
  restart();
  {
    engine::ScopedAssetRoot root(tableRoot("RepeatedLanguage"));
    try {
      StringTable::instance();
      ADD_FAILURE() << "no error";
    } catch (const engine::ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find("\"Korean\" has more than one column"), std::string::npos)
          << e.what();
    }
    // Two maps were in place when the repeated column was reached, and they stay.
    EXPECT_EQ(StringTable::instance().dataMapAll.size(), 2u);
  }
}

TEST_F(StringTableTest, TableWithoutKoreanWorksOnlyForItsOwnLanguages) {
  engine::ScopedAssetRoot root(tableRoot("NoKorean"));
  // Set-up ends by selecting Korean, which has no map here. The failure comes after both maps are
  // built, so the call below finds a loaded table whose current map is still empty.
  EXPECT_THROW(StringTable::instance(), engine::KeyNotFoundError);
  StringTable& table = StringTable::instance();
  EXPECT_EQ(table.curretnSelectLang, Language::Korean);
  EXPECT_EQ(table.dataMapAll.size(), 2u);
  EXPECT_EQ(table.Find("HELLO"), "text not found:HELLO");
  table.ChangeLanguage(Language::Japanese);
  EXPECT_EQ(table.Find("HELLO"), "こんにちは");
  EXPECT_EQ(stored(), "Japanese");
  // French is missing and so is Korean, the fallback. The error comes before anything is stored or
  // switched, so Japanese stays in use.
  EXPECT_THROW(table.ChangeLanguage(Language::French), engine::KeyNotFoundError);
  EXPECT_EQ(stored(), "Japanese");  // nothing stored
  EXPECT_EQ(table.curretnSelectLang, Language::Japanese);
  EXPECT_EQ(table.Find("HELLO"), "こんにちは");
}

TEST_F(StringTableTest, UnreadableOrMissingAssetLeavesNoTableAndIsRetried) {
  struct Case {
    const char* root;
    const char* expectedInMessage;
  };
  // These fail while the file is being read, before a table exists. That is the difference from
  // broken rows, whose table stays in the world after the error.
  const Case unreadable[] = {
      {"UnknownLanguage", "line 1, column 3: \"english\" is not a language name"},
      {"Empty", "the table is empty"},
  };
  for (const Case& c : unreadable) {
    SCOPED_TRACE(c.root);
    engine::ScopedAssetRoot root(tableRoot(c.root));
    try {
      StringTable::instance();
      ADD_FAILURE() << "no error";
    } catch (const engine::AssetError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("Table/StringTable.csv"), std::string::npos) << m;
      EXPECT_NE(m.find(c.expectedInMessage), std::string::npos) << m;
    }
  }
  {
    engine::ScopedAssetRoot root(tableRoot("NoSuchFolder"));
    try {
      StringTable::instance();
      ADD_FAILURE() << "no error";
    } catch (const engine::MissingReferenceError& e) {
      // A missing file is reported under the asset path without its extension, while an unreadable
      // one is named with it.
      EXPECT_NE(std::string(e.what()).find("\"Table/StringTable\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(StringTable::instance(), engine::MissingReferenceError);  // tried again, still missing
  }
  // The fixture's own root is in force again here, in the same world, so the earlier failures must
  // not have been remembered.
  EXPECT_EQ(StringTable::instance().Find("HELLO"), "안녕하세요");  // a good table loads on the next use
}

TEST_F(StringTableTest, AnAssetOfAnotherTypeIsNoStringTable) {
  // Takes the table's path before its first use. The root holds a good table file, but the asset
  // already present decides, and its type does not fit.
  world_->assets().add(std::string(StringTable::kAssetPath), std::make_unique<Table::GoogleSheet>());
  EXPECT_THROW(StringTable::instance(), engine::MissingReferenceError);
}

TEST_F(StringTableTest, TableGoesWithItsWorldAndIsLoadedAgainFromTheNext) {
  // This pointer must not be used after the world is reset, because the table is destroyed with
  // it.
  StringTable* first = &StringTable::instance();
  first->ChangeLanguage(Language::English);
  world_.reset();
  EXPECT_THROW(StringTable::instance(), engine::MissingReferenceError);  // no world to load into
  world_ = std::make_unique<engine::World>();
  engine::ScopedAssetRoot root(tableRoot("Spreadsheet"));
  StringTable& second = StringTable::instance();
  // English was stored by the first table, yet the new one starts in Korean because nothing has
  // called `LoadLanguage`.
  EXPECT_EQ(second.curretnSelectLang, Language::Korean);
  // Three rows instead of the four in the fixture's own table show that the file was read anew
  // from the second root.
  EXPECT_EQ(second.datas.size(), 3u);
}

TEST_F(StringTableTest, ShippedTableHasEveryTextInEveryLanguage) {
  engine::ScopedAssetRoot root(PELMORA_ASSET_ROOT);
  StringTable& table = StringTable::instance();
  ASSERT_EQ(table.languages,
            (std::vector<Language>{Language::Korean, Language::English, Language::Japanese,
                                   Language::ChineseSimplified, Language::ChineseTraditional,
                                   Language::Spanish, Language::Portuguese, Language::French,
                                   Language::German, Language::Italian, Language::Russian, Language::Turkish,
                                   Language::Indonesian, Language::Vietnamese, Language::Polish}));
  // Checked in the current language, Korean, as no other has been selected yet.
  for (const char* id :
       {"TAP TO SWIM", "LEVEL", "RESTART", "NEXT", "LANGUAGE", "PAUSED", "CONTINUE", "HOME", "HOLD"})
    EXPECT_TRUE(table.HasString(id)) << id;
  for (const StringTable::Data& row : table.datas) {
    SCOPED_TRACE(row.id);
    for (Language l : table.languages) EXPECT_FALSE(table.Find(l, row.id).empty()) << engine::toString(l);
    // A number pattern keeps its placeholder in every language.
    if (table.Find(Language::English, row.id).find("{0") != std::string::npos) {
      // The search leaves out the closing brace, so a placeholder with a format after its index
      // counts as well.
      for (Language l : table.languages)
        EXPECT_NE(table.Find(l, row.id).find("{0"), std::string::npos) << engine::toString(l);
    }
  }
  table.ChangeLanguage(Language::English);
  EXPECT_EQ(table.Format("LEVEL", 12), "LEVEL 12");
  // The thousands separators come from formatting the plain integer; for "LEVEL" above a small
  // number goes in unchanged.
  EXPECT_EQ(table.Format("CASH", 1234567), "1,234,567 COINS");
}

}  // namespace
