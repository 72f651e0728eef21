// Coin and duration texts: grouping, padding, thresholds between forms, and negative counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ui/OxUIUtil.h"

using namespace pelmora;

namespace {

// Compares coin counts and durations with their exact texts, mostly through tables of input and
// expected string. Coin texts group digits with a separator taken from a culture, while the
// duration forms split a count of seconds and differ in what they do with whole hours and days.
// Where a function has a 32-bit and a 64-bit overload, the same row is run through both, so the
// two must agree.
struct CoinCase {
  int64_t val;
  const char* text;
};

TEST(OxUIUtilFormat, CoinFormatGroupsAllDigitsInThrees) {
  const CoinCase cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {-7, "-7"},
      {-999, "-999"},
      {-1000, "-1,000"},
      {-1234, "-1,234"},
      {INT32_MAX, "2,147,483,647"},
      {INT32_MIN, "-2,147,483,648"},
      // The pattern's placeholders do not cap the digit count.
      {1234567890123, "1,234,567,890,123"},
      {INT64_MAX, "9,223,372,036,854,775,807"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OxUIUtil::CoinFormat(c.val), c.text) << c.val;
    // The narrow overload gets only values that fit, since the cast would turn a larger one into a
    // different number.
    if (c.val >= INT32_MIN && c.val <= INT32_MAX) {
      EXPECT_EQ(OxUIUtil::CoinFormat(static_cast<int32_t>(c.val)), c.text) << "32-bit " << c.val;
    }
  }
}

TEST(OxUIUtilFormat, CoinFormatUsesTheCulturesGroupSeparator) {
  Table::NumberCulture german{.decimalSeparator = ",", .groupSeparator = "."};
  Table::NumberCulture french{.decimalSeparator = ",",
                              .groupSeparator = "\u202F"};  // narrow no-break space, several bytes in UTF-8
  Table::NumberCulture none{.decimalSeparator = ".", .groupSeparator = ""};
  EXPECT_EQ(OxUIUtil::CoinFormat(int64_t{1234567}, german), "1.234.567");
  // The separator goes in whole between groups, however many bytes it takes, and the minus sign
  // does not count as a digit.
  EXPECT_EQ(OxUIUtil::CoinFormat(int32_t{-1234567}, french), "-1\u202F234\u202F567");
  EXPECT_EQ(OxUIUtil::CoinFormat(int32_t{999}, german), "999");
  EXPECT_EQ(OxUIUtil::CoinFormat(int64_t{1234567}, none), "1234567");
  EXPECT_EQ(Table::NumberCulture::invariant().groupSeparator, ",");
  EXPECT_EQ(Table::NumberCulture::invariant().decimalSeparator, ".");
}

struct DurationCase {
  int64_t totalSec;
  const char* text;
};

TEST(OxUIUtilFormat, DateTimeFormatWrapsAtOneDayInBothWidths) {
  // Every field carries its own sign: -3661 is -1 hour, -1 minute and -1 second, while -5 leaves
  // hours and minutes at a plain 00. Whole days are dropped: 2147483647 seconds is 24855 days and
  // 11647 seconds, which reads 03:14:07.
  const DurationCase cases[] = {
      {0, "00:00:00"},        {59, "00:00:59"},        {61, "00:01:01"},           {3600, "01:00:00"},
      {86399, "23:59:59"},    {86400, "00:00:00"},     {90000, "01:00:00"},        {-5, "00:00:-05"},
      {-3661, "-01:-01:-01"}, {INT32_MAX, "03:14:07"}, {INT32_MIN, "-03:-14:-08"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OxUIUtil::DateTimeFormat(c.totalSec), c.text) << c.totalSec;
    EXPECT_EQ(OxUIUtil::DateTimeFormat(static_cast<int32_t>(c.totalSec)), c.text) << "32-bit " << c.totalSec;
  }
  // Kept out of the table because its loop casts each row to 32 bits, which this value does not
  // fit.
  EXPECT_EQ(OxUIUtil::DateTimeFormat(INT64_MAX), "15:30:07");
  EXPECT_EQ(OxUIUtil::DateTimeFormat(INT64_MIN), "-15:-30:-08");
}

TEST(OxUIUtilFormat, DateTimeDayFormatAddsDaysFromOneDayOn) {
  // The day form starts at exactly 86400. 86400 + 3661 seconds is one day and 01:01:01; the day
  // count is not padded.
  const DurationCase cases[] = {
      {0, "00:00:00"},
      {86399, "23:59:59"},
      {86400, "1D-00:00:00"},
      {86400 + 3600 + 60 + 1, "1D-01:01:01"},
      {10 * 86400, "10D-00:00:00"},
      {-5, "00:00:-05"},
      // Every negative count takes the short form, whose hours still wrap at a day.
      {-(86400 + 3600 + 60 + 1), "-01:-01:-01"},
      {INT64_MAX, "106751991167300D-15:30:07"},
      {INT64_MIN, "-15:-30:-08"},
  };
  for (const auto& c : cases) EXPECT_EQ(OxUIUtil::DateTimeDayFormat(c.totalSec), c.text) << c.totalSec;
}

TEST(OxUIUtilFormat, DateTimeMinFormatDropsHours) {
  // Hours vanish without a trace: 3725 seconds is 1 hour, 2 minutes and 5 seconds, and reads
  // 02:05.
  const DurationCase cases[] = {
      {0, "00:00"},    {59, "00:59"},   {60, "01:00"},    {3599, "59:59"},
      {3600, "00:00"}, {3725, "02:05"}, {-61, "-01:-01"}, {INT64_MIN, "-30:-08"},
  };
  for (const auto& c : cases) EXPECT_EQ(OxUIUtil::DateTimeMinFormat(c.totalSec), c.text) << c.totalSec;
}

TEST(OxUIUtilFormat, DynamicDateTimeFormatCountsTotalHoursFromOneHourOn) {
  // Hours run on past a day here: 90000 / 3600 gives 25. They are padded to two digits but may
  // take more, as 100 does.
  const DurationCase cases[] = {
      {0, "00:00"},
      {3599, "59:59"},
      {3600, "01:00:00"},
      {86400, "24:00:00"},
      {90000, "25:00:00"},
      {100 * 3600, "100:00:00"},
      // Negative counts take the short form, which drops whole hours.
      {-61, "-01:-01"},
      {-3600, "00:00"},
      {INT64_MAX, "2562047788015215:30:07"},
  };
  for (const auto& c : cases) EXPECT_EQ(OxUIUtil::DynamicDateTimeFormat(c.totalSec), c.text) << c.totalSec;
}

}  // namespace
