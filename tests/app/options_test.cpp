// Option values: the one --levels rule (a range A-B, or a count N meaning 0-(N-1)).
#include "app/Options.h"

#include <gtest/gtest.h>

using namespace pelmora;

namespace {

// Two table-driven tests hand option text to the parsers and compare the outcome with each row. A
// level range is judged against a limit the test passes in, and a refused row only has to come
// back without a value. A refused screen size must also explain itself through the second
// argument, so its row holds a piece of the expected message.
TEST(Options, LevelRanges) {
  struct Case {
    const char* text;
    bool ok;
    int first, last;
  } cases[] = {{"0-999", true, 0, 999},
               {"7", true, 0, 6},
               {"3-3", true, 3, 3},
               {"1", true, 0, 0},
               {"1000001", true, 0, 1000000},
               {"0", false, 0, 0},
               {"1000002", false, 0, 0},
               {"5-2", false, 0, 0},
               {"-3", false, 0, 0},
               {"1-", false, 0, 0},
               {"a-b", false, 0, 0},
               {"0-1000001", false, 0, 0},
               {"", false, 0, 0},
               {"1--2", false, 0, 0},
               {" 1-2", false, 0, 0}};
  for (const auto& c : cases) {
    // The limit is the highest last level allowed, itself included. The count "1000001" means
    // 0-1000000 and passes; "1000002" would end at 1000001 and is refused, like "0-1000001".
    auto r = app::parseLevelRange(c.text, 1000000);
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ((std::pair{r->first, r->last}), (std::pair{c.first, c.last})) << c.text;
    }
  }
}

// The width 4294967836 is 2^32 + 540, so a conversion that wrapped at 32 bits would read it as 540
// and accept it. The 20-digit height does not fit in 64 bits either, yet its message must repeat
// all the digits.
TEST(Options, ScreenSizesAreStrictAndNeverWrapAround) {
  struct Case {
    const char* text;
    int w, h;  // 0: refused
    const char* why;
  } cases[] = {
      {"540x960", 540, 960, ""},
      {"1X16384", 1, 16384, ""},
      {"4294967836x960", 0, 0, "width 4294967836 is more than 16384"},
      {"540x99999999999999999999", 0, 0, "height 99999999999999999999 is more than 16384"},
      {"16385x1", 0, 0, "width 16385 is more than 16384"},
      {"0x960", 0, 0, "width must be at least 1, got 0"},
      {"-5x960", 0, 0, "width '-5' is not a whole number"},
      {"+5x960", 0, 0, "width '+5' is not a whole number"},
      {" 5x960", 0, 0, "width ' 5' is not a whole number"},
      {"5x960 ", 0, 0, "height '960 ' is not a whole number"},
      {"5x9x6", 0, 0, "height '9x6' is not a whole number"},
      {"5x", 0, 0, "height '' is not a whole number"},
      {"540*960", 0, 0, "no 'x' between width and height"},
  };
  for (const auto& c : cases) {
    // Fresh for each row, so a message left by one refusal cannot satisfy the next.
    std::string why;
    const auto size = app::parseSize(c.text, &why);
    if (c.w != 0) {
      ASSERT_TRUE(size.has_value()) << c.text << ": " << why;
      EXPECT_EQ(*size, (std::pair{c.w, c.h})) << c.text;
    } else {
      EXPECT_FALSE(size.has_value()) << c.text;
      EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    }
  }
}

}  // namespace
