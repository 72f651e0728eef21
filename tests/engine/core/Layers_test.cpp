/*
 * Looks up named layers, layer masks and sorting layers, whose names and numbers come from
 * ProjectSettings.json under the current asset root. The first three tests read the project's own
 * file, so renaming or renumbering a layer there breaks them. The last two write a temporary file
 * and direct the lookups to it with a ScopedAssetRoot, whose end brings the project's names back.
 */
#include "engine/core/Layers.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/platform/AssetFiles.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

// These read the project's own assets/ProjectSettings.json.
TEST(Layers, NamesOfTheProjectLayers) {
  const std::pair<const char*, int> layers[] = {
      {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
      {"UI", 5},      {"Trap", 8},          {"Cash", 9},           {"Player", 10},
  };
  for (const auto& [name, index] : layers) {
    EXPECT_EQ(LayerMask::NameToLayer(name), index) << name;
    EXPECT_EQ(LayerMask::LayerToName(index), name);
  }
  // Names are matched with their case. An unknown name gives -1 and an index without a name gives
  // an empty string: 3 is in range but unnamed, while -1 and 32 lie just outside 0 to 31.
  EXPECT_EQ(LayerMask::NameToLayer("trap"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  EXPECT_EQ(LayerMask::LayerToName(-1), "");
  EXPECT_EQ(LayerMask::LayerToName(32), "");
}

TEST(Layers, MasksOfNamedLayers) {
  EXPECT_EQ(LayerMask::GetMask("Trap", "Cash"), (1 << 8) | (1 << 9));
  // An unknown name adds no bit and does not spoil the others, so this is 1 | 1024 = 1025. Its -1
  // index must never reach a shift.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Nope", "Player"}), 1 | (1 << 10));
  EXPECT_EQ(LayerMask::GetMask(std::vector<std::string>{"Water"}), 1 << 4);
  EXPECT_EQ(LayerMask::GetMask(std::string("UI")), 1 << 5);
  EXPECT_EQ(LayerMask::GetMask("Nope"), 0);
  const LayerMask mask{LayerMask::GetMask("Trap")};
  EXPECT_TRUE(mask.contains(8));
  EXPECT_FALSE(mask.contains(9));
  // 40 is past the 32 bits of the mask. A shift that wrapped would test bit 40 - 32 = 8, which is
  // set here, and answer true.
  EXPECT_FALSE(mask.contains(40));
}

TEST(Layers, SortingLayersInDrawOrder) {
  const auto& layers = SortingLayer::layers();
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[2].name, "Popup");
  EXPECT_EQ(SortingLayer::GetLayerValueFromName("Default"), 0);
  EXPECT_EQ(SortingLayer::GetLayerValueFromName("UI"), 1);
  EXPECT_EQ(SortingLayer::GetLayerValueFromName("Popup"), 2);
  // The id is looked up, not written out, because it is separate from the draw position: the
  // position of "Popup" is 2 whatever its id.
  const int popup = SortingLayer::NameToID("Popup");
  EXPECT_TRUE(SortingLayer::IsValid(popup));
  EXPECT_EQ(SortingLayer::IDToName(popup), "Popup");
  EXPECT_EQ(SortingLayer::GetLayerValueFromID(popup), 2);
  EXPECT_EQ(SortingLayer::NameToID("Overlay"), -1);
  EXPECT_EQ(SortingLayer::GetLayerValueFromName("Overlay"), -1);
  EXPECT_EQ(SortingLayer::IDToName(999), "");
  EXPECT_FALSE(SortingLayer::IsValid(999));
}

TEST(Layers, OtherAssetRootsAreReadWhenTheRootChanges) {
  test::TempDir tmp;
  test::writeFile(tmp / "ProjectSettings.json",
                  R"({"layers":[{"index":31,"name":"Top"}],"sortingLayers":[{"name":"Back","id":7}]})");
  {
    ScopedAssetRoot root(tmp.path());
    EXPECT_EQ(LayerMask::NameToLayer("Top"), 31);
    EXPECT_EQ(LayerMask::NameToLayer("Trap"), -1);
    // The shift is unsigned because bit 31 is the sign bit of an int; the resulting mask is
    // negative.
    EXPECT_EQ(LayerMask::GetMask("Top"), static_cast<int>(1u << 31));
    EXPECT_EQ(SortingLayer::NameToID("Back"), 7);
  }
  EXPECT_EQ(LayerMask::NameToLayer("Trap"), 8);
}

TEST(Layers, BadSettingsAreAssetErrorsNamingFileAndPlace) {
  // 100,000 levels go past the parser's limit of 512, while 500 levels parse and are refused only
  // because an index must be a number.
  const std::string deep100k = std::string(100'000, '[') + "1" + std::string(100'000, ']');
  const std::string deep500 = std::string(500, '[') + "1" + std::string(500, ']');
  const std::string longText = "\"" + std::string(100'000, 'x') + "\"";
  const auto layer = [](const std::string& index) {
    return R"({"layers":[{"index":)" + index + R"(,"name":"X"}],"sortingLayers":[]})";
  };
  // Named strings, since the cases below keep bare pointers into them; c_str() of a temporary
  // would dangle.
  const std::string nested100k = layer(deep100k), nested500 = layer(deep500), longIndex = layer(longText);
  const std::string unterminated = R"({"layers":[{"name":")" + std::string(100'000, 'y');
  const std::pair<const char*, const char*> cases[] = {
      {"{", "line 1, column 2"},
      // Deep or long values: refused with a short quote, never the whole value.
      {nested100k.c_str(), "values nested deeper than 512 levels"},
      {nested500.c_str(), "/layers/0/index: expected a non-negative integer, found [[[[[[[[[["},
      {longIndex.c_str(), "/layers/0/index: expected a non-negative integer, found \"xxxxxxxx"},
      {unterminated.c_str(), "last read: '\"yyyyyyyy"},
      {R"({"sortingLayers":[]})", "missing \"layers\""},
      {R"({"layers":[{"index":32,"name":"X"}],"sortingLayers":[]})", "/layers/0/index"},
      {R"({"layers":[{"index":-1,"name":"X"}],"sortingLayers":[]})", "/layers/0/index"},
      {R"({"layers":[{"index":1,"name":""}],"sortingLayers":[]})", "/layers/0/name"},
      {R"({"layers":[{"index":1,"name":"A"},{"index":1,"name":"B"}],"sortingLayers":[]})", "/layers/1/index"},
      {R"({"layers":[{"index":1,"name":"A"},{"index":2,"name":"A"}],"sortingLayers":[]})", "/layers/1/name"},
      {R"({"layers":[],"sortingLayers":[{"name":"A","id":1},{"name":"B","id":1}]})", "/sortingLayers/1/id"},
      {R"({"layers":[],"sortingLayers":[{"name":"A"}]})", "missing \"id\""},
  };
  for (const auto& [text, where] : cases) {
    test::TempDir tmp;
    test::writeFile(tmp / "ProjectSettings.json", text);
    ScopedAssetRoot root(tmp.path());
    try {
      // The lookup itself triggers the reading of the settings, so the name asked for does not
      // matter.
      LayerMask::NameToLayer("A");
      ADD_FAILURE() << "accepted " << text;
    } catch (const AssetError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("ProjectSettings.json"), std::string::npos) << message;
      EXPECT_NE(message.find(where), std::string::npos) << text << " -> " << message;
      EXPECT_LT(message.size(), 400u) << message;
    }
  }
  // A root with no settings file at all fails with the same error type, here reached through the
  // sorting layers.
  test::TempDir empty;
  ScopedAssetRoot root(empty.path());
  EXPECT_THROW(SortingLayer::layers(), AssetError);
}

}  // namespace
}  // namespace pelmora::engine
