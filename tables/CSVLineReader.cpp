// Typed reading of table cells: flags, integers, floats, texts, lists and enumerations.
#include "tables/CSVLineReader.h"

#include <utility>

#include "engine/base/Errors.h"
#include "tables/NumberParse.h"
#include "tables/Utf8.h"

namespace pelmora {

namespace {

/// The pieces of `text` between occurrences of `delimeter`; every piece counts, empty ones too.
/// A delimiter that is no Unicode scalar value occurs nowhere.
std::vector<std::string_view> split(std::string_view text, char32_t delimeter) {
  // The pieces are views into `text`, so they are valid only as long as its storage is unchanged.
  std::vector<std::string_view> pieces;
  const std::string sep = Table::utf8::encode(delimeter);
  // An empty separator would be found at position 0 every time and remove nothing, so the loop
  // below would never end.
  if (sep.empty()) {
    pieces.push_back(text);
    return pieces;
  }
  for (;;) {
    const std::size_t at = text.find(sep);
    // When no separator is left, `at` is npos and substr takes the whole rest, so the last piece
    // is stored before the return. "1;;2" gives "1", "" and "2"; a trailing separator gives a
    // final empty piece.
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    // Skips the encoded length, since a delimiter outside ASCII takes several bytes in UTF-8.
    text.remove_prefix(at + sep.size());
  }
}

// Compares the cell untrimmed, unlike parseBoolPiece: " true" is not a true flag here.
bool isTrueText(std::string_view text) { return Table::detail::equalsAsciiIgnoreCase(text, "true"); }

bool parseBoolPiece(std::string_view piece) {
  // Trimming serves only the comparison; the error message quotes the piece as it stood in the
  // cell.
  const std::string_view t = Table::utf8::trimWhiteSpace(piece);
  if (Table::detail::equalsAsciiIgnoreCase(t, "true")) return true;
  if (Table::detail::equalsAsciiIgnoreCase(t, "false")) return false;
  throw engine::FormatError("'" + std::string(piece) + "' is not true or false");
}

}  // namespace

CSVLineReader::CSVLineReader(ITableLineData& lineData, Table::NumberCulture culture)
    : lineData(&lineData), culture_(std::move(culture)) {}

std::string CSVLineReader::Next() { return nextCell(); }

// Every read goes through here. The cell is stored before any conversion starts, so LastValue()
// still names it after a throw. The returned reference is to `lastValue` itself, and the next read
// overwrites that text.
const std::string& CSVLineReader::nextCell() {
  lastValue = lineData->Next();
  return *lastValue;
}

// Shared body of the list output forms, which differ only in element type and `convert`. `convert`
// must not read another cell: the pieces it receives point into `lastValue`.
template <class T, class Convert>
void CSVLineReader::parseListInto(std::optional<std::vector<T>>& outval, char32_t delimeter,
                                  std::optional<std::vector<T>>&& defval, Convert convert) {
  const std::string& cell = nextCell();
  if (cell.empty()) {
    outval = std::move(defval);
    return;
  }
  const std::vector<std::string_view> pieces = split(cell, delimeter);
  // Replaces the old list before converting, so a throw at the third piece of "1;2;x" leaves {1,
  // 2} in `outval`.
  outval.emplace();
  outval->reserve(pieces.size());
  for (std::string_view piece : pieces) outval->push_back(convert(piece));
}

// ---- flags ----
// The output forms pass their default as const: a modifiable one would select the output form again.

void CSVLineReader::ParseBool(bool& outval, bool defval) { outval = ParseBool(std::as_const(defval)); }

// The default covers empty cells only: with `defval` true, a cell "1" or "yes" still gives false.
bool CSVLineReader::ParseBool(const bool& defval) {
  const std::string& cell = nextCell();
  return cell.empty() ? defval : isTrueText(cell);
}

// ---- integers ----

void CSVLineReader::ParseByte(std::uint8_t& outval, std::uint8_t defval) {
  // The cell is consumed before it is parsed, so after a failure the next Parse call goes on with
  // the following cell. This holds for the other number forms too.
  const std::string& cell = nextCell();
  outval = cell.empty() ? defval : Table::parseInteger<std::uint8_t>(cell, culture_);
}

void CSVLineReader::ParseUShort(std::uint16_t& outval, std::uint16_t defval) {
  const std::string& cell = nextCell();
  outval = cell.empty() ? defval : Table::parseInteger<std::uint16_t>(cell, culture_);
}

void CSVLineReader::ParseInt(std::int32_t& outval, std::int32_t defval) {
  outval = ParseInt(std::as_const(defval));
}

std::int32_t CSVLineReader::ParseInt(const std::int32_t& defval) {
  // Only a cell without any characters counts as empty; one holding just spaces goes to the
  // parser.
  const std::string& cell = nextCell();
  return cell.empty() ? defval : Table::parseInteger<std::int32_t>(cell, culture_);
}

void CSVLineReader::ParseUInt(std::uint32_t& outval, std::uint32_t defval) {
  const std::string& cell = nextCell();
  outval = cell.empty() ? defval : Table::parseInteger<std::uint32_t>(cell, culture_);
}

void CSVLineReader::ParseLong(std::int64_t& outval, std::int64_t defval) {
  const std::string& cell = nextCell();
  outval = cell.empty() ? defval : Table::parseInteger<std::int64_t>(cell, culture_);
}

// More lenient than the output form, which throws on bad text. With `defval` -1, an empty cell
// gives -1 but "abc" gives 0, so a caller cannot tell a bad cell from a real 0.
std::int64_t CSVLineReader::ParseLong(const std::int64_t& defval) {
  const std::string& cell = nextCell();
  if (cell.empty()) return defval;
  return Table::tryParseInteger<std::int64_t>(cell, culture_).value_or(0);
}

void CSVLineReader::ParseULong(std::uint64_t& outval, std::uint64_t defval) {
  const std::string& cell = nextCell();
  outval = cell.empty() ? defval : Table::parseInteger<std::uint64_t>(cell, culture_);
}

// ---- floats ----

void CSVLineReader::ParseFloat(float& outval, float defval) { outval = ParseFloat(std::as_const(defval)); }

float CSVLineReader::ParseFloat(const float& defval) {
  const std::string& cell = nextCell();
  return cell.empty() ? defval : Table::parseSingle(cell, culture_);
}

// ---- texts ----

void CSVLineReader::ParseString(std::optional<std::string>& outval, std::optional<std::string> defval) {
  const std::string& cell = nextCell();
  outval = cell.empty() ? std::move(defval) : std::optional<std::string>(cell);
}

// Takes the text as it is, without trimming, so a cell of spaces is returned and does not select
// the default.
std::optional<std::string> CSVLineReader::ParseString(const std::optional<std::string>& defval) {
  const std::string& cell = nextCell();
  return cell.empty() ? defval : std::optional<std::string>(cell);
}

// ---- lists ----

void CSVLineReader::ParseStrList(StrList& outval, char32_t delimeter, StrList defval, bool defaultIfZero) {
  const std::string& cell = nextCell();
  // The zero test compares text, not value: "0" selects the default, while "00" and "0;1" are
  // split as usual.
  if (cell.empty() || (defaultIfZero && cell == "0")) {
    outval = std::move(defval);
    return;
  }
  const std::vector<std::string_view> pieces = split(cell, delimeter);
  // Copies each view into its own string, so the list stays valid when the next read replaces
  // `lastValue`.
  outval.emplace(pieces.begin(), pieces.end());
}

std::vector<std::string> CSVLineReader::ParseStrList(char32_t delimeter, const StrList& defval) {
  const std::string& cell = nextCell();
  // The result type has no null state, so a null default becomes an empty list. There is no "0"
  // rule in this form.
  if (cell.empty()) return defval.value_or(std::vector<std::string>{});
  const std::vector<std::string_view> pieces = split(cell, delimeter);
  return {pieces.begin(), pieces.end()};
}

void CSVLineReader::ParseBoolList(std::optional<std::vector<bool>>& outval, char32_t delimeter,
                                  std::optional<std::vector<bool>> defval) {
  // Stricter than ParseBool: a piece that is neither "true" nor "false", an empty one included,
  // throws FormatError.
  parseListInto(outval, delimeter, std::move(defval), parseBoolPiece);
}

void CSVLineReader::ParseByteList(std::optional<std::vector<std::uint8_t>>& outval, char32_t delimeter,
                                  std::optional<std::vector<std::uint8_t>> defval) {
  // The lambda reads `culture_` at the time of the call, so a culture set between two reads
  // applies from the next list on.
  parseListInto(outval, delimeter, std::move(defval),
                [&](std::string_view p) { return Table::parseInteger<std::uint8_t>(p, culture_); });
}

void CSVLineReader::ParseIntList(std::optional<std::vector<std::int32_t>>& outval, char32_t delimeter,
                                 std::optional<std::vector<std::int32_t>> defval) {
  parseListInto(outval, delimeter, std::move(defval),
                [&](std::string_view p) { return Table::parseInteger<std::int32_t>(p, culture_); });
}

std::optional<std::vector<std::int32_t>> CSVLineReader::ParseIntList(
    char32_t delimeter, const std::optional<std::vector<std::int32_t>>& defval) {
  std::optional<std::vector<std::int32_t>> list;
  // Passing `list` first selects the output form, and `defval` is copied into its by-value
  // parameter. If a piece fails, the partly filled local is dropped as the exception leaves.
  ParseIntList(list, delimeter, defval);
  return list;
}

void CSVLineReader::ParseLongList(std::optional<std::vector<std::int64_t>>& outval, char32_t delimeter,
                                  std::optional<std::vector<std::int64_t>> defval) {
  parseListInto(outval, delimeter, std::move(defval),
                [&](std::string_view p) { return Table::parseInteger<std::int64_t>(p, culture_); });
}

void CSVLineReader::ParseULongList(std::optional<std::vector<std::uint64_t>>& outval, char32_t delimeter,
                                   std::optional<std::vector<std::uint64_t>> defval) {
  parseListInto(outval, delimeter, std::move(defval),
                [&](std::string_view p) { return Table::parseInteger<std::uint64_t>(p, culture_); });
}

void CSVLineReader::ParseFloatList(std::optional<std::vector<float>>& outval, char32_t delimeter,
                                   std::optional<std::vector<float>> defval) {
  // The cell is split before numbers are parsed, so a delimiter that the culture also uses inside
  // numbers would cut them apart: "1,5" split at ',' gives the pieces "1" and "5".
  parseListInto(outval, delimeter, std::move(defval),
                [&](std::string_view p) { return Table::parseSingle(p, culture_); });
}

std::optional<std::vector<float>> CSVLineReader::ParseFloatList(
    char32_t delimeter, const std::optional<std::vector<float>>& defval) {
  std::optional<std::vector<float>> list;
  // Works like the value form of ParseIntList: a null `defval` comes back as null for an empty
  // cell, not as an empty list.
  ParseFloatList(list, delimeter, defval);
  return list;
}

}  // namespace pelmora
