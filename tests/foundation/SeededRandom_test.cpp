// The generator's sequence decides every stage, so these tables pin it to the exact value. The
// tables were computed with scripts/seeded-random-reference, an independent second implementation.
#include "foundation/SeededRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/base/Errors.h"

using namespace pelmora;

namespace {

struct SeedDraws {
  int32_t seed;
  std::array<int32_t, 6> draws;
};

// Negative seeds share the sequence of their magnitude; the seed -2147483648 has no magnitude in
// 32 bits and takes the sequence of 2147483647, which differs from that of 0 only in a few draws.
const SeedDraws kInternalSamples[] = {
    {0, {1559595546, 1755192844, 1649316166, 1198642031, 442452829, 1200195957}},
    {1, {534011718, 237820880, 1002897798, 1657007234, 1412011072, 929393559}},
    {7, {822959691, 1871007331, 1419354884, 112231158, 786909589, 1452062818}},
    {42, {1434747710, 302596119, 269548474, 1122627734, 361709742, 563913476}},
    {123456789, {1091672793, 381850644, 1335622286, 865414785, 1968738143, 1473299219}},
    {-1, {534011718, 237820880, 1002897798, 1657007234, 1412011072, 929393559}},
    {-7, {822959691, 1871007331, 1419354884, 112231158, 786909589, 1452062818}},
    {-123456789, {1091672793, 381850644, 1335622286, 865414785, 1968738143, 1473299219}},
    {2147483647, {1559595546, 1755192844, 1649316172, 1198642031, 442452829, 1200195955}},
    {-2147483647, {1559595546, 1755192844, 1649316172, 1198642031, 442452829, 1200195955}},
    {INT32_MIN, {1559595546, 1755192844, 1649316172, 1198642031, 442452829, 1200195955}},
};

const SeedDraws kNext1000[] = {
    {0, {726, 817, 768, 558, 206, 558}},          {1, {248, 110, 467, 771, 657, 432}},
    {7, {383, 871, 660, 52, 366, 676}},           {42, {668, 140, 125, 522, 168, 262}},
    {123456789, {508, 177, 621, 402, 916, 686}},  {-1, {248, 110, 467, 771, 657, 432}},
    {-123456789, {508, 177, 621, 402, 916, 686}}, {INT32_MIN, {726, 817, 768, 558, 206, 558}},
};

TEST(SeededRandom, InternalSampleSequencePerSeed) {
  for (const auto& row : kInternalSamples) {
    SeededRandom rnd(row.seed);
    for (size_t i = 0; i < row.draws.size(); ++i) {
      EXPECT_EQ(rnd.InternalSample(), row.draws[i]) << "seed " << row.seed << " draw " << i;
    }
  }
}

TEST(SeededRandom, NextRangeSequencePerSeed) {
  for (const auto& row : kNext1000) {
    SeededRandom rnd(row.seed);
    for (size_t i = 0; i < row.draws.size(); ++i) {
      EXPECT_EQ(rnd.Next(0, 1000), row.draws[i]) << "seed " << row.seed << " draw " << i;
    }
  }
}

TEST(SeededRandom, FirstRangeDrawsForSeedsZeroAndSeven) {
  SeededRandom seed0(0), seed7(7);
  std::vector<int32_t> got0, got7;
  for (int i = 0; i < 5; ++i) {
    got0.push_back(seed0.Next(0, 100));
    got7.push_back(seed7.Next(0, 100));
  }
  EXPECT_EQ(got0, (std::vector<int32_t>{72, 81, 76, 55, 20}));
  EXPECT_EQ(got7, (std::vector<int32_t>{38, 87, 66, 5, 36}));
}

TEST(SeededRandom, LongRunStaysOnSequence) {
  // The table index wraps at 56 hundreds of times over this run.
  SeededRandom rnd(7);
  for (int i = 0; i < 99999; ++i) rnd.InternalSample();
  EXPECT_EQ(rnd.InternalSample(), 1205517304);
}

TEST(SeededRandom, SampleIsOneDrawScaledExactly) {
  SeededRandom rnd(0);
  EXPECT_EQ(rnd.Sample(), 0.7262432699679598);
  EXPECT_EQ(rnd.Sample(), 0.8173253595909687);
  EXPECT_EQ(rnd.Sample(), 0.7680226893946634);
}

// Each call must advance the sequence by exactly one draw, even when the result is forced, so that
// a single trap template still moves the stage on.
TEST(SeededRandom, EveryNextConsumesOneDraw) {
  struct Case {
    const char* name;
    int32_t (*call)(SeededRandom&);
    int32_t expected;
  };
  const Case cases[] = {
      {"Next(3, 3)", [](SeededRandom& r) { return r.Next(3, 3); }, 3},
      {"Next(0, 1)", [](SeededRandom& r) { return r.Next(0, 1); }, 0},
      {"Next(0)", [](SeededRandom& r) { return r.Next(0); }, 0},
      {"Next(1)", [](SeededRandom& r) { return r.Next(1); }, 0},
      {"Next(-5, -5)", [](SeededRandom& r) { return r.Next(-5, -5); }, -5},
  };
  for (const auto& c : cases) {
    SeededRandom rnd(0);
    EXPECT_EQ(c.call(rnd), c.expected) << c.name;
    EXPECT_EQ(rnd.InternalSample(), 1755192844) << c.name << " should have used exactly one draw";
  }
}

TEST(SeededRandom, NextMaxMatchesNextFromZero) {
  SeededRandom a(42), b(42);
  for (int32_t n : {1, 2, 3, 5, 100, 1000, 2147483647}) {
    EXPECT_EQ(a.Next(n), b.Next(0, n)) << n;
  }
}

struct RangeCase {
  int32_t minValue, maxValue;
  int32_t first0, after0;  // first result from seed 0, and the draw that must follow it
  int32_t first7, after7;  // the same from seed 7
};

TEST(SeededRandom, RangeBoundaries) {
  const RangeCase cases[] = {
      // The widest range one draw covers gives the draw back unchanged.
      {0, INT32_MAX, 1559595546, 1755192844, 822959691, 1871007331},
      {-10, 10, 4, 1755192844, -3, 1871007331},
      {INT32_MIN, INT32_MIN + 1, INT32_MIN, 1755192844, INT32_MIN, 1871007331},
      // One wider takes two draws, the second picking the sign of the first.
      {-1, INT32_MAX, 293944049, 1649316166, 1485221668, 1419354884},
      {INT32_MIN, 0, -1853539598, 1649316166, -662261979, 1419354884},
      {INT32_MIN, INT32_MAX, -1559595548, 1649316166, 822959690, 1419354884},
      {-2000000000, 2000000000, -1452486541, 1649316166, 766440938, 1419354884},
  };
  for (const auto& c : cases) {
    SeededRandom rnd0(0), rnd7(7);
    EXPECT_EQ(rnd0.Next(c.minValue, c.maxValue), c.first0) << c.minValue << ".." << c.maxValue;
    EXPECT_EQ(rnd0.InternalSample(), c.after0) << c.minValue << ".." << c.maxValue;
    EXPECT_EQ(rnd7.Next(c.minValue, c.maxValue), c.first7) << c.minValue << ".." << c.maxValue;
    EXPECT_EQ(rnd7.InternalSample(), c.after7) << c.minValue << ".." << c.maxValue;
  }
}

TEST(SeededRandom, WideRangeResultsStayInRange) {
  SeededRandom rnd(123);
  for (int i = 0; i < 20000; ++i) {
    int32_t v = rnd.Next(-5, INT32_MAX);
    ASSERT_GE(v, -5);
    ASSERT_LT(v, INT32_MAX);
  }
}

TEST(SeededRandom, InvalidArgumentsThrowAndDrawNothing) {
  SeededRandom rnd(0);
  try {
    rnd.Next(5, 3);
    FAIL() << "expected an error";
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_STREQ(e.what(), "SeededRandom.Next: minValue (5) must not be greater than maxValue (3)");
  }
  try {
    rnd.Next(-1);
    FAIL() << "expected an error";
  } catch (const engine::ArgumentOutOfRangeError& e) {
    EXPECT_STREQ(e.what(), "SeededRandom.Next: maxValue (-1) must not be negative");
  }
  EXPECT_THROW(rnd.Next(INT32_MAX, INT32_MIN), engine::ArgumentOutOfRangeError);
  EXPECT_EQ(rnd.InternalSample(), 1559595546) << "a failed call must not advance the sequence";
}

TEST(SeededRandom, ClockSeededGeneratorDrawsInRange) {
  SeededRandom rnd;
  for (int i = 0; i < 1000; ++i) {
    int32_t v = rnd.Next(0, 10);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 10);
  }
}

}  // namespace
