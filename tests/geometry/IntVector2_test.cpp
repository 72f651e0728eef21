// Integer vector arithmetic, including wrap-around and the checked operations.
#include "geometry/IntVector2.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "engine/platform/JsonSerializer.h"

using namespace pelmora;

namespace {

// Checks component-wise 32-bit arithmetic, comparison and hashing, then the same type embedded in
// a JSON record and in a component field read from scene text. Grid and CellHolder exist to give
// those two readers a member to fill. The readers report bad input differently: the record route
// throws FormatError, the scene route an AssetError whose message carries the path to the value.
TEST(IntVector2, Arithmetic) {
  const IntVector2 a(2, 5), b(-3, 7);
  EXPECT_EQ(a + b, IntVector2(-1, 12));
  EXPECT_EQ(a - b, IntVector2(5, -2));
  EXPECT_EQ(3 * a, IntVector2(6, 15));
  EXPECT_EQ(a * 3, IntVector2(6, 15));
  // Division truncates toward zero: -7 / 2 is -3, not -4.
  EXPECT_EQ(IntVector2(7, -7) / 2, IntVector2(3, -3));
  EXPECT_EQ(IntVector2(-9, 9) / -4, IntVector2(2, -2));
  EXPECT_EQ(IntVector2::one(), IntVector2(1, 1));
  EXPECT_EQ(IntVector2(), IntVector2(0, 0));
}

TEST(IntVector2, OverflowWrapsAround) {
  const IntVector2 big(INT32_MAX, INT32_MIN);
  EXPECT_EQ(big + IntVector2::one(), IntVector2(INT32_MIN, INT32_MIN + 1));
  EXPECT_EQ(big - IntVector2::one(), IntVector2(INT32_MAX - 1, INT32_MAX));
  // Twice INT32_MAX is 2^32 - 2, which wraps to -2; twice INT32_MIN is -2^32, which wraps to 0.
  EXPECT_EQ(big * 2, IntVector2(-2, 0));
  // INT32_MIN / -1 would be 2^31, one more than int32_t holds, and plain C++ division leaves that
  // undefined. The operator has to handle this divisor so that the result wraps back to INT32_MIN.
  EXPECT_EQ(big / -1, IntVector2(-INT32_MAX, INT32_MIN));
}

TEST(IntVector2, DivisionByZeroIsAnError) { EXPECT_THROW(IntVector2(1, 2) / 0, engine::ArgumentError); }

TEST(IntVector2, EqualityAndHash) {
  EXPECT_TRUE(IntVector2(1, 2) == IntVector2(1, 2));
  EXPECT_FALSE(IntVector2(1, 2) != IntVector2(1, 2));
  EXPECT_TRUE(IntVector2(1, 2) != IntVector2(2, 1));
  EXPECT_TRUE(IntVector2(1, 2).Equals(std::any(IntVector2(1, 2))));
  EXPECT_FALSE(IntVector2(1, 2).Equals(std::any(IntVector2(2, 1))));
  EXPECT_TRUE(IntVector2(4, 4).Equals(IntVector2(4, 4)));
  // Unequal values share the hash 1 here, so equality alone tells them apart.
  for (IntVector2 v : {IntVector2(), IntVector2(1, 2), IntVector2(INT32_MIN, INT32_MAX)}) {
    EXPECT_EQ(v.GetHashCode(), 1);
  }
}

TEST(IntVector2, EqualsWithAnotherKindOfValueIsAnError) {
  const IntVector2 v(1, 2);
  EXPECT_THROW(v.Equals(std::any(1)), engine::InvalidCastError);
  EXPECT_THROW(v.Equals(std::any(std::string("(1, 2)"))), engine::InvalidCastError);
  // An empty any is reported as a missing reference, not as a wrong type.
  EXPECT_THROW(v.Equals(std::any()), engine::MissingReferenceError);
}

}  // namespace

// ---- Stored in serialised data: a JSON record member and a scene-file field -------------------

namespace {

struct Grid {
  IntVector2 cell;
  int32_t count = 0;
};
PELMORA_JSON_RECORD(Grid, cell, count)

class CellHolder : public engine::Component {
 public:
  // The default is not zero, so a member left alone by the reader can be told from one reset to 0.
  IntVector2 cell{7, 7};
};
PELMORA_COMPONENT(CellHolder, "IntVector2Test.CellHolder") { t.field("cell", &CellHolder::cell); }

TEST(IntVector2, IsAJsonRecordMember) {
  const std::string text = engine::toJson(Grid{{3, -4}, 2});
  EXPECT_EQ(text, R"({"cell":{"x":3,"y":-4},"count":2})");
  const Grid back = engine::fromJson<Grid>(text);
  EXPECT_EQ(back.cell, IntVector2(3, -4));
  // 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits.
  EXPECT_THROW(engine::fromJson<Grid>(R"({"cell":{"x":4294967296}})"), engine::FormatError);
}

TEST(IntVector2, IsASceneFileFieldAsAListOrByMember) {
  engine::World world;
  // Builds a scene around one value, reads it and returns the cell by copy, because the component
  // goes away with its object.
  auto cellOf = [&](const char* value) {
    const std::string text =
        std::string(R"({"objects":[{"components":[{"type":"IntVector2Test.CellHolder","cell":)") + value +
        "}]}]}";
    auto roots = engine::scenefile::read(world, engine::scenefile::parse(text, "Cells.json"), "Cells.json");
    IntVector2 cell = roots.at(0)->getComponent<CellHolder>()->cell;
    world.destroyImmediate(*roots[0]);
    return cell;
  };
  EXPECT_EQ(cellOf("[3, -4]"), IntVector2(3, -4));
  EXPECT_EQ(cellOf(R"({"y": 5})"), IntVector2(7, 5));  // an absent member keeps its value
  const std::pair<const char*, const char*> bad[] = {
      {"[1e30, 0]", "Cells.json: /objects/0/components/0/cell/0: 1e+30 is out of range for this field"},
      {"[1.5, 0]", "Cells.json: /objects/0/components/0/cell/0: expected a whole number, got 1.5"},
      {"[1]", "Cells.json: /objects/0/components/0/cell: expected a list of 2 values"},
      {R"({"z": 1})", "Cells.json: /objects/0/components/0/cell/z: unknown member \"z\""},
  };
  for (auto [value, message] : bad) {
    try {
      cellOf(value);
      ADD_FAILURE() << value << " was accepted";
    } catch (const engine::AssetError& e) {
      // Compares the whole message, so file name, path and wording are all fixed; an error in one
      // element extends the path to its index or member name.
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
