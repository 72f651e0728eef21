// `pelmora render`: the sample scene rendered headless to a PNG whose pixels show the boxes where
// the camera sees them, lit as the lighting model says; another asset root; argument and file
// errors that name what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "app/Command.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

using namespace pelmora;

namespace fs = std::filesystem;
using engine::Color;
using engine::Color32;

namespace {

// Each test runs the render command in-process, collects its status and both output streams, and
// looks at the PNG it left in a scratch folder. The sample scene is checked by loading it a second
// time into a world that draws nothing, working out where each box should appear and how bright it
// should be, and comparing that with the decoded picture. The other tests cover the frame time
// line, a different asset root, the refusals and the help text. Colours are compared with a small
// tolerance, as the expected values come from float arithmetic and the picture holds bytes.
struct Result {
  int status;
  std::string out, err;
};

// Puts the command name in front, so the tests list only the options. Both captures are ended
// before it returns, which lets the next call start new ones.
Result run(const app::Args& args) {
  app::Args line{"render"};
  line.insert(line.end(), args.begin(), args.end());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = app::runCommandLine(line);
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, testing::internal::GetCapturedStderr()};
}

engine::Texture readPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Stream buffer iterators copy the raw bytes; formatted reading would skip those that look like
  // white space. The extra parentheses keep the line from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return engine::Texture::fromPNG(bytes);
}

::testing::AssertionResult near(Color32 got, Color32 want, int tolerance = 3) {
  // Works on int, so a difference such as 10 - 12 is -2 and not a wrapped byte.
  auto d = [](int a, int b) { return std::abs(a - b); };
  // Red, green and blue must each be within the tolerance, both ends included: for 128 and a
  // tolerance of 3, 125 to 131 pass. Alpha is not compared.
  if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want (" << int(want.r)
         << ", " << int(want.g) << ", " << int(want.b) << ")";
}

class RenderCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number keeps test processes running side by side out of each other's folders.
    scratch = fs::temp_directory_path() / ("pelmora-render-" + std::to_string(std::random_device{}()));
    fs::create_directories(scratch);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }
  fs::path scratch;
};

