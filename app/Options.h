// Command-line parsing shared by the commands: options with and without values, numbers and
// level ranges, and errors that name the argument at fault.
#pragma once

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Command.h"

namespace app {

/// A bad command line; what() names the argument. Commands print it and exit with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Inclusive range of levels, "A-B" or a single "A".
struct LevelRange {
  int first = 0, last = 0;
  int count() const { return last - first + 1; }
};

/// Walks the arguments of one command. Unknown options and stray values are UsageErrors.
class OptionReader {
 public:
  OptionReader(std::string command, const Args& args) : command_(std::move(command)), args_(args) {}

  /// False when every argument has been read; `name` then holds the next option.
  bool next(std::string& name);
  /// The value after the current option; throws UsageError when there is none.
  std::string value();
  int intValue(int min, int max);
  LevelRange rangeValue(int maxLevel);
  [[noreturn]] void unknown() const;
  [[noreturn]] void fail(const std::string& message) const;
  const std::string& current() const { return current_; }

 private:
  std::string command_;
  const Args& args_;
  std::size_t index_ = 0;
  std::string current_;
  std::optional<std::string> pendingValue_;
};

/// Parses a decimal integer in [min, max]; empty when the text is anything else.
std::optional<int> parseInt(const std::string& text, int min, int max);
/// Parses "A-B" or "A" with 0 <= A <= B <= maxLevel; empty otherwise.
std::optional<LevelRange> parseLevelRange(const std::string& text, int maxLevel);

/// Largest screen side a size option accepts: the largest picture the engine makes. The GPU may
/// allow less; the renderer checks that once it is up.
inline constexpr int kMaxScreenSide = 16384;

/// Parses "WIDTHxHEIGHT" strictly: decimal digits, 'x' or 'X', decimal digits, nothing else, each
/// side 1 to kMaxScreenSide. Empty otherwise, with `why` (when given) saying what is wrong, e.g.
/// "width 4294967836 is more than 16384" (the text itself is left to the caller to show).
std::optional<std::pair<int, int>> parseSize(std::string_view text, std::string* why = nullptr);

}  // namespace app
