// The HUD's language: the start language from the device's preferred languages, and the language
// button's choice kept across a restart of the game.
#include "game/GameLanguage.h"

#include <gtest/gtest.h>

#include "tables/StringTable.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

namespace {

using engine::Language;

TEST(GameLanguage, TheFirstPreferredLanguageOfTheTableWinsElseEnglish) {
  gametest::resetClassState();
  engine::World world;
  const StringTable& table = StringTable::instance();
  struct Case {
    std::vector<Language> preferred;
    std::optional<Language> start;
  };
  const Case cases[] = {
      {{Language::German, Language::English}, Language::German},
      {{Language::Dutch, Language::Polish}, Language::Polish},  // one the table lacks is skipped
      {{Language::Chinese}, Language::ChineseSimplified},
      {{Language::ChineseTraditional}, Language::ChineseTraditional},
      {{Language::Arabic, Language::Hebrew}, Language::English},  // none the table has
      {{}, Language::English},                                    // a device that says nothing
  };
  for (const Case& c : cases) EXPECT_EQ(firstTableLanguage(table, c.preferred), c.start);
  // A table without English leaves the choice to the table's own rule.
  StringTable koreanOnly;
  koreanOnly.languages = {Language::Korean, Language::Japanese};
  EXPECT_EQ(firstTableLanguage(koreanOnly, {Language::Dutch}), std::nullopt);
}

class LanguageButton : public gametest::GameScene {};

TEST_F(LanguageButton, CyclesTheTablesLanguagesAndTheChoiceSurvivesARestart) {
  engine::ScopedSystemLanguage device(Language::Vietnamese);
  start();
  EXPECT_EQ(text("Ready", "Hint"), "CHẠM ĐỂ BƠI");
  click(find("LanguageButton"));  // Vietnamese -> Polish, the next column
  EXPECT_EQ(text("Ready", "Hint"), "DOTKNIJ, ABY PŁYNĄĆ");
  EXPECT_EQ(text("LanguageButton", "Label"), "Polski");
  EXPECT_EQ(text("Ready", "LevelLabel"), "POZIOM 1");
  EXPECT_EQ(text("SoundButton", "Label"), "DŹWIĘK: WŁ.");
  EXPECT_EQ(steps.back(), GameStep::Ready);  // the button does not start the run
  click(find("LanguageButton"));             // the last column wraps to the first
  EXPECT_EQ(text("Ready", "Hint"), "터치해서 수영 시작");
  click(find("LanguageButton"));
  EXPECT_EQ(text("Ready", "Hint"), "TAP TO SWIM");
  ASSERT_TRUE(gametest::store().save());

  // A restart: the store read back from its file, a new world, a device in another language.
  TearDown();
  gametest::store().reload();
  engine::ScopedSystemLanguage other(Language::German);
  SetUp();
  start();
  EXPECT_EQ(gametest::store().getString(StringTable::kLanguageKey), "English");
  EXPECT_EQ(text("Ready", "Hint"), "TAP TO SWIM");
  EXPECT_EQ(text("LanguageButton", "Label"), "English");
}

}  // namespace
