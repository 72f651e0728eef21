// High-resolution captures: the default 2550 x 3300 RGB picture with real pixels and its file
// name, the K key, one picture per frame however often asked, and a file that cannot be written.
#include "device/OxScreenCapture.h"

#include <gtest/gtest.h>

#include <regex>

#include "ScreenshotTestSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

using namespace screenshot_test;
using engine::KeyCode;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

class OxScreenCaptureTest : public ScreenshotTest {
 protected:
  void SetUp() override {
    ScreenshotTest::SetUp();
    dataRoot = std::make_unique<engine::ScopedDataRoot>(scratch / "home");
    world.loadScene("Screenshots/Capture");
    capture = world.findObjectOfType<OxScreenCapture>();
    ASSERT_NE(capture, nullptr);
    frame();  // onStart finds the camera
  }
  void TearDown() override {
    dataRoot.reset();
    ScreenshotTest::TearDown();
  }
  std::vector<fs::path> pictures() const {
    std::vector<fs::path> out;
    fs::path dir = engine::Application::dataPath();
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".png") out.push_back(e.path());
    return out;
  }

  std::unique_ptr<engine::ScopedDataRoot> dataRoot;
  OxScreenCapture* capture = nullptr;
};

TEST_F(OxScreenCaptureTest, DefaultSizeWritesA2550x3300RgbPictureWhateverTheScreen) {
  engine::LogCapture log;
  capture->TakeHiResShot();
  frame();
  std::vector<fs::path> files = pictures();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(std::regex_match(files[0].filename().string(),
                               std::regex(R"(screen_2550x3300_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.png)")));
  EXPECT_EQ(log.texts(LogLevel::Info), std::vector<std::string>{"Took screenshot to: " + files[0].string()});

  engine::Texture t = readPng(files[0]);
  EXPECT_EQ(t.width(), 2550);
  EXPECT_EQ(t.height(), 3300);
  EXPECT_EQ(t.format(), engine::TextureFormat::RGB24);
  EXPECT_TRUE(near(t.getPixel32(1275, 1650), {255, 0, 0, 255}));  // the box, in the middle
  EXPECT_TRUE(near(t.getPixel32(10, 10), {0, 0, 255, 255}));      // the background
  EXPECT_FALSE(capture->sceneObject().getComponent<engine::Camera>()->targetTexture);
}

TEST_F(OxScreenCaptureTest, ScreenShotNameCarriesSizeAndLocalTime) {
  std::string name = OxScreenCapture::ScreenShotName(640, 480);
  std::string folder = engine::Application::dataPath();
  ASSERT_EQ(name.substr(0, folder.size()), folder);
  EXPECT_TRUE(
      std::regex_match(name.substr(folder.size()),
                       std::regex(R"(/screen_640x480_20\d\d-[01]\d-[0-3]\d_[0-2]\d-[0-5]\d-[0-6]\d\.png)")));
}

TEST_F(OxScreenCaptureTest, KeyKAndRepeatedRequestsGiveOnePicturePerFrame) {
  capture->resWidth = 40;
  capture->resHeight = 30;
  engine::LogCapture log;
  capture->TakeHiResShot();
  capture->TakeHiResShot();
  frame();
  EXPECT_EQ(log.texts(LogLevel::Info).size(), 1u);
  frame();
  EXPECT_EQ(log.texts(LogLevel::Info).size(), 1u);  // the request was used up

  input.tapKey(input.nextFrame(), KeyCode::K);
  frame();
  ASSERT_EQ(log.texts(LogLevel::Info).size(), 2u);
  std::vector<fs::path> files = pictures();
  ASSERT_FALSE(files.empty());
  engine::Texture t = readPng(files[0]);
  EXPECT_EQ(t.width(), 40);
  EXPECT_EQ(t.height(), 30);
}

TEST_F(OxScreenCaptureTest, UnwritableFileIsReportedOnceAndTheRequestDropped) {
  capture->resWidth = 8;
  capture->resHeight = 8;
  fs::create_directories(engine::Application::dataPath());
  fs::path blocker = fs::path(engine::Application::dataPath());
  fs::remove_all(blocker);
  std::ofstream(blocker) << "not a folder";  // the data folder is a file: nothing can go in it
  engine::LogCapture log;
  capture->TakeHiResShot();
  frame();
  frame();
  std::vector<std::string> errors = log.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Cannot write the picture to '" + blocker.string() + "/screen_8x8_"),
            std::string::npos)
      << errors[0];
  EXPECT_TRUE(log.texts(LogLevel::Info).empty());
}

}  // namespace
