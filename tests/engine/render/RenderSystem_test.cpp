// The world's render loop on the headless GL context: scene files with cameras, mesh filters,
// renderers and lights; camera order, rectangles, black bars from a pre-cull hook, culling
// masks, render targets, material instances, combined meshes and textured materials.
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CombineMeshes.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace pelmora;

namespace pelmora::engine::test {
namespace {

// Runs whole worlds through the render system and judges the result by pixels read back from a 64
// by 64 headless screen. The fixture connects its world to the shared window's renderer; the tests
// add cameras and boxes, step one frame and sample a few points, where row 0 is the bottom. Draw
// call counts show that nothing was drawn twice or needlessly. The last test needs no window and
// looks only at the order of the system's renderer list.
constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class RenderSystemPixels : public RenderTest {
 protected:
  // The base class must run first: renderer() goes through the window pointer that it sets.
  void SetUp() override {
    RenderTest::SetUp();
    Assets::setRoot(PELMORA_TEST_DATA);
    world.system<RenderSystem>().setRenderer(&renderer());
  }
  void TearDown() override { Assets::setRoot(""); }

  // The size matches the shared test window, so the texture holds the whole screen.
  Texture frame() { return stepFrame(world, 0.02, 64, 64); }

  // With no rotation set, the camera looks along +z, so tests place it at negative z to see
  // objects near the origin.
  Camera& camera(const char* name, Vector3 position, Color background) {
    Camera& c = world.createObject(name).addComponent<Camera>();
    c.transform().setPosition(position);
    c.clearFlags = CameraClearFlags::SolidColor;
    c.backgroundColor = background;
    return c;
  }

  MeshRenderer& box(const char* name, Vector3 position, Material& m) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(position);
    // Boxes take the system's cube mesh as a shared mesh. A test that wants to change one box's
    // geometry must go through mesh() instead of editing the shared one.
    o.addComponent<MeshFilter>().setSharedMesh(
        world.system<RenderSystem>().primitiveMesh(PrimitiveType::Cube));
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    r.setSharedMaterial(m);
    return r;
  }

