// The localised texts of the application: one text per language for every text identifier,
// loaded once from the asset "Table/StringTable" (a CSV file translators edit), with the chosen
// language kept in the settings store. A missing text gives a visible marker, never an error.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/Language.h"
#include "tables/CompositeFormat.h"
#include "tables/GoogleSheet.h"
#include "tables/NumberCulture.h"

namespace pelmora {

/// Asset file "Table/StringTable.csv", UTF-8:
///
///   id,Korean,English
///   TAP TO SWIM,터치해서 수영하기,TAP TO SWIM
///   LEVEL,"레벨 {0}","LEVEL {0}"
///
/// The first row names the identifier column (any label) and then one `engine::Language` value
/// per column, by its exact name. Every further row is an identifier and its texts in the order of
/// those columns; rows with only empty cells are skipped, columns past the last language are
/// ignored. Korean is required: it is the language after set-up and the fallback.
///
///   StringTable& table = StringTable::instance();  // loads and sets up on first use
///   table.LoadLanguage();                           // stored choice, else the device language
///   label.text = table.Format("LEVEL", level + 1);
///
/// The table lives in the current engine::World's assets (one is needed to load it); when that
/// world is gone, the next use of `instance()` loads it again.
class StringTable final : public Table::GoogleSheet {
 public:
  /// The languages a column can hold.
  using Language = engine::Language;
  /// Texts by identifier, for one language.
  using TextMap = std::map<std::string, std::string, std::less<>>;

  /// The asset instance() and Reload() read (".csv" is added).
  static constexpr std::string_view kAssetPath = "Table/StringTable";
  /// Settings-store key of the chosen language; holds the name of a Language value.
  static constexpr std::string_view kLanguageKey = "use_language_01";

  /// One row: an identifier and one text per language column.
  struct Data {
    /// The identifier texts are looked up by ("TAP TO SWIM").
    std::string id;
    /// One text per language column, in the order of `languages`.
    std::vector<std::string> texts;
  };

  /// The loaded table; loads and sets it up first (Reload) when none is loaded or the loaded one
  /// has been destroyed. Throws what Reload throws.
  static StringTable& instance();

  /// Loads the asset at "Table/StringTable" and sets it up, which resets the current language to
  /// Korean. A missing asset, or one that is no string table, leaves no table loaded and throws
  /// engine::MissingReferenceError; a file that cannot be read as a table throws
  /// engine::AssetError. Set-up errors (see below) leave the table loaded with the maps built
  /// until then.
  static void Reload();

  /// Makes the stored language current, or the device language when none is stored. A stored
  /// number is taken as the value itself, named or not ("99" asks for 99, which no table has, so
  /// Korean stands in). Throws engine::ArgumentError, changing nothing, when the stored text is
  /// neither a Language name nor a number.
  void LoadLanguage();

  /// Makes `language` current, or Korean when the table has no column for it, and stores the
  /// name of `language` (as asked, even when Korean stands in) under kLanguageKey. Throws
  /// engine::KeyNotFoundError, storing nothing, when Korean is needed and the table lacks it.
  void ChangeLanguage(Language language);

  /// True when the current language has a text for `id`.
  bool HasString(std::string_view id) const;
  /// False for a language that is not in the table.
  bool HasString(Language language, std::string_view id) const;

  /// The current language's text, or "text not found:<id>".
  std::string Find(std::string_view id) const;
  /// The text of `language`, or "text not found:<language name> <id>".
  std::string Find(Language language, std::string_view id) const;

  /// The current language's text for `id` as a composite format pattern (Table::formatComposite)
  /// filled with `args`; the text unformatted when `args` is null; "text not found:<id>" when the
  /// identifier is missing. Throws engine::FormatError for a bad pattern.
  std::string Format(std::string_view id, const std::optional<std::vector<Table::FormatArg>>& args,
                     const Table::NumberCulture& culture = Table::NumberCulture::invariant()) const;
  /// Format with the arguments given one by one: Format("LEVEL", 3).
  template <Table::FormatArgument First, Table::FormatArgument... Rest>
  std::string Format(std::string_view id, First&& first, Rest&&... rest) const {
    return Format(id, std::vector<Table::FormatArg>{Table::FormatArg(std::forward<First>(first)),
                                                    Table::FormatArg(std::forward<Rest>(rest))...});
  }

  /// Reads the CSV form above. `file` names the source in error messages. Throws
  /// engine::AssetError naming file and line when the header row is missing or names no language.
  static std::unique_ptr<StringTable> fromCsv(std::string_view text, std::string file);

  // Stored in the asset.
  /// The rows as stored in the asset, in file order.
  std::vector<Data> datas;
  /// Column i of every row's texts belongs to languages[i].
  std::vector<Language> languages;

  // Built by set-up.
  /// The current language: the one Find and Format read.
  Language curretnSelectLang = Language::Korean;
  /// Every language column's texts, built by set-up.
  std::map<Language, TextMap> dataMapAll;
  /// The current language's texts (a copy of its entry in dataMapAll).
  TextMap currentDataMap;

 private:
  /// Builds one map per language column, then makes Korean current. Throws
  /// engine::ArgumentOutOfRangeError for a row with fewer texts than languages,
  /// engine::ArgumentError for a repeated identifier or language, and engine::KeyNotFoundError
  /// when there is no Korean column (after building the maps).
  void Setup();
  /// Where row `row` came from, for messages: "Table/StringTable.csv line 4" or "row 3".
  std::string rowPlace(std::size_t row) const;

  static thread_local engine::Ref<StringTable> _instance;  // one per thread, like its world

  // Source of the rows, when read from a file: its name and the line (from 1) of each row.
  std::string sourceFile_;
  int headerLine_ = 0;
  std::vector<int> rowLines_;
};

}  // namespace pelmora
