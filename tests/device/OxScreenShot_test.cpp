// Model pictures: the Space-key sequence over a template list (files, order, spacing, log lines,
// real pixels with alpha, no copy left behind), restarting it, an empty list, and the folder used
// as a plain file-name prefix.
#include "device/OxScreenShot.h"

#include <gtest/gtest.h>

#include <map>

#include "ScreenshotTestSupport.h"
#include "engine/base/Log.h"
#include "engine/core/Transform.h"

using namespace pelmora;

using namespace screenshot_test;
using engine::Color32;
using engine::KeyCode;
using engine::LogLevel;
using Ox::Util::OxScreenShot;
namespace fs = std::filesystem;

namespace {

class OxScreenShotTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    world.loadScene("Screenshots/Models");
    shot = world.findObjectOfType<OxScreenShot>();
    ASSERT_NE(shot, nullptr);
    shot->path = (scratch / "shots").string() + "/";
    root = world.find("Root");
    ASSERT_NE(root, nullptr);
  }
  /// Runs frames until `done` or 200 frames; records the game time at which each file appeared.
  void runUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      frame();
      for (const char* name : {"A", "B", "C"})
        if (!written.count(name) && fs::exists(scratch / "shots" / (std::string(name) + ".png")))
          written[name] = world.time().timeAsDouble();
    }
  }

  OxScreenShot* shot = nullptr;
  engine::SceneObject* root = nullptr;
  std::map<std::string, double> written;
};

// First in this file: it expects the run's first pictures, gen(0) to gen(2).
TEST_F(OxScreenShotTest, SpaceWritesOnePicturePerTemplateInOrder) {
  engine::LogCapture log;
  frame();                   // onStart takes the screen size
  window().setSize(40, 40);  // a later resize does not change the picture size
  window().pollEvents();
  input.tapKey(input.nextFrame(), KeyCode::Space);
  runUntil([&] { return written.size() == 3 && root->transform().childCount() == 0; });
  frame();

  ASSERT_EQ(written.size(), 3u);
  EXPECT_GE(written["B"] - written["A"], 0.1 - 1e-6);
  EXPECT_GE(written["C"] - written["B"], 0.1 - 1e-6);
  std::string dir = (scratch / "shots").string() + "/";
  EXPECT_EQ(log.texts(LogLevel::Info),
            (std::vector<std::string>{"gen(0) => " + dir + "A.png", "gen(1) => " + dir + "B.png",
                                      "gen(2) => " + dir + "C.png"}));
  EXPECT_EQ(root->transform().childCount(), 0);
  EXPECT_EQ(world.find("C (Clone)"), nullptr);

  const std::map<std::string, Color32> colours = {
      {"A", {255, 0, 0, 255}}, {"B", {0, 255, 0, 255}}, {"C", {0, 0, 255, 255}}};
  for (const auto& [name, colour] : colours) {
    SCOPED_TRACE(name);
    engine::Texture t = readPng(scratch / "shots" / (name + ".png"));
    EXPECT_EQ(t.width(), kScreenW);
    EXPECT_EQ(t.height(), kScreenH);
    EXPECT_EQ(t.format(), engine::TextureFormat::RGBA32);
    EXPECT_TRUE(near(t.getPixel32(kScreenW / 2, kScreenH / 2), colour));
    EXPECT_TRUE(near(t.getPixel32(2, 2), {51, 51, 51, 0}));  // the background keeps its alpha of 0
  }
}

TEST_F(OxScreenShotTest, SpaceDuringARunStartsOverAndLeavesTheAbandonedCopy) {
  engine::LogCapture log;
  frame();
  input.tapKey(input.nextFrame(), KeyCode::Space);
  runUntil([&] { return written.count("A") == 1; });
  ASSERT_EQ(written.count("A"), 1u);
  // The frame that wrote A.png already put B up for its turn; the new run leaves that copy alone.
  input.tapKey(input.nextFrame(), KeyCode::Space);
  runUntil([&] { return written.size() == 3; });
  for (int i = 0; i < 3; ++i) frame();

  std::vector<std::string> names;
  for (const std::string& line : log.texts(LogLevel::Info))
    names.push_back(fs::path(line).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"A.png", "A.png", "B.png", "C.png"}));
  ASSERT_EQ(root->transform().childCount(), 1);
  EXPECT_EQ(root->transform().getChild(0).sceneObject().name(), "B (Clone)");
}

TEST_F(OxScreenShotTest, EmptyListWritesNothing) {
  engine::LogCapture log;
  shot->prefabs.clear();
  frame();
  input.tapKey(input.nextFrame(), KeyCode::Space);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(fs::exists(scratch / "shots"));
  EXPECT_EQ(root->transform().childCount(), 0);
}

TEST_F(OxScreenShotTest, PathWithoutSeparatorIsAPlainPrefix) {
  frame();
  shot->path = (scratch / "shots").string();
  shot->GenScreenShot("A");
  EXPECT_TRUE(fs::is_directory(scratch / "shots"));
  EXPECT_TRUE(fs::is_regular_file(scratch / "shotsA.png"));
  EXPECT_FALSE(shot->targetCam->targetTexture);  // the camera draws to the screen again
}

}  // namespace
