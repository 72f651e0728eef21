// Camera geometry without a GPU: projections, point conversions, rectangles, the main camera.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

void expectNear(Vector3 got, Vector3 want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

class CameraGeometry : public ::testing::Test {
 protected:
  // A 200 by 100 screen gives every full-size camera here an aspect of 2, which the expected
  // numbers below rely on.
  void SetUp() override { world.system<RenderSystem>().setScreenSize(200, 100); }
  Camera& makeCamera(const char* name = "Cam") { return world.createObject(name).addComponent<Camera>(); }
  World world;
};

TEST_F(CameraGeometry, PerspectiveMapsTheFrustumOntoTheViewport) {
  Camera& cam = makeCamera();
  EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
  // The 30 degrees are half of the default vertical field of view, so top is about 5.77.
  float top = std::tan(30 * kDeg2Rad) * 10;  // half height of the view 10 units ahead
  expectNear(cam.worldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10});
  expectNear(cam.worldToViewportPoint({0, top, 10}), {0.5f, 1, 10});
  // With an aspect of 2 the half width is twice the half height, so x = -2 * top falls on the left
  // edge.
  expectNear(cam.worldToViewportPoint({-2 * top, 0, 10}), {0, 0.5f, 10});
  // Screen y grows upwards from the bottom, so -top gives 0. The z stays the distance ahead in
  // world units.
  expectNear(cam.worldToScreenPoint({2 * top, -top, 10}), {200, 0, 10});
}

TEST_F(CameraGeometry, OrthographicSizeIsHalfTheViewHeight) {
  Camera& cam = makeCamera();
  cam.orthographic = true;
  cam.orthographicSize = 5;
  expectNear(cam.worldToViewportPoint({0, 5, 3}), {0.5f, 1, 3});
  expectNear(cam.worldToViewportPoint({10, -5, 50}), {1, 0, 50});
  // Pixel 50 of 200 is a quarter of the way across a view 20 units wide: (0.25 - 0.5) * 20 = -5.
  // The ray starts 0.3 ahead of the camera, not at it.
  Ray r = cam.screenPointToRay({50, 50, 0});
  expectNear(r.direction, {0, 0, 1});
  expectNear(r.origin, {-5, 0, 0.3f});
}

TEST_F(CameraGeometry, ConversionsRoundTripForAMovedAndTurnedCamera) {
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    Camera& cam = makeCamera();
    cam.orthographic = ortho;
    cam.transform().setPosition({3, 4, -5});
    cam.transform().setRotation(Quaternion::euler(20, -35, 0));
    cam.setRect({0.5f, 0, 0.5f, 1});
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{3, 5, 2}, Vector3{-1, 2, 8}}) {
      Vector3 screen = cam.worldToScreenPoint(p);
      // The z of the screen point carries the depth, without which the way back to a single world
      // point would be undefined.
      expectNear(cam.screenToWorldPoint(screen), p);
      Ray ray = cam.screenPointToRay(screen);
      // The point lies on the ray through its own screen position.
      Vector3 toPoint = p - ray.origin;
      // Parallel vectors have a zero cross product. Normalizing first keeps the tolerance
      // independent of how far away the point is.
      expectNear(Vector3::cross(toPoint.normalized(), ray.direction), {0, 0, 0});
    }
    // The rectangle's left edge is the middle of the screen.
    Vector3 leftEdge = cam.viewportToWorldPoint({0, 0.5f, 10});
    EXPECT_NEAR(cam.worldToScreenPoint(leftEdge).x, 100, 1e-2f);
  }
}

TEST_F(CameraGeometry, RectIsKeptInsideTheTargetAndSizesFollowTheTarget) {
  Camera& cam = makeCamera();
  cam.setRect({-0.5f, 0.25f, 1, 2});
  // The edges are clamped, the rectangle is not shifted: x from -0.5 to 0.5 becomes 0 to 0.5, and
  // y from 0.25 to 2.25 becomes 0.25 to 1, leaving a height of 0.75.
  EXPECT_EQ(cam.rect(), (Rect{0, 0.25f, 0.5f, 0.75f}));
  EXPECT_EQ(cam.pixelRect(), (Rect{0, 25, 100, 75}));
  RenderTexture target(64, 32);
  cam.targetTexture = target;
  // The same rectangle is now measured on the 64 by 32 target: 0.5 * 64 = 32 and 0.75 * 32 = 24.
  EXPECT_EQ(cam.pixelWidth(), 32);
  EXPECT_EQ(cam.pixelHeight(), 24);
}

TEST_F(CameraGeometry, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  Camera& plain = makeCamera("Plain");
  Camera& first = makeCamera("First");
  first.sceneObject().setTag("MainCamera");
  Camera& second = makeCamera("Second");
  second.sceneObject().setTag("MainCamera");
  EXPECT_EQ(Camera::main(world), &first);
  EXPECT_EQ(Camera::main(), &first);
  first.setEnabled(false);
  EXPECT_EQ(Camera::main(world), &second);
  second.sceneObject().setActive(false);
  // One tagged camera is disabled and the other's object is inactive. The untagged camera is still
  // enabled but is no fallback.
  EXPECT_EQ(Camera::main(world), nullptr);
  (void)plain;
}

TEST_F(CameraGeometry, WithoutARendererPreCullHooksStillRunInDepthOrder) {
  struct Hook : Component {
    std::vector<std::string>* log = nullptr;
    void onPreCull(Camera& c) override { log->push_back(c.sceneObject().name()); }
  };
  std::vector<std::string> order;
  // B and C share depth 1, so they must keep their creation order, while A was made second and
  // still runs first.
  for (auto [name, depth] : {std::pair{"B", 1.0f}, {"A", -1.0f}, {"C", 1.0f}}) {
    Camera& c = makeCamera(name);
    c.depth = depth;
    c.sceneObject().addComponent<Hook>().log = &order;
  }
  world.step(0.02);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
}  // namespace pelmora::engine
