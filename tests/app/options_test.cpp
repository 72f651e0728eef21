// Option values: the one --levels rule (a range A-B, or a count N meaning 0-(N-1)).
#include "app/Options.h"

#include <gtest/gtest.h>

namespace {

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
    auto r = app::parseLevelRange(c.text, 1000000);
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ((std::pair{r->first, r->last}), (std::pair{c.first, c.last})) << c.text;
    }
  }
}

}  // namespace