TEST_F(RenderCommand, SampleSceneShowsItsLitBoxesWhereTheCameraSeesThem) {
  // The test never creates "frames", so the command has to make the folder of its output file.
  fs::path png = scratch / "frames" / "demo.png";
  Result r = run({"--scene", "Scenes/RenderDemo", "--out", png.string(), "--size", "180x320"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("4 draw calls"), std::string::npos) << r.out;
  engine::Texture t = readPng(png);
  ASSERT_EQ(t.width(), 180);
  ASSERT_EQ(t.height(), 320);
  EXPECT_EQ(t.format(), engine::TextureFormat::RGB24);

  // Where each box's front face shows and how bright it is, from the same scene without drawing.
  engine::World world;
  // The same size as the PNG, so the projected points further down can be used as pixel
  // coordinates in it.
  world.system<engine::RenderSystem>().setScreenSize(180, 320);
  world.loadScene("Scenes/RenderDemo");
  engine::Camera* cam = engine::Camera::main(world);
  ASSERT_NE(cam, nullptr);
  // Row 315 of 320 is near the top because y counts upwards from the bottom of the picture.
  EXPECT_TRUE(near(t.getPixel32(90, 315), Color32(cam->backgroundColor)));  // sky at the top
  // A light's forward is the way its rays travel; the diffuse term needs the opposite direction,
  // from the surface to the light.
  engine::Vector3 towardsLight = world.find("Sun")->transform().forward() * -1.0f;
  // (0, 0, -1) is the normal of the front faces. The maximum gives a face turned away from the
  // light no diffuse light instead of a negative amount.
  float diffuse = std::max(0.0f, engine::Vector3::dot({0, 0, -1}, towardsLight));
  for (const char* name : {"Red Box", "Green Box", "Blue Box"}) {
    SCOPED_TRACE(name);
    engine::SceneObject* box = world.find(name);
    ASSERT_NE(box, nullptr);
    // The projected centre of the box serves as the sample point, which has to fall on its visible
    // front face.
    engine::Vector3 at = cam->worldToScreenPoint(box->transform().position());
    Color albedo = box->getComponent<engine::MeshRenderer>()->sharedMaterial()->color();
    float shade = 0.2f + diffuse;  // the scene's ambient plus its one light
    // A channel cannot exceed full brightness. With a diffuse term of 0.9 the shade is 1.1: an
    // albedo of 1 is cut to 1, while 0.5 becomes 0.55.
    Color want{std::min(1.0f, albedo.r * shade), std::min(1.0f, albedo.g * shade),
               std::min(1.0f, albedo.b * shade), 1};
    EXPECT_TRUE(near(t.getPixel32(static_cast<int>(at.x), static_cast<int>(at.y)), Color32(want)));
  }
}

TEST_F(RenderCommand, PrintFrameTimeTellsWhenTheFrameWasDrawnBeforeThePngIsWritten) {
  // The steady clock has one epoch for the whole process and the command runs in it, so the
  // printed time can be compared with times taken here.
  const auto ms = [] {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  fs::path png = scratch / "timed.png";
  const double before = ms();
  Result r =
      run({"--scene", "Scenes/RenderDemo", "--out", png.string(), "--size", "90x160", "--print-frame-time"});
  const double after = ms();
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string line = "render: frame drawn at ";
  const std::size_t at = r.out.find(line);
  ASSERT_NE(at, std::string::npos) << r.out;
  // stod stops at the first character that is not part of the number, so whatever follows on the
  // line does no harm.
  const double drawn = std::stod(r.out.substr(at + line.size()));
  // Both bounds are strict, so the time must be printed with enough digits: one rounded to whole
  // seconds could land outside the run.
  EXPECT_GT(drawn, before);
  EXPECT_LT(drawn, after);
  // The order in the output matters too: the time line comes before the line that reports the
  // finished picture.
  EXPECT_LT(at, r.out.find("render: Scenes/RenderDemo ->")) << r.out;
  EXPECT_TRUE(fs::exists(png));
}

TEST_F(RenderCommand, AssetsOptionLoadsFromAnotherRoot) {
  fs::path png = scratch / "backdrop.png";
  Result r = run({"--assets", PELMORA_TEST_DATA, "--scene", "Scenes/Backdrop.json", "--out", png.string(),
                  "--size", "16x8"});
  ASSERT_EQ(r.status, 0) << r.err;
  engine::Texture t = readPng(png);
  EXPECT_EQ(t.width(), 16);
  // The centre of the 16x8 picture, checked for the colour that the scene from the test data
  // folder should show.
  EXPECT_TRUE(near(t.getPixel32(8, 4), {255, 128, 0, 255}));
  EXPECT_EQ(engine::Assets::root(), PELMORA_ASSET_ROOT);  // the override ends with the command
}

TEST_F(RenderCommand, BadArgumentsAndFilesAreNamed) {
  // Every row that gets as far as a writable output path uses this one, so the single check after
  // the loop covers them all.
  std::string out = (scratch / "x.png").string();
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // first case. Nothing can be created beneath it.
  std::ofstream(scratch / "file") << "not a folder";
  std::string underFile = (scratch / "file" / "x.png").string();
  struct Case {
    app::Args args;
    // 2 is for arguments, including an --assets path that is not a folder; 3 is for a scene that
    // does not load cleanly or a picture that cannot be written.
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{}, 2, "pelmora render: --scene is required"},
      {{"--scene", "Scenes/RenderDemo"}, 2, "--out is required"},
      {{"--scene", "Scenes/RenderDemo", "--out"}, 2, "--out"},
      {{"--scene=Scenes/RenderDemo", "--out", out, "--frobnicate"}, 2, "--frobnicate"},
      {{"--scene", "Scenes/RenderDemo", "--out", out, "--size", "12by3"}, 2, "got '12by3'"},
      {{"--scene", "Scenes/RenderDemo", "--out", out, "--size", "0x10"}, 2, "got '0x10'"},
      // Once read through a wrapping int: it rendered 540x960.
      {{"--scene", "Scenes/RenderDemo", "--out", out, "--size", "4294967836x960"},
       2,
       "got '4294967836x960': width 4294967836 is more than 16384"},
      {{"--scene", "Scenes/RenderDemo", "--out", out, "--assets", underFile}, 2, "is not a folder"},
      {{"--scene", "Scenes/Nowhere", "--out", out}, 3, "cannot load scene 'Scenes/Nowhere'"},
      {{"--scene", "../outside", "--out", out}, 3, "cannot load scene '../outside'"},
      {{"--scene", "Scenes/RenderDemo", "--out", underFile}, 3, "cannot write '" + underFile + "'"},
      // It loads, but its GameManager logs a missing reference when it starts.
      {{"--assets", PELMORA_TEST_DATA, "--scene", "Scenes/MissingReference", "--out", out},
       3,
       "scene 'Scenes/MissingReference' logged 1 error while loading; nothing written"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    // Checks inside the loop are EXPECTs, so one wrong row does not hide the rest; the trace names
    // the arguments of the row that failed.
    Result r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(out));
}

// Help succeeds although --scene and --out are missing, and it goes to stdout, while the refusals
// above are read from stderr.
TEST_F(RenderCommand, HelpDescribesTheOptions) {
  Result r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* option : {"--scene", "--out", "--size", "--assets"})
    EXPECT_NE(r.out.find(option), std::string::npos);
}

}  // namespace
