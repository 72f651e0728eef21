// The level atlas: a range that cannot fit one picture is refused before the long work (solving
// every level) starts, and picture sizes are computed without wrapping round.
#include "app/StageAtlas.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/LevelLab.h"
#include "engine/base/Errors.h"

using namespace pelmora;

namespace {

TEST(StageAtlas, ARangeThatCannotFitIsRefusedBeforeAnyLevelIsSolved) {
  app::LevelLab lab;
  std::vector<std::string> steps;
  const app::AtlasProgress progress = [&](const char* step, int, int) { steps.emplace_back(step); };
  // 1000001 levels cannot fit even with empty lanes; 5001 cannot fit with the first level's lane.
  for (const int last : {1000000, 5000}) {
    try {
      app::atlasOfLevels(lab, 0, last, true, progress);
      ADD_FAILURE() << "levels 0-" << last << " were drawn";
    } catch (const engine::ArgumentError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("An atlas of " + std::to_string(last + 1) + " levels would be at least"),
                std::string::npos)
          << message;
      EXPECT_NE(message.find("draw fewer levels"), std::string::npos) << message;
    }
    EXPECT_EQ(steps, std::vector<std::string>{}) << "levels 0-" << last << " were worked on first";
  }

  const auto picture = app::atlasOfLevels(lab, 3, 4, false, progress);
  EXPECT_EQ(steps, std::vector<std::string>{"generating"});
  const app::AtlasSize size = app::atlasSize(2, lab.generate(4).goalZ + lab.generate(4).goalSize / 2);
  EXPECT_EQ(picture->width(), size.width);
  EXPECT_EQ(picture->height(), size.height);
}

TEST(StageAtlas, SizesOfHugeRangesAndLanesDoNotWrapRound) {
  const long long max = engine::Texture::kMaxSize;
  EXPECT_GT(app::atlasSize(std::numeric_limits<std::size_t>::max(), 0).width, max);
  EXPECT_GT(app::atlasSize(1, 3e38f).width, max);
  EXPECT_GT(app::atlasSize(1, std::numeric_limits<float>::infinity()).width, max);
  EXPECT_EQ(app::atlasSize(0, 100).width, 0);
  EXPECT_THROW(app::requireAtlasFits(1, std::numeric_limits<float>::quiet_NaN()), engine::ArgumentError);
  EXPECT_THROW(app::requireAtlasFits(0, 10), engine::ArgumentError);
  EXPECT_NO_THROW(app::requireAtlasFits(100, 10));
}

}  // namespace
