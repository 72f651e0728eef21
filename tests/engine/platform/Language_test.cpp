/*
 * Checks that languages keep their names and numbers, which other data may store, and that text
 * converts to a language and back. Parsing accepts an exact name or any number that fits an int,
 * even one no language has.
 */
#include "engine/platform/Language.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"

using namespace pelmora;

namespace pelmora::engine {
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
  // Spaces around a number are ignored.
  EXPECT_EQ(parseLanguage(" 10 "), Language::English);
  EXPECT_EQ(languageFromName("korean"), std::nullopt);
  // Names are case-sensitive, a number must be the whole text with at most one sign, and
  // 99999999999 does not fit an int.
  for (const char* text : {"korean", "KOREAN", "", "1x", "Klingon", "+-1", "99999999999"}) {
    try {
      parseLanguage(text);
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const ArgumentError& e) {
      // The message has to quote the refused text, even when it is empty.
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos) << e.what();
    }
  }
}

TEST(Language, ANumberThatNamesNoValueIsTakenAsItselfAndPrintsAsItsDigits) {
  // 43 is the first number after Unknown. The last value is the smallest int, written as a
  // subtraction because 2147483648 alone is too large for an int literal.
  for (int value : {43, 99, -1, -2147483647 - 1}) {
    SCOPED_TRACE(value);
    const std::string digits = std::to_string(value);
    EXPECT_EQ(static_cast<int>(parseLanguage(digits)), value);
    EXPECT_EQ(toString(static_cast<Language>(value)), digits);
  }
  EXPECT_EQ(static_cast<int>(parseLanguage("+99")), 99);
}

}  // namespace
}  // namespace pelmora::engine
