// The web build's floating-point to_chars / from_chars agree with the host's standard library:
// the same shortest text (plain and scientific), the same values read back, the same errors.
#include "web/compat/charconv_float.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// Without a format this calls the to_chars overload that picks the shorter of fixed and scientific
// notation, which is what conversion 'p' is compared with; 1e20f therefore gives "1e+20", not 21
// digits.
template <class F>
std::string hostText(F v, std::optional<std::chars_format> format = {}) {
  char buffer[600];
  auto r = format ? std::to_chars(buffer, buffer + sizeof buffer, v, *format)
                  : std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

// to_chars writes no terminating null, so the string is cut at r.ptr, as in hostText.
template <class F>
std::string shimText(F v, char conversion) {
  char buffer[600];
  auto r = pelmora_compat::toChars(buffer, buffer + sizeof buffer, v, conversion);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buffer, r.ptr);
}

// Bits must be an unsigned integer as wide as F, because memcpy reads sizeof v bytes from it.
// Random bit patterns spread over all exponents, tiny subnormals included, where random values
// from a numeric range would not.
template <class F, class Bits>
void compareRandom(int count) {
  // The fixed seed and the standard's exact definition of this engine give the same inputs on
  // every run and platform.
  std::mt19937_64 random(20261224);
  for (int i = 0; i < count; ++i) {
    const Bits bits = static_cast<Bits>(random());
    F v;
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaNs are skipped but still count towards count; a NaN would also fail the
    // equality check on the value read back.
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(shimText(v, 'p'), hostText(v)) << "plain";
    ASSERT_EQ(shimText(v, 'e'), hostText(v, std::chars_format::scientific)) << "scientific";
    const std::string text = hostText(v);
    F back = 0;
    // The shortest text must still identify the value exactly, so reading it back is compared
    // without a tolerance. Since 0 == -0, the sign of zero is checked only by the text
    // comparisons.
    auto r = pelmora_compat::fromChars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << text;
    ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
    ASSERT_EQ(back, v) << text;
  }
}

}  // namespace

TEST(CharconvFloat, ShortestTextMatchesTheHostForRandomFloatsAndDoubles) {
  compareRandom<float, std::uint32_t>(3000);
  compareRandom<double, std::uint64_t>(3000);
}

TEST(CharconvFloat, EdgeValuesMatchTheHost) {
  for (float v : {0.0f, -0.0f, 1.0f, 100.0f, 0.1f, 0.3f, 1e20f, 123456.0f, 1234567.0f, 16777216.0f,
                  std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                  std::numeric_limits<float>::denorm_min(), -2.5e-7f}) {
    EXPECT_EQ(shimText(v, 'p'), hostText(v)) << v;
    EXPECT_EQ(shimText(v, 'e'), hostText(v, std::chars_format::scientific)) << v;
  }
  // The literal 9007199254740993.0 is 2^53 + 1, which no double can hold; it is rounded to
  // 9007199254740992 before either side sees it.
  for (double v : {0.1, 1e300, 5e-324, 1.0 / 3, 9007199254740993.0, std::numeric_limits<double>::max()})
    EXPECT_EQ(shimText(v, 'p'), hostText(v)) << v;
}

TEST(CharconvFloat, ReadingStopsAndFailsAsTheHostDoes) {
  struct Case {
    const char* text;
    std::errc ec;
    std::size_t consumed;  // when ec is success
  };
  // An exponent mark without digits is not part of the number, so "7e" consumes one character. A
  // leading plus or space is rejected, not skipped. 1e60 lies above the float maximum of about
  // 3.4e38, and 1e-60 below the smallest subnormal of about 1.4e-45.
  const Case cases[] = {
      {"1.5e3x", std::errc(), 5},
      {"-0.25", std::errc(), 5},
      {"7e", std::errc(), 1},
      {"12.", std::errc(), 3},
      {".5", std::errc(), 2},
      {"", std::errc::invalid_argument, 0},
      {"-", std::errc::invalid_argument, 0},
      {".", std::errc::invalid_argument, 0},
      {"+1", std::errc::invalid_argument, 0},
      {" 1", std::errc::invalid_argument, 0},
      {"1e60", std::errc::result_out_of_range, 0},
      {"1e-60", std::errc::result_out_of_range, 0},
  };
  for (const Case& c : cases) {
    float shim = 0, host = 0;
    const char* end = c.text + std::strlen(c.text);
    auto a = pelmora_compat::fromChars(c.text, end, shim);
    auto b = std::from_chars(c.text, end, host);
    EXPECT_EQ(a.ec, c.ec) << c.text;
    EXPECT_EQ(b.ec, c.ec) << c.text << " (host)";
    if (c.ec == std::errc()) {
      EXPECT_EQ(a.ptr - c.text, static_cast<std::ptrdiff_t>(c.consumed)) << c.text;
      EXPECT_EQ(b.ptr, a.ptr) << c.text;
      EXPECT_EQ(shim, host) << c.text;
    }
  }
}

TEST(CharconvFloat, TooSmallABufferIsReported) {
  char buffer[3];
  // "0.125" needs five characters and the buffer has three; on this error the returned pointer is
  // the end of the buffer.
  auto r = pelmora_compat::toChars(buffer, buffer + sizeof buffer, 0.125f, 'p');
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buffer + sizeof buffer);
}
