// Templates that hold templates: a long chain of different files is refused at a fixed depth
// instead of exhausting the stack, and templates that place copies of one another as they come
// alive cannot make objects without bound. Both errors name the file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestComponents.h"
#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

using namespace pelmora;

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// Places a copy of its template under its own object when it comes alive.
class Placer : public Component {
 public:
  Ref<SceneObject> prefab;
  void onCreate() override {
    if (prefab) world().instantiate(*prefab, &transform());
  }
};

}  // namespace

PELMORA_COMPONENT(Placer, "TemplateNestingTest.Placer") { t.field("prefab", &Placer::prefab); }

namespace {

class TemplateNesting : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pelmora-nesting-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "Prefabs");
    fs::create_directories(root_ / "Scenes");
    Assets::setRoot(root_.string());
  }
  void TearDown() override {
    Assets::setRoot("");
    fs::remove_all(root_);
  }
  void write(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }

  fs::path root_;
};

TEST_F(TemplateNesting, AChainOfTenThousandTemplatesIsRefusedAtSixtyFourFiles) {
  // T0 holds T1 holds ... T9999; each a different file.
  constexpr int kChain = 10'000;
  for (int i = 0; i < kChain; ++i) {
    const std::string next =
        i + 1 < kChain ? R"(, "target": {"asset": "Prefabs/T)" + std::to_string(i + 1) + "\"}" : "";
    write("Prefabs/T" + std::to_string(i) + ".json",
          R"({"objects": [{"name": "T", "components": [{"type": "Recorder")" + next + "}]}]}");
  }
  World world;
  const std::size_t before = world.liveObjectCount();
  try {
    world.assets().loadTemplate("Prefabs/T0");
    FAIL() << "a chain of " << kChain << " templates loaded";
  } catch (const AssetError& e) {
    EXPECT_EQ(
        std::string(e.what()),
        "Prefabs/T63.json: /objects/0/components/0/target: \"Prefabs/T64.json\" is nested deeper than 64 "
        "files: Prefabs/T0.json -> Prefabs/T1.json -> ... -> Prefabs/T63.json -> Prefabs/T64.json");
  }
  EXPECT_EQ(world.liveObjectCount(), before);
  // 64 files deep is still read, and nothing is left marked as being read.
  EXPECT_NE(world.assets().loadTemplate("Prefabs/T" + std::to_string(kChain - 64)), nullptr);
}

TEST_F(TemplateNesting, TemplatesThatFanOutAsTheyComeAliveFailTheLoadNamingTheScene) {
  // Level k holds ten placers of level k-1: eight levels would be 10^8 objects.
  write("Prefabs/F0.json", R"({"objects": [{"name": "Leaf"}]})");
  for (int k = 1; k <= 8; ++k) {
    std::string kids;
    for (int i = 0; i < 10; ++i)
      kids += std::string(i ? "," : "") +
              R"({"name": "P", "components": [{"type": "TemplateNestingTest.Placer", )" +
              R"("prefab": {"asset": "Prefabs/F)" + std::to_string(k - 1) + "\"}}]}";
    write("Prefabs/F" + std::to_string(k) + ".json",
          R"({"objects": [{"name": "F)" + std::to_string(k) + R"(", "children": [)" + kids + "]}]}");
  }
  write(
      "Scenes/Fan.json",
      R"({"objects": [{"name": "Top", "components": [{"type": "TemplateNestingTest.Placer", "prefab": {"asset": "Prefabs/F8"}}]}]})");
  write(
      "Scenes/Small.json",
      R"({"objects": [{"name": "Top", "components": [{"type": "TemplateNestingTest.Placer", "prefab": {"asset": "Prefabs/F2"}}]}]})");

  World world;
  log::setSink([](LogLevel, std::string_view) {});  // each refused copy is logged by its hook
  try {
    world.loadScene("Scenes/Fan");
    ADD_FAILURE() << "the fan-out loaded";
  } catch (const AssetError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Scenes/Fan.json: the scene's objects make more than 100000 objects by "
              "copying templates as they come alive");
  }
  log::setSink(nullptr);
  EXPECT_EQ(world.liveObjectCount(), 0u);
  // The count is per load: a scene of a hundred copies loads afterwards.
  world.loadScene("Scenes/Small");
  EXPECT_EQ(world.liveObjectCount(), 1u + 1 + 10 * (1 + 1 + 10 * 2));
}

}  // namespace
