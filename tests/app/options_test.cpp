// Command-line parsing: level ranges, numbers, and errors that name the argument at fault.
#include "app/Options.h"

#include <gtest/gtest.h>

namespace {

TEST(Options, LevelRanges) {
  struct Case {
    const char* text;
    bool ok;
    int first, last;
  } cases[] = {{"0-999", true, 0, 999}, {"7", true, 7, 7},          {"3-3", true, 3, 3},
               {"5-2", false, 0, 0},    {"-3", false, 0, 0},        {"1-", false, 0, 0},
               {"a-b", false, 0, 0},    {"0-1000001", false, 0, 0}, {"", false, 0, 0},
               {"1--2", false, 0, 0},   {" 1-2", false, 0, 0}};
  for (const auto& c : cases) {
    auto r = app::parseLevelRange(c.text, 1000000);
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ((std::pair{r->first, r->last}), (std::pair{c.first, c.last})) << c.text;
    }
  }
}

std::string errorOf(const app::Args& args) {
  try {
    app::OptionReader in("solve", args);
    std::string o;
    while (in.next(o)) {
      if (o == "--levels")
        in.rangeValue(100);
      else if (o == "--quiet")
        continue;
      else
        in.unknown();
    }
  } catch (const app::UsageError& e) {
    return e.what();
  }
  return "";
}

TEST(Options, ErrorsNameTheArgument) {
  EXPECT_EQ(errorOf({"--levels", "0-5", "--quiet"}), "");
  EXPECT_EQ(errorOf({"--levels=2-4"}), "");
  EXPECT_NE(errorOf({"--levels", "9-1"}).find("got '9-1'"), std::string::npos);
  EXPECT_NE(errorOf({"--levels"}).find("option '--levels' needs a value"), std::string::npos);
  EXPECT_NE(errorOf({"--lvls", "1"}).find("unknown option '--lvls'"), std::string::npos);
  EXPECT_NE(errorOf({"stray"}).find("unexpected argument 'stray'"), std::string::npos);
  EXPECT_NE(errorOf({"--quiet=yes"}).find("option '--quiet' takes no value"), std::string::npos);
}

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
