// High-resolution captures: the default 2550 x 3300 RGB picture with real pixels and its file
// name, the K key, one picture per frame however often asked, and a file that cannot be written.
#include "device/OxScreenCapture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>

#include "ScreenshotTestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"

using namespace pelmora;

using namespace screenshot_test;
using engine::KeyCode;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

/// True when `text` matches `pattern`, where '#' stands for any digit.
bool matches(const std::string& text, const std::string& pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool ok =
        pattern[i] == '#' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0 : text[i] == pattern[i];
    if (!ok) return false;
  }
  return true;
}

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
  EXPECT_TRUE(matches(files[0].filename().string(), "screen_2550x3300_####-##-##_##-##-##.png")) << files[0];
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
  std::string rest = name.substr(folder.size());
  ASSERT_TRUE(matches(rest, "/screen_640x480_####-##-##_##-##-##.png")) << rest;
  // The stamp is the local time now, to the second (allowing for a tick between the two reads).
  std::time_t now = std::time(nullptr);
  bool found = false;
  for (std::time_t t : {now, now - 1}) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    found = found || rest == std::string("/screen_640x480_") + stamp + ".png";
  }
  EXPECT_TRUE(found) << rest;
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
