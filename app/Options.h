// Option values shared by the commands: numbers, level ranges and sizes, each declared on a CLI11
// subcommand with an error that names the option and the text it got.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Command.h"

namespace pelmora {

namespace app {

/// Inclusive range of levels.
struct LevelRange {
  int first = 0, last = 0;
  int count() const { return last - first + 1; }
};

/// Parses a decimal integer in [min, max]; empty when the text is anything else.
std::optional<int> parseInt(const std::string& text, int min, int max);
/// The one --levels rule of every command: "A-B" with 0 <= A <= B <= maxLevel, or a count "N"
/// (1 <= N <= maxLevel + 1) meaning 0-(N-1). Empty otherwise.
std::optional<LevelRange> parseLevelRange(const std::string& text, int maxLevel);

/// Largest screen side a size option accepts: the largest picture the engine makes. The GPU may
/// allow less; the renderer checks that once it is up.
inline constexpr int kMaxScreenSide = 16384;

/// Parses "WIDTHxHEIGHT" strictly: decimal digits, 'x' or 'X', decimal digits, nothing else, each
/// side 1 to kMaxScreenSide. Empty otherwise, with `why` (when given) saying what is wrong, e.g.
/// "width 4294967836 is more than 16384" (the text itself is left to the caller to show).
std::optional<std::pair<int, int>> parseSize(std::string_view text, std::string* why = nullptr);

/// --levels on `cli`, written to `out` when given.
CLI::Option* addLevelsOption(CLI::App& cli, LevelRange& out, int maxLevel, const std::string& description);
/// --size WIDTHxHEIGHT on `cli`.
CLI::Option* addSizeOption(CLI::App& cli, int& width, int& height, const std::string& description);
/// An option with a whole-number value in [min, max].
CLI::Option* addIntOption(CLI::App& cli, const std::string& name, int& out, int min, int max,
                          const std::string& description);

}  // namespace app

}  // namespace pelmora
