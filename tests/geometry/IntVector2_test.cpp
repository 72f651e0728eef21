// Integer vector arithmetic, including wrap-around and the checked operations.
#include "geometry/IntVector2.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <string>

#include "engine/core/Errors.h"

namespace {

TEST(IntVector2, Arithmetic) {
  const IntVector2 a(2, 5), b(-3, 7);
  EXPECT_EQ(a + b, IntVector2(-1, 12));
  EXPECT_EQ(a - b, IntVector2(5, -2));
  EXPECT_EQ(3 * a, IntVector2(6, 15));
  EXPECT_EQ(a * 3, IntVector2(6, 15));
  EXPECT_EQ(IntVector2(7, -7) / 2, IntVector2(3, -3));
  EXPECT_EQ(IntVector2(-9, 9) / -4, IntVector2(2, -2));
  EXPECT_EQ(IntVector2::one(), IntVector2(1, 1));
  EXPECT_EQ(IntVector2(), IntVector2(0, 0));
}

TEST(IntVector2, OverflowWrapsAround) {
  const IntVector2 big(INT32_MAX, INT32_MIN);
  EXPECT_EQ(big + IntVector2::one(), IntVector2(INT32_MIN, INT32_MIN + 1));
  EXPECT_EQ(big - IntVector2::one(), IntVector2(INT32_MAX - 1, INT32_MAX));
  EXPECT_EQ(big * 2, IntVector2(-2, 0));
  EXPECT_EQ(big / -1, IntVector2(-INT32_MAX, INT32_MIN));
}

TEST(IntVector2, DivisionByZeroIsAnError) { EXPECT_THROW(IntVector2(1, 2) / 0, engine::ArgumentError); }

TEST(IntVector2, EqualityAndHash) {
  EXPECT_TRUE(IntVector2(1, 2) == IntVector2(1, 2));
  EXPECT_FALSE(IntVector2(1, 2) != IntVector2(1, 2));
  EXPECT_TRUE(IntVector2(1, 2) != IntVector2(2, 1));
  EXPECT_TRUE(IntVector2(1, 2).Equals(std::any(IntVector2(1, 2))));
  EXPECT_FALSE(IntVector2(1, 2).Equals(std::any(IntVector2(2, 1))));
  EXPECT_TRUE(IntVector2(4, 4).Equals(IntVector2(4, 4)));
  for (IntVector2 v : {IntVector2(), IntVector2(1, 2), IntVector2(INT32_MIN, INT32_MAX)}) {
    EXPECT_EQ(v.GetHashCode(), 1);
  }
}

TEST(IntVector2, EqualsWithAnotherKindOfValueIsAnError) {
  const IntVector2 v(1, 2);
  EXPECT_THROW(v.Equals(std::any(1)), engine::InvalidCastError);
  EXPECT_THROW(v.Equals(std::any(std::string("(1, 2)"))), engine::InvalidCastError);
  EXPECT_THROW(v.Equals(std::any()), engine::MissingReferenceError);
}

}  // namespace
