/*
 * Turns records into JSON text and back, with the member lists given to PELMORA_JSON_RECORD naming
 * what is written and read. The tests compare exact text for small records, send one record with
 * every supported kind of field through both directions, and then feed in damaged or mistyped
 * text. Reading reports problems as FormatError with the path of the member at fault, while a
 * value that cannot be written is an ArgumentError.
 */
#include "engine/platform/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/base/Errors.h"
#include "engine/platform/Language.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

struct GameRecord {
  int level = 0;
  int cash = 0;
  bool sfx = true;
  bool vibration = true;
};
PELMORA_JSON_RECORD(GameRecord, level, cash, sfx, vibration)

// The game's record is nested in its component class.
struct Holder {
  struct Data {
    int level = 0;
    bool sfx = true;
  };
};
PELMORA_JSON_RECORD(Holder::Data, level, sfx)

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};
PELMORA_JSON_RECORD(Point, x, y)

struct Everything {
  std::int64_t big = 0;
  double precise = 0;
  std::string name = "unnamed";
  std::vector<int> counts;
  std::vector<std::string> tags;
  std::vector<bool> flags;
  // Differs from the 0, 0 that Point itself starts with, so a test can tell which of the two
  // defaults was used.
  Point origin{1, 2};
  std::vector<Point> path;
  std::vector<std::vector<int>> grid;
  std::uint8_t small = 0;
  Language language = Language::Korean;
};
PELMORA_JSON_RECORD(Everything, big, precise, name, counts, tags, flags, origin, path, grid, small, language)

std::string formatErrorOf(std::string_view text) {
  try {
    (void)fromJson<Everything>(text);
  } catch (const FormatError& e) {
    return e.what();
  }
  // Contains none of the fragments the tests look for, so text that is wrongly accepted fails
  // their checks and shows up in the failure message.
  return "(accepted)";
}

TEST(JsonSerializer, WritesCompactMembersInDeclarationOrder) {
  EXPECT_EQ(toJson(GameRecord{}), R"({"level":0,"cash":0,"sfx":true,"vibration":true})");
  EXPECT_EQ(toJson(GameRecord{5, -3, false, true}), R"({"level":5,"cash":-3,"sfx":false,"vibration":true})");
  EXPECT_EQ(toJson(Holder::Data{}), R"({"level":0,"sfx":true})");
  // Floats are written with the digits that read back as the same float.
  EXPECT_EQ(toJson(Point{0.1f, -2.5f}), R"({"x":0.1,"y":-2.5})");
}

TEST(JsonSerializer, RoundTripsEveryFieldKind) {
  Everything e;
  e.big = -9'000'000'000'000'000'000;
  e.precise = 0.1;
  e.name = "물 \"swim\"";
  e.counts = {1, -2, 3};
  e.tags = {"a", ""};
  e.flags = {true, false};
  e.origin = {3.25f, -0.3f};
  e.path = {{1, 2}, {0.7f, 8}};
  e.grid = {{1}, {}, {2, 3}};
  e.small = 255;
  e.language = Language::ChineseTraditional;
  // An enum is written as its number, here 41, not as its name.
  EXPECT_NE(toJson(e).find(R"("language":41)"), std::string::npos);
  const Everything back = fromJson<Everything>(toJson(e));
  EXPECT_EQ(back.big, e.big);
  EXPECT_EQ(back.precise, 0.1);
  EXPECT_EQ(back.name, e.name);
  EXPECT_EQ(back.counts, e.counts);
  EXPECT_EQ(back.tags, e.tags);
  EXPECT_EQ(back.flags, e.flags);
  EXPECT_EQ(back.origin, e.origin);
  EXPECT_EQ(back.path, e.path);
  EXPECT_EQ(back.grid, e.grid);
  EXPECT_EQ(back.small, 255);
  EXPECT_EQ(back.language, Language::ChineseTraditional);
}

