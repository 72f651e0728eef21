/*
 * Turns option text into checked numbers, level ranges and screen sizes, and declares the CLI11
 * options that use those parsers. The parsers answer bad text with an empty optional; the option
 * callbacks turn that into a CLI::ValidationError quoting the text. A callback writes to the
 * caller's variables only after its check has passed, so a rejected or absent option leaves them
 * as they were. Those variables are captured by reference and must live until the command line has
 * been parsed.
 */
#include "app/Options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/Host.h"
#include "engine/render/Texture.h"

namespace pelmora {

namespace app {

// The 12-character cap keeps the value well inside long long, so the range check runs before
// narrowing to int. Characters are checked first because strtoll alone would skip leading spaces,
// accept a plus sign and stop quietly at trailing text.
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

// Without a dash the text is a count, so "5" gives levels 0 to 4. Otherwise it splits at the first
// dash: "3-7" gives 3 to 7, while "3-" and "3--7" fail in parseInt, on empty text and on a value
// below 0.
std::optional<LevelRange> parseLevelRange(const std::string& text, int maxLevel) {
  const auto dash = text.find('-');
  if (dash == std::string::npos) {
    auto count = parseInt(text, 1, maxLevel + 1);
    if (!count) return std::nullopt;
    return LevelRange{0, *count - 1};
  }
  if (dash == 0) return std::nullopt;
  auto first = parseInt(text.substr(0, dash), 0, maxLevel),
       last = parseInt(text.substr(dash + 1), 0, maxLevel);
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
      // Checking after each digit keeps v at 16384 or less before the next multiplication, however
      // long the text: 4294967836 is refused at 42949.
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
  // A bad width skips the height check, so the message describes one side. A second x ends up in
  // the height text and is refused there as a non-digit.
  if (!side(text.substr(0, x), "width", w) || !side(text.substr(x + 1), "height", h)) return std::nullopt;
  return std::make_pair(w, h);
}

CLI::Option* addLevelsOption(CLI::App& cli, LevelRange& out, int maxLevel, const std::string& description) {
  return cli
      .add_option_function<std::string>(
          "--levels",
          [&out, maxLevel](const std::string& v) {
            auto r = parseLevelRange(v, maxLevel);
            if (!r)
              throw CLI::ValidationError("--levels", "wants A-B (0 <= A <= B <= " + std::to_string(maxLevel) +
                                                         ") or a count N, got '" + v + "'");
            out = *r;
          },
          description)
      ->type_name("A-B|N");
}

CLI::Option* addSizeOption(CLI::App& cli, int& width, int& height, const std::string& description) {
  return cli
      .add_option_function<std::string>(
          "--size",
          [&width, &height](const std::string& v) {
            std::string why;
            auto size = parseSize(v, &why);
            if (!size) throw CLI::ValidationError("--size", "wants WIDTHxHEIGHT, got '" + v + "': " + why);
            width = size->first;
            height = size->second;
          },
          description)
      ->type_name("WxH");
}

// The callback copies name, min and max because it runs after this function has returned.
CLI::Option* addIntOption(CLI::App& cli, const std::string& name, int& out, int min, int max,
                          const std::string& description) {
  return cli
      .add_option_function<std::string>(
          name,
          [&out, name, min, max](const std::string& v) {
            auto n = parseInt(v, min, max);
            if (!n)
              throw CLI::ValidationError(name, "wants a whole number from " + std::to_string(min) + " to " +
                                                   std::to_string(max) + ", got '" + v + "'");
            out = *n;
          },
          description)
      ->type_name("N");
}

}  // namespace app

}  // namespace pelmora
