// Cursor over one CSV row: reading past the end, random access and spreadsheet positions.
#include "tables/CSVLineData.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"

using namespace pelmora;

namespace {

// Column names count in base 26 without a zero digit, so 25 is "Z" and 26 starts the two-letter
// names with "AA". The last two-letter name is index 26 + 676 - 1 = 701, which puts "AAA" at 702.
// Index -1 gives "@", the character before 'A'; anything lower is refused.
TEST(CSVLineData, ColumnNamesFollowTheSpreadsheetScheme) {
  const std::pair<int, const char*> cases[] = {{-1, "@"},   {0, "A"},     {25, "Z"},
                                               {26, "AA"},  {51, "AZ"},   {52, "BA"},
                                               {701, "ZZ"}, {702, "AAA"}, {18277, "ZZZ"}};
  for (const auto& [index, name] : cases) EXPECT_EQ(CSVLineData::convertToExcelColumn(index), name) << index;
  EXPECT_THROW(CSVLineData::convertToExcelColumn(-2), engine::ArgumentOutOfRangeError);
}

// The constructor takes a zero-based line and the position prints it one-based, so 9 becomes 10.
// After 28 reads the last cell has index 27, hence "AB".
TEST(CSVLineData, PositionNamesTheCellReadLast) {
  std::vector<std::string> row(30, "x");
  CSVLineData first(row, 0);
  EXPECT_EQ(first.lastPosition(), "1,@");  // nothing read yet
  first.Next();
  first.Next();
  first.Next();
  EXPECT_EQ(first.lastPosition(), "1,C");

  CSVLineData tenth(row, 9);
  for (int i = 0; i < 28; ++i) tenth.Next();
  EXPECT_EQ(tenth.lastPosition(), "10,AB");
  EXPECT_EQ(tenth.column(), 28);
}

// A read past the end leaves the cursor alone, so the position still names the last real cell.
TEST(CSVLineData, ReadingPastTheEndGivesEmptyTextsAndKeepsTheCursor) {
  CSVLineData line(std::vector<std::string>{"a", "b"}, 4);
  EXPECT_TRUE(line.HasNext());
  EXPECT_EQ(line.Next(), "a");
  EXPECT_EQ(line.Next(), "b");
  EXPECT_FALSE(line.HasNext());
  EXPECT_EQ(line.Next(), "");
  EXPECT_EQ(line.Next(), "");
  EXPECT_EQ(line.column(), 2);
  EXPECT_FALSE(line.HasNext());
  EXPECT_EQ(line.lastPosition(), "5,B");
}

TEST(CSVLineData, GetAtReadsAnyCellWithoutMovingAndRejectsOthers) {
  CSVLineData line(std::vector<std::string>{"a", "b", "c"}, 0);
  EXPECT_EQ(line.getAt(2), "c");
  EXPECT_EQ(line.getAt(0), "a");
  EXPECT_EQ(line.column(), 0);
  EXPECT_THROW(line.getAt(3), engine::ArgumentOutOfRangeError);
  EXPECT_THROW(line.getAt(-1), engine::ArgumentOutOfRangeError);
}

// The row is shared rather than copied, so even cells appended after construction are read.
TEST(CSVLineData, SharesTheRowWithItsCreator) {
  std::vector<std::string> row = {"a"};
  CSVLineData line(row, 0);
  row[0] = "changed";
  row.push_back("added");
  EXPECT_EQ(line.Next(), "changed");
  EXPECT_EQ(line.Next(), "added");
  CSVLineData copy = line;  // a copy shares the same row and keeps the cursor
  EXPECT_EQ(copy.column(), 2);
}

}  // namespace