TEST(JsonSerializer, AbsentMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  const auto r = fromJson<GameRecord>(R"({"cash":12,"extra":[1,{"x":2}],"vibration":false})");
  EXPECT_EQ(r.level, 0);
  EXPECT_EQ(r.cash, 12);
  EXPECT_TRUE(r.sfx);
  EXPECT_FALSE(r.vibration);

  // Nested records start from their own defaults too.
  const auto e = fromJson<Everything>(R"({"origin":{"y":9}})");
  // The object in the text replaces the whole origin: x is the 0 of a new Point, not the 1 that
  // Everything gives it. Only when origin is absent, as in "{}" below, does {1, 2} stay.
  EXPECT_EQ(e.origin, (Point{0, 9}));
  EXPECT_EQ(e.name, "unnamed");
  EXPECT_EQ(fromJson<Everything>("{}").origin, (Point{1, 2}));
}

TEST(JsonSerializer, RejectsTextThatIsNotARecord) {
  // In order: empty text, an unclosed object, a trailing comma, a literal cut short, text after a
  // complete object, and a string holding a byte that is not UTF-8.
  for (const char* text : {"", "{", "{\"level\":1,}", "nul", "{} trailing", "\"\xff\""}) {
    const std::string message = formatErrorOf(text);
    EXPECT_NE(message.find("parse error"), std::string::npos) << text << " -> " << message;
  }
  // These are valid JSON, so they pass the parser and are refused for their shape instead.
  EXPECT_NE(formatErrorOf("[1]").find("expected an object"), std::string::npos);
  EXPECT_NE(formatErrorOf("3").find("expected an object"), std::string::npos);
}

TEST(JsonSerializer, RejectsMembersOfTheWrongTypeNamingThem) {
  // Each second string is a fragment of the message, not all of it. Paths join members with dots
  // and elements with zero-based indexes, so "path[1].y" is the y of the second point.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"big":"1"})", "\"big\": expected an integer, found a string"},
      {R"({"big":1.5})", "\"big\": expected an integer, found a number"},
      {R"({"big":true})", "\"big\": expected an integer, found a boolean"},
      {R"({"precise":"0.1"})", "\"precise\": expected a number"},
      {R"({"name":3})", "\"name\": expected a string"},
      {R"({"name":null})", "\"name\": expected a string, found null"},
      {R"({"counts":{}})", "\"counts\": expected an array"},
      {R"({"counts":[1,"2"]})", "\"counts[1]\": expected an integer"},
      {R"({"flags":[1]})", "\"flags[0]\": expected a boolean"},
      {R"({"origin":[1,2]})", "\"origin\": expected an object"},
      {R"({"path":[{"x":1},{"y":"up"}]})", "\"path[1].y\": expected a number"},
      {R"({"grid":[[1],[2,[3]]]})", "\"grid[1][1]\": expected an integer"},
      {R"({"small":256})", "\"small\": 256 is out of range"},
      {R"({"small":-1})", "\"small\": -1 is out of range"},
      {R"({"big":9223372036854775808})", "\"big\": 9223372036854775808 is out of range"},
      {R"({"origin":{"x":1e300}})", "\"origin.x\": 1e+300 is out of range"},
      {R"({"language":"Korean"})", "\"language\": expected an integer"},
  };
  for (const auto& [text, expected] : cases) {
    const std::string message = formatErrorOf(text);
    EXPECT_NE(message.find(expected), std::string::npos) << text << " -> " << message;
  }
  // One above the largest int is refused, while the smallest int on the next line is still
  // accepted.
  EXPECT_THROW(fromJson<GameRecord>(R"({"level":2147483648})"), FormatError);
  EXPECT_EQ(fromJson<GameRecord>(R"({"level":-2147483648})").level, -2147483648);
}

TEST(JsonSerializer, NonFiniteFloatsBecomeNull) {
  const std::string text = toJson(Point{std::nanf(""), 1});
  // JSON has no NaN, so null stands for it and a float member reads null back as NaN. A string
  // member, by contrast, refuses null.
  EXPECT_EQ(text, R"({"x":null,"y":1.0})");
  EXPECT_TRUE(std::isnan(fromJson<Point>(text).x));
}

TEST(JsonSerializer, TextThatIsNotUtf8CannotBeWritten) {
  Everything e;
  // The first byte of a two-byte UTF-8 sequence with nothing after it.
  e.name = "\xc3";
  EXPECT_THROW(toJson(e), ArgumentError);
}

}  // namespace
}  // namespace pelmora::engine
