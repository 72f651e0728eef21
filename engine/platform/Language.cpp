// Name table of the device-language enumeration.
#include "engine/platform/Language.h"

#include <array>
#include <charconv>
#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

namespace {
// The position of each entry is the number of its enumerator: "English" stands at index 10 because
// Language::English is 10. Reordering the table would change both directions of the conversion,
// and an entry left out at the end would still compile, as an empty name.
constexpr std::array<std::string_view, kLanguageCount> kNames = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Unknown",
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
}  // namespace

std::string toString(Language language) {
  const int i = static_cast<int>(language);
  // The range check comes before the indexing because parseLanguage can produce values that name
  // no enumerator; 99 or -1 skips the table and prints as digits.
  if (i >= 0 && i < kLanguageCount) return std::string(kNames[static_cast<std::size_t>(i)]);
  return std::to_string(i);
}

std::optional<Language> languageFromName(std::string_view name) {
  for (int i = 0; i < kLanguageCount; ++i)
    if (kNames[static_cast<std::size_t>(i)] == name) return static_cast<Language>(i);
  return std::nullopt;
}

Language parseLanguage(std::string_view text) {
  const std::string_view t = trim(text);
  if (auto byName = languageFromName(t)) return *byName;
  if (!t.empty()) {
    std::string_view digits = t;
    // std::from_chars takes a leading minus but rejects a plus, so the plus is dropped here: "+7"
    // is parsed as "7".
    if (digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // After "+-5" loses its plus, "-5" would parse well. The shorter length shows that a plus was
    // removed, so a minus right behind it marks a second sign.
    const bool twoSigns = digits.size() < t.size() && digits.starts_with('-');
    // Parsing must use up the whole text, so "12abc" falls through to the final error. An overlong
    // run of digits is consumed to its end too, which lets it reach the out-of-range message
    // below.
    if (!digits.empty() && !twoSigns && end == digits.data() + digits.size()) {
      if (ec == std::errc()) return static_cast<Language>(value);
      if (ec == std::errc::result_out_of_range)
        throw ArgumentError("\"" + std::string(text) + "\" is a number too large for a Language value");
    }
  }
  throw ArgumentError("\"" + std::string(text) + "\" is not the name or number of a Language value");
}

}  // namespace engine

}  // namespace pelmora
