#include "engine/platform/Language.h"

#include <gtest/gtest.h>

#include "engine/core/Errors.h"

namespace engine {
namespace {

TEST(Language, NamesAndNumbersAreFixed) {
  EXPECT_EQ(toString(Language::Afrikaans), "Afrikaans");
  EXPECT_EQ(static_cast<int>(Language::Korean), 23);
  EXPECT_EQ(toString(Language::Korean), "Korean");
  EXPECT_EQ(toString(Language::SerboCroatian), "SerboCroatian");
  EXPECT_EQ(toString(Language::ChineseTraditional), "ChineseTraditional");
  EXPECT_EQ(static_cast<int>(Language::Unknown), 42);
  for (int i = 0; i < kLanguageCount; ++i) {
    const auto language = static_cast<Language>(i);
    EXPECT_EQ(languageFromName(toString(language)), language) << i;
    EXPECT_EQ(parseLanguage(std::to_string(i)), language) << i;
  }
}

TEST(Language, ParseTakesExactNamesOrNumbers) {
  EXPECT_EQ(parseLanguage("Japanese"), Language::Japanese);
  EXPECT_EQ(parseLanguage(" 10 "), Language::English);
  EXPECT_EQ(languageFromName("korean"), std::nullopt);
  for (const char* text : {"korean", "KOREAN", "", "43", "-1", "1x", "Klingon"}) {
    try {
      parseLanguage(text);
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine
