// Coin amounts with digit grouping and durations as clock texts. Duration components use C++'s
// truncating division, so a negative count yields negative components, each with its own sign.
#include <cstdint>
#include <string>

#include "ui/OxUIUtil.h"

namespace pelmora {

namespace {

uint64_t magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

// Plain decimal digits, as many as needed, minus sign when negative.
void appendPlain(std::string& out, int64_t v) {
  if (v < 0) out += '-';
  out += std::to_string(magnitude(v));
}

// At least two digits, zero-padded after the sign: 5 -> "05", -5 -> "-05", 100 -> "100".
void appendTwoDigits(std::string& out, int64_t v) {
  if (v < 0) out += '-';
  uint64_t m = magnitude(v);
  if (m < 10) out += '0';
  out += std::to_string(m);
}

struct Clock {
  int64_t days, totalHours, hours, minutes, seconds;
};

Clock split(int64_t totalSec) {
  return {totalSec / 86400, totalSec / 3600, (totalSec / 3600) % 24, (totalSec / 60) % 60, totalSec % 60};
}

std::string hms(int64_t h, int64_t m, int64_t s) {
  std::string out;
  out.reserve(9);
  appendTwoDigits(out, h);
  out += ':';
  appendTwoDigits(out, m);
  out += ':';
  appendTwoDigits(out, s);
  return out;
}

std::string ms(int64_t m, int64_t s) {
  std::string out;
  out.reserve(6);
  appendTwoDigits(out, m);
  out += ':';
  appendTwoDigits(out, s);
  return out;
}

}  // namespace

std::string OxUIUtil::CoinFormat(int64_t val, const Table::NumberCulture& culture) {
  const std::string digits = std::to_string(magnitude(val));
  std::string out;
  out.reserve(digits.size() + (digits.size() / 3) * culture.groupSeparator.size() + 1);
  if (val < 0) out += '-';
  // The first group takes the digits left over when the rest are split into threes.
  size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out.append(digits, 0, lead);
  for (size_t i = lead; i < digits.size(); i += 3) {
    out += culture.groupSeparator;
    out.append(digits, i, 3);
  }
  return out;
}

std::string OxUIUtil::CoinFormat(int32_t val, const Table::NumberCulture& culture) {
  return CoinFormat(static_cast<int64_t>(val), culture);
}

std::string OxUIUtil::DateTimeFormat(int32_t totalSec) {
  // Computed in 32 bits; no 32-bit count can give a different text than the 64-bit overload.
  return hms((totalSec / 3600) % 24, (totalSec / 60) % 60, totalSec % 60);
}

std::string OxUIUtil::DateTimeFormat(int64_t totalSec) {
  Clock c = split(totalSec);
  return hms(c.hours, c.minutes, c.seconds);
}

std::string OxUIUtil::DateTimeDayFormat(int64_t totalSec) {
  if (totalSec < 86400) return DateTimeFormat(totalSec);
  Clock c = split(totalSec);
  std::string out;
  appendPlain(out, c.days);
  out += "D-";
  out += hms(c.hours, c.minutes, c.seconds);
  return out;
}

std::string OxUIUtil::DateTimeMinFormat(int64_t totalSec) {
  Clock c = split(totalSec);
  return ms(c.minutes, c.seconds);
}

std::string OxUIUtil::DynamicDateTimeFormat(int64_t totalSec) {
  Clock c = split(totalSec);
  if (totalSec <= 3599) return ms(c.minutes, c.seconds);
  return hms(c.totalHours, c.minutes, c.seconds);
}

}  // namespace pelmora
