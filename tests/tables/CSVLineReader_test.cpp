// Typed line reader: defaults for empty cells, the two flag readings, lists and their partial
// results, enumerations, repeated groups, and what the reader tells about a failing cell.
#include "tables/CSVLineReader.h"

#include <gtest/gtest.h>

#include "tables/CSVLineData.h"
#include "tables/CsvParser.h"

using namespace pelmora;

// The values are single bits, so names can be combined: Apple and Plum give 1 | 4 = 5. The 8-bit
// underlying type sets the range for numeric cells, which is why 256 overflows in the enumeration
// test.
enum class Fruit : std::uint8_t { None = 0, Apple = 1, Pear = 2, Plum = 4 };

// The specialization has to stand outside the unnamed namespace, because it must be declared in a
// scope that encloses the primary template.
template <>
struct Table::EnumNames<Fruit> {
  // The order of these entries is visible to users: the error for an unknown name lists them in
  // this order.
  static constexpr Table::EnumEntry<Fruit> kEntries[] = {
      {"None", Fruit::None}, {"Apple", Fruit::Apple}, {"Pear", Fruit::Pear}, {"Plum", Fruit::Plum}};
};

namespace {

/// A reader over the cells of one CSV line.
struct Line {
  // data must stay declared before reader. Members are initialized in declaration order, and
  // reader is built from data.
  explicit Line(std::vector<std::string> cells, int line = 0) : data(std::move(cells), line), reader(data) {}
  CSVLineData data;
  CSVLineReader reader;
};

// A modifiable variable alone selects the output form; anything else the value form.
static_assert(
    std::is_void_v<decltype(std::declval<CSVLineReader&>().ParseInt(std::declval<std::int32_t&>()))>);
// The literal 3 cannot bind to a modifiable reference, so it counts as the default and the number
// is returned.
static_assert(std::is_same_v<decltype(std::declval<CSVLineReader&>().ParseInt(3)), std::int32_t>);
static_assert(std::is_same_v<decltype(std::declval<CSVLineReader&>().ParseInt()), std::int32_t>);
static_assert(std::is_void_v<decltype(std::declval<CSVLineReader&>().ParseString(
                  std::declval<std::optional<std::string>&>()))>);
static_assert(std::is_same_v<decltype(std::declval<CSVLineReader&>().ParseEnum(Fruit::Pear)), Fruit>);

// The first two reads use up both empty cells, and all later reads are past the end. Both
// situations give the same defaults, and column() stays at 2 however many reads follow.
TEST(CSVLineReader, EmptyCellsAndCellsPastTheEndGiveTheDefaults) {
  Line l({"", ""});
  EXPECT_EQ(l.reader.ParseInt(7), 7);
  // The output starts at a value other than the default, so a parser that left it untouched would
  // fail the check.
  std::uint8_t b = 1;
  l.reader.ParseByte(b, 9);
  EXPECT_EQ(b, 9);
  // past the end
  EXPECT_FALSE(l.reader.HasNext());
  float f = 1;
  l.reader.ParseFloat(f);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(l.reader.ParseString(), std::nullopt);
  EXPECT_EQ(l.reader.ParseString("dflt"), "dflt");
  EXPECT_TRUE(l.reader.ParseBool(true));
  EXPECT_EQ(l.reader.ParseLong(5), 5);
  EXPECT_EQ(l.reader.ParseEnum<Fruit>(Fruit::Plum), Fruit::Plum);
  EXPECT_EQ(l.data.column(), 2);
  EXPECT_FALSE(l.reader.HasNext());
  // A read past the end still sets the last value to an empty text. Before the first read it is
  // nullopt, as the failed-cell test checks.
  EXPECT_EQ(l.reader.LastValue(), "");
}

// White space is not trimmed here and unknown words are no error: " true" and "yes" both read as
// false. Flag lists are stricter and throw for "yes".
TEST(CSVLineReader, AFlagCellIsTrueOnlyForTrueInAnyCase) {
  const std::pair<const char*, bool> cases[] = {{"true", true},   {"TRUE", true},  {"True", true},
                                                {" true", false}, {"yes", false},  {"1", false},
                                                {"false", false}, {"truex", false}};
  for (const auto& [text, expected] : cases) {
    Line l({text});
    // Starting from the opposite value proves that the parser writes the output in both outcomes.
    bool v = !expected;
    l.reader.ParseBool(v);
    EXPECT_EQ(v, expected) << text;
  }
}

TEST(CSVLineReader, NumbersOfEachKind) {
  // Several values lie beyond the signed type of the same width: 200 is above 127, 4000000000
  // above 2147483647, and 18000000000000000000 above the signed 64-bit maximum. A parser going
  // through the signed type would fail on them. "1,234.5" shows that group separators are accepted
  // for floats.
  Line l({"200", "65535", "-12", "4000000000", "-9000000000", "18000000000000000000", "1,234.5", "x"});
  std::uint8_t b;
  std::uint16_t us;
  std::int32_t i;
  std::uint32_t ui;
  std::int64_t lg;
  std::uint64_t ul;
  float f;
  l.reader.ParseByte(b);
  l.reader.ParseUShort(us);
  l.reader.ParseInt(i);
  l.reader.ParseUInt(ui);
  l.reader.ParseLong(lg);
  l.reader.ParseULong(ul);
  l.reader.ParseFloat(f);
  EXPECT_EQ(b, 200);
  EXPECT_EQ(us, 65535);
  EXPECT_EQ(i, -12);
  EXPECT_EQ(ui, 4000000000u);
  EXPECT_EQ(lg, -9000000000);
  EXPECT_EQ(ul, 18000000000000000000ull);
  EXPECT_EQ(f, 1234.5f);
  EXPECT_THROW(l.reader.ParseInt(i), engine::FormatError);
}

// The cell is consumed before its text is converted. When 300 does not fit a byte, the cursor is
// already past it, so LastValue and the position describe the failing cell and the next read would
// not repeat it.
TEST(CSVLineReader, AFailedCellIsConsumedAndNamed) {
  Line l({"1", "2", "300"}, 9);
  EXPECT_EQ(l.reader.LastValue(), std::nullopt);
  EXPECT_EQ(l.reader.ResrcPosition(), "10,@");
  std::uint8_t a, b, c = 5;
  l.reader.ParseByte(a);
  l.reader.ParseByte(b);
  EXPECT_THROW(l.reader.ParseByte(c), engine::OverflowError);
  EXPECT_EQ(c, 5);  // untouched
  EXPECT_EQ(l.reader.LastValue(), "300");
  EXPECT_EQ(l.reader.LastVal(), "300");
  EXPECT_EQ(l.reader.ResrcPosition(), "10,C");
  EXPECT_FALSE(l.reader.HasNext());
}

// The two forms differ on bad text. The value form returns 0, not its default of 42, and does the
// same for a number too large for 64 bits. The output form throws.
TEST(CSVLineReader, LongValueFormGivesZeroForAnInvalidText) {
  Line l({"abc", "abc", "99999999999999999999", "-5"});
  // The braced temporary selects the value form. Passing a std::int64_t variable here would select
  // the throwing output form instead.
  EXPECT_EQ(l.reader.ParseLong(std::int64_t{42}), 0);
  std::int64_t out = 1;
  EXPECT_THROW(l.reader.ParseLong(out, 42), engine::FormatError);
  EXPECT_EQ(l.reader.ParseLong(std::int64_t{42}), 0);
  EXPECT_EQ(l.reader.ParseLong(), -5);
}

// The culture belongs to the reader and can change in the middle of a row, affecting the cells
// read afterwards. The same text is 1234.5 with the German separators and an error with the
// invariant ones, where the comma comes after the decimal point.
TEST(CSVLineReader, NumbersFollowTheReadersCulture) {
  Line l({"1.234,5", "1.234,5"});
  const Table::NumberCulture german{.decimalSeparator = ",", .groupSeparator = "."};
  l.reader.setNumberCulture(german);
  EXPECT_EQ(l.reader.ParseFloat(), 1234.5f);
  l.reader.setNumberCulture(Table::NumberCulture::invariant());
  EXPECT_THROW((void)l.reader.ParseFloat(), engine::FormatError);
}

// The default applies to an empty cell and not to one holding spaces. With no default given, an
// empty cell becomes nullopt rather than an empty string.
TEST(CSVLineReader, StringCellsAreTakenAsTheyAre) {
  Line l({" spaced ", ""});
  std::optional<std::string> s;
  l.reader.ParseString(s, "unused");
  EXPECT_EQ(s, " spaced ");
  l.reader.ParseString(s);
  EXPECT_EQ(s, std::nullopt);
}

// A cell with n separators has n + 1 pieces, so ";;;" gives four empty texts and a trailing
// separator gives one more. Empty pieces are fine for text lists, but an integer list fails on
// them: "1;;2" stops at its second piece.
TEST(CSVLineReader, ListPiecesCountEmptyOnes) {
  Line l({"1;;2", "1;;2", ";;;", "a|b", "x\xC2\xB7y\xC2\xB7", "solo"});
  std::optional<std::vector<std::int32_t>> ints;
  EXPECT_THROW(l.reader.ParseIntList(ints), engine::FormatError);
  EXPECT_EQ(ints, (std::vector<std::int32_t>{1}));  // values appended before the failure stay
  EXPECT_EQ(l.reader.ParseStrList(), (std::vector<std::string>{"1", "", "2"}));
  EXPECT_EQ(l.reader.ParseStrList(), (std::vector<std::string>(4, "")));
  EXPECT_EQ(l.reader.ParseStrList(U'|'), (std::vector<std::string>{"a", "b"}));
  // The separator is one code point, although it takes two bytes in the UTF-8 text.
  EXPECT_EQ(l.reader.ParseStrList(U'\u00B7'), (std::vector<std::string>{"x", "y", ""}));
  EXPECT_EQ(l.reader.ParseStrList(), (std::vector<std::string>{"solo"}));
}

// With the last argument true, a cell that is exactly "0" stands for the default list. The
// comparison is on the text, so "00" remains an ordinary piece.
TEST(CSVLineReader, StrListDefaults) {
  const std::vector<std::string> dflt = {"d"};
  Line l({"0", "00", "0", "", ""});
  CSVLineReader::StrList out;
  l.reader.ParseStrList(out, U';', dflt, true);
  EXPECT_EQ(out, dflt);
  l.reader.ParseStrList(out, U';', dflt, true);
  EXPECT_EQ(out, (std::vector<std::string>{"00"}));
  l.reader.ParseStrList(out, U';', dflt, false);
  EXPECT_EQ(out, (std::vector<std::string>{"0"}));
  EXPECT_EQ(l.reader.ParseStrList(U';', std::nullopt), std::vector<std::string>{});  // a new empty list
  // Without a default the output form leaves nullopt for an empty cell, unlike the value form
  // above, which turned a nullopt default into an empty list.
  l.reader.ParseStrList(out);
  EXPECT_EQ(out, std::nullopt);
}

// A value form has no way to hand back the pieces read before a failure, so "1;x;3" gives just the
// exception. Callers who want the partial list need the output form.
TEST(CSVLineReader, NumberListValueFormsReturnTheirDefaultOrAWholeList) {
  Line l({"", "", "1;2;3", "1;x;3", "1.5;-2", "7"});
  EXPECT_EQ(l.reader.ParseIntList(), std::nullopt);
  EXPECT_EQ(l.reader.ParseIntList(U';', std::vector<std::int32_t>{9}), (std::vector<std::int32_t>{9}));
  EXPECT_EQ(l.reader.ParseIntList(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_THROW((void)l.reader.ParseIntList(), engine::FormatError);
  EXPECT_EQ(l.reader.ParseFloatList(), (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(l.reader.ParseFloatList(), (std::vector<float>{7.0f}));
}

TEST(CSVLineReader, OtherNumberLists) {
  Line l({"0;255", "1;256;2", "-1;9223372036854775807", "18446744073709551615", "0.5;x"});
  std::optional<std::vector<std::uint8_t>> bytes;
  l.reader.ParseByteList(bytes);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 255}));
  EXPECT_THROW(l.reader.ParseByteList(bytes), engine::OverflowError);
  // The list from the previous cell is discarded first, so what remains is the 1 read before 256
  // overflowed, not {0, 255, 1}.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1}));
  std::optional<std::vector<std::int64_t>> longs;
  l.reader.ParseLongList(longs);
  EXPECT_EQ(longs, (std::vector<std::int64_t>{-1, 9223372036854775807}));
  std::optional<std::vector<std::uint64_t>> ulongs;
  l.reader.ParseULongList(ulongs);
  EXPECT_EQ(ulongs, (std::vector<std::uint64_t>{18446744073709551615ull}));
  std::optional<std::vector<float>> floats;
  EXPECT_THROW(l.reader.ParseFloatList(floats), engine::FormatError);
  EXPECT_EQ(floats, (std::vector<float>{0.5f}));
}

// Pieces are trimmed and matched in any case, so " TRUE " is accepted here though a single flag
// cell with a leading space reads as false.
TEST(CSVLineReader, BoolListPiecesMustBeTrueOrFalse) {
  Line l({" TRUE ;false;True", "true;yes", ""});
  std::optional<std::vector<bool>> flags;
  l.reader.ParseBoolList(flags);
  EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
  EXPECT_THROW(l.reader.ParseBoolList(flags), engine::FormatError);
  EXPECT_EQ(flags, (std::vector<bool>{true}));
  l.reader.ParseBoolList(flags, U';', std::vector<bool>{false});
  EXPECT_EQ(flags, (std::vector<bool>{false}));
}

// A cell may hold one name, several names joined by commas with spaces around them, or a number.
// Numbers need no matching entry: "7" is accepted as 1 | 2 | 4.
TEST(CSVLineReader, EnumerationCells) {
  const std::pair<const char*, Fruit> cases[] = {
      {"Apple", Fruit::Apple}, {"pear", Fruit::Pear}, {"PLUM", Fruit::Plum}, {" Apple , Plum ", Fruit(5)},
      {"2", Fruit::Pear},      {"7", Fruit(7)},       {"+0", Fruit::None}};
  for (const auto& [text, expected] : cases) {
    Line l({text});
    Fruit f = Fruit::None;
    l.reader.ParseEnum(f);
    EXPECT_EQ(f, expected) << text;
  }
  // Each comma needs a name on both sides, and text that is neither a name nor a whole number is
  // refused. The output keeps its earlier value after a failure.
  for (const char* bad : {"Grape", "Apple,,Pear", "Apple,", "1x", "-"}) {
    Line l({bad});
    Fruit f = Fruit::Pear;
    EXPECT_THROW(l.reader.ParseEnum(f), engine::ArgumentError) << bad;
    EXPECT_EQ(f, Fruit::Pear);
  }
  Line range({"256"});
  EXPECT_THROW((void)range.reader.ParseEnum<Fruit>(), engine::OverflowError);
  try {
    Table::parseEnum<Fruit>("Grape", true);
    // Reaching this line means nothing was thrown; without it the test would pass silently.
    ADD_FAILURE() << "no error";
  } catch (const engine::ArgumentError& e) {
    EXPECT_STREQ(e.what(), "'Grape' is not one of: None, Apple, Pear, Plum");
  }
  EXPECT_THROW(Table::parseEnum<Fruit>("apple", false), engine::ArgumentError);  // exact case when asked
  EXPECT_EQ(Table::enumName(Fruit::Pear), "Pear");
}

TEST(CSVLineReader, RepeatedGroups) {
  Line l({"a", "1", "b", "", "c", "3"});
  auto pair = [&]() -> std::optional<std::pair<std::string, int>> {
    std::optional<std::string> name = l.reader.ParseString();
    // The number is read before deciding whether to drop the group. A getter must consume all
    // cells of its group even when it returns nullopt, or the following groups would start at the
    // wrong cell. Here "b" and its empty count are dropped, and "c" still pairs with 3.
    const int n = l.reader.ParseInt();
    if (n == 0) return std::nullopt;
    return std::pair(*name, n);
  };
  const auto all = l.reader.ParseMultiNotNull(3, pair);
  EXPECT_EQ(all, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"c", 3}}));

  Line m({"1", "2", "3"});
  EXPECT_EQ(m.reader.ParseMulti(2, [&] { return m.reader.ParseInt(); }), (std::vector<int>{1, 2}));
  EXPECT_TRUE(m.reader.ParseMulti(0, [&] { return m.reader.ParseInt(); }).empty());
  EXPECT_TRUE(m.reader.ParseMulti(-3, [&] { return m.reader.ParseInt(); }).empty());
  EXPECT_EQ(m.data.column(), 2);  // no getter calls for counts of 0 or less

  Line n({"x", "", "y"});
  // The output list is replaced, not extended, so "old" disappears.
  std::vector<std::string> names = {"old"};
  n.reader.ParseMultiNotNull(3, names, [&] { return n.reader.ParseString(); });
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
  // ParseMulti keeps empty results, so two calls give two entries. ParseMultiNotNull would have
  // dropped both.
  const auto withNulls = Line({"", "z"}).reader.ParseMulti(2, [] { return std::optional<int>(); });
  EXPECT_EQ(withNulls.size(), 2u);
}