  World world;
};

TEST_F(RenderSystemPixels, SceneFileBoxIsDrawnByTheMainCamera) {
  world.loadScene("Scenes/RenderBox");
  ASSERT_NE(Camera::main(world), nullptr);
  EXPECT_EQ(Camera::main(world)->sceneObject().name(), "Main Camera");
  Texture t = frame();
  EXPECT_TRUE(near(t.getPixel32(32, 32), kRed));
  EXPECT_TRUE(near(t.getPixel32(3, 60), kBlue));
  EXPECT_EQ(renderer().drawCallCount(), 1);
}

// What a letterboxing component does before its camera culls: clear the whole screen through
// the main camera, then give the camera its rectangle back.
struct BlackBars final : Component {
  void onPreCull(Camera&) override {
    // The lookup goes through Camera::main and not the argument, so the world needs a main camera
    // or this dereferences null.
    Camera* main = Camera::main(world());
    Rect kept = main->rect();
    main->setRect({0, 0, 1, 1});
    world().system<RenderSystem>().clear(true, true, Color::black());
    // Restoring must happen before the camera clears for itself. Otherwise its green background
    // would fill the whole screen, and columns 8 and 60 in the test below would be green instead
    // of black.
    main->setRect(kept);
  }
};

TEST_F(RenderSystemPixels, PreCullHookClearsBlackBarsAroundTheCameraRect) {
  for (bool bars : {false, true}) {
    SCOPED_TRACE(bars ? "with the hook" : "without it");
    World fresh;
    fresh.system<RenderSystem>().setRenderer(&renderer());
    Camera& c = fresh.createObject("Main Camera").addComponent<Camera>();
    // BlackBars finds the camera through Camera::main, so the test tags it.
    c.sceneObject().setTag("MainCamera");
    c.clearFlags = CameraClearFlags::SolidColor;
    c.backgroundColor = Color::green();
    // On 64 columns this is x from 16 to 47, full height. The samples below take both edge columns
    // and one point in each side strip.
    c.setRect({0.25f, 0, 0.5f, 1});
    if (bars) c.sceneObject().addComponent<BlackBars>();
    // The frame is bracketed by hand because the red clear has to fall between beginFrame() and
    // the world's step, which stepFrame() leaves no room for.
    window().beginFrame();
    renderer().clear({true, true}, Color::red());  // what the previous frame left
    fresh.step(0.02);
    window().endFrame();
    Texture t = readBack(renderer(), nullptr, 64, 64);
    EXPECT_TRUE(near(t.getPixel32(8, 32), bars ? kBlack : kRed));
    EXPECT_TRUE(near(t.getPixel32(60, 2), bars ? kBlack : kRed));
    EXPECT_TRUE(near(t.getPixel32(16, 32), kGreen));
    EXPECT_TRUE(near(t.getPixel32(47, 63), kGreen));
  }
}

TEST_F(RenderSystemPixels, CamerasDrawInDepthOrderWithTheirMasksAndClearFlags) {
  Material red(ShaderKind::UnlitColor), green(ShaderKind::UnlitColor);
  red.setColor(Color::red());
  green.setColor(Color::green());
  box("Left", {-1.5f, 0, 0}, red);
  box("Right", {1.5f, 0, 0}, green).sceneObject().setLayer(3);
  Camera& overlay = camera("Overlay", {0, 0, -5}, Color::black());
  overlay.depth = 1;
  // Clearing depth alone keeps the colours the base camera has already drawn.
  overlay.clearFlags = CameraClearFlags::Depth;
  // Bit 3 selects the right-hand box only; the base camera's mask is the exact complement, so each
  // box is drawn by one camera.
  overlay.cullingMask = 1 << 3;
  Camera& base = camera("Base", {0, 0, -5}, Color::blue());
  base.cullingMask = ~(1 << 3);
  // A box centre 1.5 units out of 2.6 lies about 18 pixels from column 32, which gives the sample
  // columns 14 and 50. The overlay was created first, so creation order alone would let the base
  // camera's blue clear wipe out the green box.
  Texture t = frame();
  // Left edge of the view at 4.5 units is about 2.6 units out; the boxes sit around +-1.5.
  EXPECT_TRUE(near(t.getPixel32(14, 32), kRed));
  EXPECT_TRUE(near(t.getPixel32(50, 32), kGreen));
  EXPECT_TRUE(near(t.getPixel32(32, 60), kBlue));
  EXPECT_EQ(renderer().drawCallCount(), 2);

  base.depth = 2;  // now drawn last, clearing over the overlay camera
  // The base camera's solid clear covers the green box, and its mask keeps it from drawing that
  // box again.
  EXPECT_TRUE(near(frame().getPixel32(50, 32), kBlue));
}

TEST_F(RenderSystemPixels, MaterialInstancesChangeOnlyTheirRenderer) {
  Material* shared = world.assets().load<Material>("Materials/Red");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->name(), "Red");
  camera("Cam", {0, 0, -5}, Color::blue());
  MeshRenderer& left = box("Left", {-1.5f, 0, 0}, *shared);
  MeshRenderer& right = box("Right", {1.5f, 0, 0}, *shared);
  // The first call to material() gives this renderer its own copy; later calls return the same
  // one, as the next checks show.
  Material& mine = right.material();
  EXPECT_EQ(mine.name(), "Red (Instance)");
  EXPECT_EQ(&right.material(), &mine);
  EXPECT_EQ(right.materials()[0], &mine);
  mine.setColor(Color::green());
  EXPECT_EQ(shared->color(), Color::red());
  EXPECT_EQ(left.sharedMaterial(), shared);
  Texture t = frame();
  EXPECT_TRUE(near(t.getPixel32(14, 32), kRed));
  EXPECT_TRUE(near(t.getPixel32(50, 32), kGreen));

  // A copy of the object keeps its own instance, under the same name.
  SceneObject& copy = *world.instantiate(right.sceneObject());
  MeshRenderer* copied = copy.getComponent<MeshRenderer>();
  // Copying must not leave two renderers on one instance, or recolouring the copy would recolour
  // the original.
  EXPECT_NE(copied->sharedMaterial(), &mine);
  // Asking the copy for its material must not add a second "(Instance)" to the name.
  EXPECT_EQ(copied->material().name(), "Red (Instance)");
  EXPECT_EQ(copied->material().color(), Color::green());
}

