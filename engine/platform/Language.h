// The device-language enumeration. Its value names are stored in the settings store and its
// numbers are fixed, so neither may change; conversions between names and values live here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

namespace engine {

enum class Language : int {
  Afrikaans = 0,
  Arabic = 1,
  Basque = 2,
  Belarusian = 3,
  Bulgarian = 4,
  Catalan = 5,
  Chinese = 6,
  Czech = 7,
  Danish = 8,
  Dutch = 9,
  English = 10,
  Estonian = 11,
  Faroese = 12,
  Finnish = 13,
  French = 14,
  German = 15,
  Greek = 16,
  Hebrew = 17,
  Hungarian = 18,
  Icelandic = 19,
  Indonesian = 20,
  Italian = 21,
  Japanese = 22,
  Korean = 23,
  Latvian = 24,
  Lithuanian = 25,
  Norwegian = 26,
  Polish = 27,
  Portuguese = 28,
  Romanian = 29,
  Russian = 30,
  SerboCroatian = 31,
  Slovak = 32,
  Slovenian = 33,
  Spanish = 34,
  Swedish = 35,
  Thai = 36,
  Turkish = 37,
  Ukrainian = 38,
  Vietnamese = 39,
  ChineseSimplified = 40,
  ChineseTraditional = 41,
  Unknown = 42,
};

inline constexpr int kLanguageCount = 43;

/// The value name ("Korean", "ChineseSimplified"); a number that names no value prints as its
/// decimal digits ("99", "-1"), so that storing it and reading it back gives the same number.
std::string toString(Language language);

/// The value with exactly this name (letter case matters), or empty.
std::optional<Language> languageFromName(std::string_view name);

/// Reads a stored language: a value name (exact case) or a decimal number with an optional sign,
/// taken as the value itself even when it names no value ("99"), with optional surrounding
/// spaces. Throws ArgumentError naming the text when it is neither, or a number out of range.
Language parseLanguage(std::string_view text);

}  // namespace engine

}  // namespace pelmora
