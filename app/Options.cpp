#include "app/Options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/render/Texture.h"

namespace app {

bool OptionReader::next(std::string& name) {
  if (pendingValue_) fail("option '" + current_ + "' takes no value");
  if (index_ >= args_.size()) return false;
  current_ = args_[index_++];
  // "--levels=3" reads as "--levels 3".
  if (current_.starts_with("--")) {
    if (auto eq = current_.find('='); eq != std::string::npos) {
      pendingValue_ = current_.substr(eq + 1);
      current_ = current_.substr(0, eq);
    }
  }
  name = current_;
  return true;
}

std::string OptionReader::value() {
  if (pendingValue_) {
    std::string v = std::move(*pendingValue_);
    pendingValue_.reset();
    return v;
  }
  if (index_ >= args_.size()) fail("option '" + current_ + "' needs a value");
  return args_[index_++];
}

int OptionReader::intValue(int min, int max) {
  std::string v = value();
  auto n = parseInt(v, min, max);
  if (!n)
    fail("option '" + current_ + "' wants a whole number from " + std::to_string(min) + " to " +
         std::to_string(max) + ", got '" + v + "'");
  return *n;
}

LevelRange OptionReader::rangeValue(int maxLevel) {
  std::string v = value();
  auto r = parseLevelRange(v, maxLevel);
  if (!r)
    fail("option '" + current_ + "' wants levels A-B (0 <= A <= B <= " + std::to_string(maxLevel) +
         "), got '" + v + "'");
  return *r;
}

void OptionReader::unknown() const {
  if (current_.starts_with("-")) fail("unknown option '" + current_ + "'");
  fail("unexpected argument '" + current_ + "'");
}

void OptionReader::fail(const std::string& message) const {
  throw UsageError(command_ + ": " + message + " (try pelmora " + command_ + " --help)");
}

std::optional<int> parseInt(const std::string& text, int min, int max) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(std::isdigit(static_cast<unsigned char>(text[i])) || (i == 0 && text[i] == '-' && text.size() > 1)))
      return std::nullopt;
  errno = 0;
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || v < min || v > max) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<LevelRange> parseLevelRange(const std::string& text, int maxLevel) {
  auto dash = text.find('-');
  if (dash == 0) return std::nullopt;
  std::string a = dash == std::string::npos ? text : text.substr(0, dash);
  std::string b = dash == std::string::npos ? text : text.substr(dash + 1);
  auto first = parseInt(a, 0, maxLevel), last = parseInt(b, 0, maxLevel);
  if (!first || !last || *first > *last) return std::nullopt;
  return LevelRange{*first, *last};
}

static_assert(kMaxScreenSide == engine::Texture::kMaxSize, "a screen must fit one picture");

std::optional<std::pair<int, int>> parseSize(std::string_view text, std::string* why) {
  const auto failed = [why](std::string message) -> std::optional<std::pair<int, int>> {
    if (why) *why = std::move(message);
    return std::nullopt;
  };
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return failed("no 'x' between width and height");
  // Digits only, read with an overflow check: no sign, no spaces, no wrap-around.
  const auto side = [&](std::string_view digits, const char* name, int& value) -> bool {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      failed(std::string(name) + " '" + std::string(digits) + "' is not a whole number");
      return false;
    }
    long long v = 0;
    for (char c : digits) {
      v = v * 10 + (c - '0');
      if (v > kMaxScreenSide) {
        failed(std::string(name) + " " + std::string(digits) + " is more than " +
               std::to_string(kMaxScreenSide));
        return false;
      }
    }
    if (v < 1) {
      failed(std::string(name) + " must be at least 1, got " + std::string(digits));
      return false;
    }
    value = static_cast<int>(v);
    return true;
  };
  int w = 0, h = 0;
  if (!side(text.substr(0, x), "width", w) || !side(text.substr(x + 1), "height", h)) return std::nullopt;
  return std::make_pair(w, h);
}

}  // namespace app