TEST_F(RenderSystemPixels, CameraRendersOnceIntoItsTargetAndFallsBackToTheScreen) {
  Material red(ShaderKind::UnlitColor);
  red.setColor(Color::red());
  box("Box", {0, 0, 0}, red);
  Camera& shot = camera("Shot", {0, 0, -2}, Color::blue());
  // render() works on a disabled camera. The world is never stepped here, so each picture comes
  // from an explicit call.
  shot.setEnabled(false);
  // Held by pointer so that the test can destroy the target while the camera still refers to it.
  auto target = std::make_unique<RenderTexture>(32, 16);
  shot.targetTexture = *target;
  window().beginFrame();
  shot.render();
  Texture t = readBack(renderer(), target.get(), 32, 16);
  EXPECT_TRUE(near(t.getPixel32(16, 8), kRed));
  EXPECT_TRUE(near(t.getPixel32(1, 8), kBlue));
  EXPECT_EQ(renderer().drawCallCount(), 1);
  EXPECT_EQ(renderer().renderTarget(), nullptr) << "what draws next goes to the screen";

  target.reset();
  // The camera's reference turns empty when the texture dies instead of dangling, which is what
  // sends the next render to the screen.
  EXPECT_FALSE(shot.targetTexture);
  // Wipes the screen first, so the red read below can only come from the second render.
  renderer().clear({true, true}, Color::black());
  shot.render();
  EXPECT_TRUE(near(readBack(renderer(), nullptr, 64, 64).getPixel32(32, 32), kRed));
}

TEST_F(RenderSystemPixels, CombinedMeshDrawsEachSubMeshWithItsMaterial) {
  Mesh quad = createQuad();
  std::vector<CombineInstance> parts = {{&quad, 0, Matrix4x4::translate({-0.5f, 0, 0})},
                                        {&quad, 0, Matrix4x4::translate({0.5f, 0, 0})}};
  auto combined = std::make_unique<Mesh>("Combined");
  // Passing false keeps one sub-mesh per part. Materials are matched to sub-meshes by index, so
  // the left quad takes green and the right one red.
  combineMeshes(*combined, parts, false);
  Material green(ShaderKind::UnlitColor), red(ShaderKind::UnlitColor);
  green.setColor(Color::green());
  red.setColor(Color::red());
  SceneObject& o = world.createObject("Trees");
  o.addComponent<MeshFilter>().setMesh(std::move(combined));
  o.addComponent<MeshRenderer>().setSharedMaterials({green, red});
  Camera& c = camera("Cam", {0, 0, -5}, Color::blue());
  c.orthographic = true;
  // Half-height 2 over 64 pixels is 16 pixels per unit: the quads cover columns 16 to 31 and 32 to
  // 47, and column 4 stays background.
  c.orthographicSize = 2;
  Texture t = frame();
  EXPECT_TRUE(near(t.getPixel32(20, 32), kGreen));
  EXPECT_TRUE(near(t.getPixel32(44, 32), kRed));
  EXPECT_TRUE(near(t.getPixel32(4, 32), kBlue));
  EXPECT_EQ(renderer().drawCallCount(), 2);
}

TEST_F(RenderSystemPixels, TexturedMaterialFileSamplesItsPng) {
  world.system<RenderSystem>().ambientLight = Color::white();
  SceneObject& o = world.createObject("Picture");
  o.addComponent<MeshFilter>().setSharedMesh(world.system<RenderSystem>().primitiveMesh(PrimitiveType::Quad));
  o.addComponent<MeshRenderer>().setSharedMaterial(world.assets().load<Material>("Materials/Checker"));
  // Two units fill the view of half-height 1, so each texel of the 2 by 2 image covers a 32-pixel
  // square and the samples fall at the texel centres. Under bilinear filtering a pixel centre is
  // still half a pixel off, about 4 of 255 per axis, hence the wider tolerance.
  o.transform().setLocalScale({2, 2, 1});
  Camera& c = camera("Cam", {0, 0, -5}, Color::black());
  c.orthographic = true;
  c.orthographicSize = 1;
  Texture t = frame();
  // The file's top row is green, white; its bottom row red, blue.
  EXPECT_TRUE(near(t.getPixel32(16, 16), kRed, 8));
  EXPECT_TRUE(near(t.getPixel32(48, 16), kBlue, 8));
  EXPECT_TRUE(near(t.getPixel32(16, 48), kGreen, 8));
  EXPECT_TRUE(near(t.getPixel32(48, 48), {255, 255, 255, 255}, 8));
}

