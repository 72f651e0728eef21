// The string table: its CSV asset loader, set-up of the per-language maps, language choice and
// lookups.
#include "tables/StringTable.h"

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/AssetFiles.h"
#include "engine/platform/SettingsStore.h"
#include "tables/CsvParser.h"
#include "tables/Utf8.h"

namespace pelmora {

using engine::Language;

// Empty on each thread until that thread calls Reload(), so a table loaded on one thread is not
// seen by another.
thread_local engine::Ref<StringTable> StringTable::_instance;

namespace {

// The lambda runs for its side effect, during static initialisation: it ties the ".csv" loader to
// this type without an explicit call. The bool only gives the lambda a place to run.
const bool kLoaderRegistered = [] {
  engine::Assets::registerLoader(typeid(StringTable), {".csv"},
                                 [](const std::string& text, const std::string& file, engine::World&) {
                                   return std::unique_ptr<engine::Object>(StringTable::fromCsv(text, file));
                                 });
  return true;
}();

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string languageList(const std::vector<Language>& languages) {
  std::string out;
  for (Language l : languages) {
    if (!out.empty()) out += ", ";
    out += engine::toString(l);
  }
  return out;
}

// A cell holding only white space counts as empty, and so does a row with no cells. A row that
// fails this test therefore has at least one cell, which fromCsv relies on when it reads
// (*row)[0].
bool allEmpty(const std::vector<std::string>& cells) {
  for (const std::string& c : cells)
    if (!Table::utf8::trimWhiteSpace(c).empty()) return false;
  return true;
}

}  // namespace

// ---- Loading ----------------------------------------------------------------------------------

std::unique_ptr<StringTable> StringTable::fromCsv(std::string_view text, std::string file) {
  auto table = std::make_unique<StringTable>();
  table->sourceFile_ = std::move(file);
  // Refers to the member because `file` has just been moved from.
  const std::string& source = table->sourceFile_;
  CsvParser parser{std::string(text)};

  std::vector<std::string>* row = parser.ParseLine();
  while (row && allEmpty(*row)) row = parser.ParseLine();
  if (!row) {
    throw engine::AssetError(source +
                             ": the table is empty; its first row must name the identifier column and then "
                             "one language per column (id,Korean,English)");
  }
  // recordLine() counts from 0 and messages count from 1. Blank rows before the header are
  // skipped, so this need not be 1.
  table->headerLine_ = parser.recordLine() + 1;
  const std::string at = source + " line " + std::to_string(table->headerLine_);
  // Spreadsheets export trailing empty columns; those end the language columns.
  std::size_t last = row->size();
  while (last > 1 && Table::utf8::trimWhiteSpace((*row)[last - 1]).empty()) --last;
  // Column 0 is the identifier label, whose text is not checked. Only trailing empty names were
  // cut off: for "id,Korean,,English," `last` is 4, and the gap at index 2 is reported as column
  // 3.
  for (std::size_t i = 1; i < last; ++i) {
    const std::string_view name = Table::utf8::trimWhiteSpace((*row)[i]);
    const std::string column = "column " + std::to_string(i + 1);
    if (name.empty()) throw engine::AssetError(at + ", " + column + ": the language name is empty");
    auto language = engine::languageFromName(name);
    if (!language) {
      throw engine::AssetError(at + ", " + column + ": " + inQuotes(name) +
                               " is not a language name (Korean, English, Japanese, ChineseSimplified, ...; "
                               "letter case matters)");
    }
    table->languages.push_back(*language);
  }
  if (table->languages.empty())
    throw engine::AssetError(at + ": the header row names no language column (id,Korean,English)");

  while ((row = parser.ParseLine())) {
    if (allEmpty(*row)) continue;
    Data data;
    // Identifiers are looked up from code; stray spaces around them would only hide a row.
    data.id = std::string(Table::utf8::trimWhiteSpace((*row)[0]));
    // Texts keep their white space, unlike the identifier. The number of cells is not compared
    // with the languages here; Setup() does that when it reaches a missing text.
    data.texts.assign(std::make_move_iterator(row->begin() + 1), std::make_move_iterator(row->end()));
    table->datas.push_back(std::move(data));
    // Grows in step with `datas`; rowPlace() gives file lines only while both have the same size.
    table->rowLines_.push_back(parser.recordLine() + 1);
  }
  return table;
}

StringTable& StringTable::instance() {
  if (!_instance) Reload();
  return *_instance;
}

void StringTable::Reload() {
  // Cleared before anything that can throw, so a failed load does not leave the previous table in
  // use.
  _instance = nullptr;
  engine::World& world = engine::World::require();
  // The cast gives null both for a missing asset and for one of another type, so a single check
  // covers both.
  _instance = dynamic_cast<StringTable*>(world.assets().load(kAssetPath, typeid(StringTable)));
  if (!_instance) {
    throw engine::MissingReferenceError(
        "The string table asset " + inQuotes(kAssetPath) +
        " was not found or is no string table (looked for " +
        (engine::AssetFiles::root() / (std::string(kAssetPath) + ".csv")).string() + ")");
  }
  _instance->Setup();
}

// ---- Set-up -----------------------------------------------------------------------------------

std::string StringTable::rowPlace(std::size_t row) const {
  // `datas` is public and may be filled or changed without line numbers. When the sizes differ,
  // the message falls back to the row's position, counted from 1: index 2 becomes "row 3".
  if (!sourceFile_.empty() && rowLines_.size() == datas.size())
    return sourceFile_ + " line " + std::to_string(rowLines_[row]);
  return name().empty() ? "row " + std::to_string(row + 1) : name() + " row " + std::to_string(row + 1);
}

// Rebuilds everything from `datas` and `languages`, which it leaves unchanged, so it can run again
// on the same table. It works column by column, so the maps of earlier columns are already stored
// when a later one fails.
void StringTable::Setup() {
  dataMapAll.clear();
  for (std::size_t i = 0; i < languages.size(); ++i) {
    TextMap map;
    for (std::size_t r = 0; r < datas.size(); ++r) {
      const Data& row = datas[r];
      // With Korean and English columns, a row with one text passes for i = 0 and throws for i =
      // 1. A row with extra texts passes, since no index reaches them.
      if (i >= row.texts.size()) {
        throw engine::ArgumentOutOfRangeError(
            rowPlace(r) + ": " + inQuotes(row.id) + " has " + std::to_string(row.texts.size()) +
            (row.texts.size() == 1 ? " text" : " texts") + " but the table has " +
            std::to_string(languages.size()) + " languages (" + languageList(languages) + "); no text for " +
            std::string(engine::toString(languages[i])));
      }
      // emplace refuses an existing key instead of overwriting it, which is how a repeat is
      // noticed. Two rows with an empty identifier collide in the same way.
      if (!map.emplace(row.id, row.texts[i]).second)
        throw engine::ArgumentError(rowPlace(r) + ": the identifier " + inQuotes(row.id) + " is repeated");
    }
    if (!dataMapAll.emplace(languages[i], std::move(map)).second) {
      const std::string where = sourceFile_.empty() ? std::string("The string table")
                                                    : sourceFile_ + " line " + std::to_string(headerLine_);
      throw engine::ArgumentError(where + ": the language " + inQuotes(engine::toString(languages[i])) +
                                  " has more than one column");
    }
  }
  curretnSelectLang = Language::Korean;
  auto korean = dataMapAll.find(Language::Korean);
  if (korean == dataMapAll.end()) {
    const std::string where = sourceFile_.empty() ? std::string("The string table") : sourceFile_;
    throw engine::KeyNotFoundError(where + " has no Korean column, which it needs as its default (it has: " +
                                   languageList(languages) + ")");
  }
  // This is a copy, so a later change to dataMapAll does not reach Find(id) or Format() until a
  // language is chosen again.
  currentDataMap = korean->second;
}

// ---- Language ---------------------------------------------------------------------------------

void StringTable::LoadLanguage() {
  const Language device = engine::Application::systemLanguage();
  const std::string stored = engine::SettingsStore::instance().getString(kLanguageKey, "");
  // ChangeLanguage also stores the device language, so from then on that stored choice is used,
  // even if the device setting changes.
  if (stored.empty()) {
    ChangeLanguage(device);
    return;
  }
  Language language;
  try {
    language = engine::parseLanguage(stored);
  } catch (const engine::ArgumentError& e) {
    // Rethrown to add the settings key, which the parse error alone would not name.
    throw engine::ArgumentError("The language stored under " + inQuotes(kLanguageKey) +
                                " is unusable: " + e.what());
  }
  ChangeLanguage(language);
}

void StringTable::ChangeLanguage(Language language) {
  auto it = dataMapAll.find(language);
  Language chosen = language;
  // If Japanese is asked for and the table has only Korean and English, the Korean texts become
  // current and curretnSelectLang is Korean, but "Japanese" is stored. A later table with that
  // column will then use it.
  if (it == dataMapAll.end()) {
    chosen = Language::Korean;
    it = dataMapAll.find(Language::Korean);
    if (it == dataMapAll.end()) {
      throw engine::KeyNotFoundError("The string table has no column for " +
                                     std::string(engine::toString(language)) +
                                     " and no Korean column to use instead");
    }
  }
  // Nothing is changed before this point, so the exception above leaves the current language and
  // its texts as they were.
  currentDataMap = it->second;
  curretnSelectLang = chosen;
  engine::SettingsStore::instance().setString(kLanguageKey, engine::toString(language));
}

// ---- Lookups ----------------------------------------------------------------------------------

bool StringTable::HasString(std::string_view id) const {
  return currentDataMap.find(id) != currentDataMap.end();
}

bool StringTable::HasString(Language language, std::string_view id) const {
  auto it = dataMapAll.find(language);
  return it != dataMapAll.end() && it->second.find(id) != it->second.end();
}

// An empty cell is still an entry: it returns the empty text, not the marker, and HasString
// reports it as present.
std::string StringTable::Find(std::string_view id) const {
  auto it = currentDataMap.find(id);
  return it != currentDataMap.end() ? it->second : "text not found:" + std::string(id);
}

std::string StringTable::Find(Language language, std::string_view id) const {
  // There is no fallback to Korean here; an absent language and an absent identifier end in the
  // same marker.
  if (auto map = dataMapAll.find(language); map != dataMapAll.end())
    if (auto it = map->second.find(id); it != map->second.end()) return it->second;
  return "text not found:" + std::string(engine::toString(language)) + " " + std::string(id);
}

std::string StringTable::Format(std::string_view id, const std::optional<std::vector<Table::FormatArg>>& args,
                                const Table::NumberCulture& culture) const {
  // Looks the text up itself instead of calling Find, so that the marker for a missing identifier
  // is never parsed as a pattern, even if the identifier contains braces.
  auto it = currentDataMap.find(id);
  if (it == currentDataMap.end()) return "text not found:" + std::string(id);
  // Null arguments leave placeholders such as "{0}" in the result; an empty list still goes
  // through formatting.
  if (!args) return it->second;
  return Table::formatComposite(it->second, *args, culture);
}

}  // namespace pelmora