// Pointers are compared by address and plain integers by value. An empty list counts as all the
// same, because no element differs.
TEST(CSVLineReader, IsAllSameComparesIdentityOfObjects) {
  int a = 1, b = 1;
  const std::vector<int*> same = {&a, &a};
  const std::vector<int*> other = {&a, &b};
  EXPECT_TRUE(CSVLineReader::isAllSame(&a, same));
  EXPECT_FALSE(CSVLineReader::isAllSame(&a, other));  // equal values, different objects
  EXPECT_TRUE(CSVLineReader::isAllSame(&a, std::vector<int*>{}));
  EXPECT_TRUE(CSVLineReader::isAllSame(3, {3, 3}));
}

TEST(CSVLineReader, ReadsRowsFromTheTokenizer) {
  CsvParser parser("id,hp,tags\n\"slime\",12,\"green;small\"\n");
  ASSERT_NE(parser.ParseLine(), nullptr);  // header
  std::vector<std::string>* row = parser.ParseLine();
  ASSERT_NE(row, nullptr);
  CSVLineData line(*row, parser.recordLine());
  CSVLineReader reader(line);
  EXPECT_EQ(reader.ParseString(), "slime");
  EXPECT_EQ(reader.ParseInt(), 12);
  EXPECT_EQ(reader.ParseStrList(), (std::vector<std::string>{"green", "small"}));
  EXPECT_EQ(reader.ResrcPosition(), "2,C");
}

}  // namespace