TEST_F(RenderSystemPixels, LightShinesAlongItsObjectsForwardDirection) {
  Material lit(ShaderKind::LitColor);
  lit.setColor({0.5f, 0.5f, 0.5f, 1});
  world.system<RenderSystem>().ambientLight = Color::black();
  box("Box", {0, 0, 0}, lit);
  camera("Cam", {0, 0, -5}, Color::blue());
  Light& sun = world.createObject("Sun").addComponent<Light>();
  // 0.5 times intensity 2 reaches full white with no ambient, so the result comes from the light
  // alone.
  sun.intensity = 2;
  EXPECT_TRUE(near(frame().getPixel32(32, 32), {255, 255, 255, 255}));
  sun.transform().setRotation(Quaternion::euler(0, 180, 0));  // now shining at the camera
  EXPECT_TRUE(near(frame().getPixel32(32, 32), kBlack));
  sun.setEnabled(false);
  world.system<RenderSystem>().ambientLight = Color::white();
  // With the light off only ambient is left: 0.5 * 255 rounds to 128.
  EXPECT_TRUE(near(frame().getPixel32(32, 32), {128, 128, 128, 255}));
}

TEST_F(RenderSystemPixels, BrokenMeshIsLoggedOnceAndTheRestIsStillDrawn) {
  Material red(ShaderKind::UnlitColor), green(ShaderKind::UnlitColor);
  red.setColor(Color::red());
  green.setColor(Color::green());
  camera("Cam", {0, 0, -5}, Color::blue());
  box("Good", {1.5f, 0, 0}, green);
  MeshRenderer& bad = box("Bad", {-1.5f, 0, 0}, red);
  // One vertex no longer fits the cube's normals, uvs and indices. mesh() gives this filter its
  // own copy, so the good box keeps the intact cube.
  bad.sceneObject().getComponent<MeshFilter>()->mesh().setVertices({{0, 0, 0}});
  LogCapture log;
  // Two frames are drawn with the broken mesh, yet the log below must hold a single error.
  frame();
  Texture t = frame();
  EXPECT_TRUE(near(t.getPixel32(50, 32), kGreen));
  EXPECT_TRUE(near(t.getPixel32(14, 32), kBlue));
  ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(log.texts(LogLevel::Error)[0].find("MeshRenderer on 'Bad' cannot be drawn"), std::string::npos);
}

TEST_F(RenderSystemPixels, BadRenderingDataInFilesIsAnAssetError) {
  try {
    world.loadScene("Scenes/BadMesh");
    FAIL() << "no error";
  } catch (const AssetError& e) {
    // The message has to quote the bad value from the file, not just report that loading failed.
    EXPECT_NE(std::string(e.what()).find("Unknown primitive type 'Cub'"), std::string::npos) << e.what();
  }
  try {
    world.assets().load<Material>("Materials/BadTexture");
    FAIL() << "no error";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("texture \"Textures/Missing\" not found"), std::string::npos)
        << e.what();
  }
}

// Whole stages of renderers leave at once; the list keeps the order they were enabled in.
TEST(RenderSystemList, RenderersStayInEnableOrderThroughManyLeavingAndComingBack) {
  World world;
  std::vector<MeshRenderer*> all;
  for (int i = 0; i < 100; ++i)
    all.push_back(&world.createObject("R" + std::to_string(i)).addComponent<MeshRenderer>());
  // Half the list leaves, then one more is destroyed outright. The pointer all[1] dangles from
  // there on, which is why the expected list starts at 3.
  for (int i = 0; i < 100; i += 2) all[i]->setEnabled(false);
  world.destroyImmediate(all[1]->sceneObject());
  all[10]->setEnabled(true);  // joins last; more than half the list are gaps by now
  // Deactivating the object takes its renderer out just as disabling does, so coming back puts it
  // at the end, behind all[10].
  all[99]->sceneObject().setActive(false);
  all[99]->sceneObject().setActive(true);

  std::vector<MeshRenderer*> expected;
  // The 48 odd entries from 3 to 97 never left and keep their creation order; the two that
  // returned follow in the order of their return.
  for (int i = 3; i < 99; i += 2) expected.push_back(all[i]);
  expected.push_back(all[10]);
  expected.push_back(all[99]);
  EXPECT_EQ(world.system<RenderSystem>().meshRenderers(), expected);
}

}  // namespace
}  // namespace pelmora::engine::test
