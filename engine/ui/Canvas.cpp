/*
 * Places root canvases over the screen or in front of a camera, and answers which canvas leads a
 * nested one for sorting, events and scale. Those answers come from walking up the parents, where
 * disabled canvases do not count. The scaler turns the covered pixel size into a scale factor, and
 * updateGeometry then divides the pixels by it to get the canvas's size in units, so the scale has
 * to be set before the geometry. Pointer presses are kept per canvas, by pointer id, until
 * released or the canvas is disabled. The end of the code registers the fields that can be loaded.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "engine/base/Log.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace pelmora {

namespace engine {

// Written as a negation so that NaN is refused too. updateGeometry divides by this value, so it
// must stay above 0. The rectangle is not laid out again here.
void Canvas::setScaleFactor(float s) {
  if (!(s > 0)) return;
  scaleFactor_ = s;
}

RectTransform& Canvas::rectTransform() const { return RectTransform::require(sceneObject()); }

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->sceneObject().getComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
  return true;
}

// Does not stop at the first canvas found: each enabled one further up replaces it, so the
// outermost wins.
Canvas& Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->sceneObject().getComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
  return *root;
}

// The nearest enabled canvas above answers for itself in turn. With A over B over C and no
// overrides, C asks B and B asks A; if B overrides, C sorts with B.
Canvas& Canvas::sortingCanvas() {
  if (overrideSorting) return *this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->sceneObject().getComponent<Canvas>(); c && c->isActiveAndEnabled())
      return c->sortingCanvas();
  return *this;
}

int Canvas::sortingLayerValue() const {
  try {
    int v = SortingLayer::GetLayerValueFromName(sortingLayerName);
    return v < 0 ? 0 : v;
  } catch (const std::exception& e) {
    // Shared by all canvases, so the warning appears once per run; exchange lets just one caller
    // see false.
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
      log::warning(std::string("Canvas sorting layers are unavailable: ") + e.what());
    return 0;
  }
}

// The root's mode and camera decide, whatever a nested canvas has set itself. The walk repeats
// rootCanvas(), which is not const and so cannot be called here.
std::optional<CameraView> Canvas::eventCamera() const {
  const Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->sceneObject().getComponent<Canvas>(); c && c->isActiveAndEnabled()) root = c;
  if (root->renderMode == RenderMode::ScreenSpaceOverlay) return std::nullopt;
  return cameraViewOf(root->worldCamera.get());
}

namespace {
// The pixels a root canvas covers: its camera's rectangle or the whole screen, less what a notch
// or a home indicator covers (the screen's safe area).
Rect coveredPixels(World& world, const std::optional<CameraView>& cam) {
  const Vector2 screen = uiScreenSize(world);
  const Rect safe = Screen::safeArea(screen.x, screen.y);
  if (!cam) return safe;
  const Rect& r = cam->pixelRect;
  // Overlap of the two rectangles: a camera over x 0 to 1000 and a safe area over 50 to 950 leave
  // 900 pixels. If they do not meet, the size is clamped to 0 instead of going negative.
  const float x0 = std::max(r.x, safe.x), x1 = std::min(r.x + r.width, safe.x + safe.width);
  const float y0 = std::max(r.y, safe.y), y1 = std::min(r.y + r.height, safe.y + safe.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

Vector2 Canvas::pixelSize() const {
  auto cam = eventCamera();
  // Only camera canvases are measured by their camera; the other modes, WorldSpace included, get
  // the screen's safe area. The scale factor plays no part, so CanvasScaler can use this size
  // without feeding back on itself.
  return coveredPixels(world(), renderMode == RenderMode::ScreenSpaceCamera ? cam : std::nullopt).size();
}

void Canvas::updateGeometry() {
  // Nested canvases and world-space ones keep the placement they were given; for the rest, the
  // rectangle and transform are overwritten on each call.
  if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  RectTransform& rt = rectTransform();
  auto cam = eventCamera();
  const Rect area = coveredPixels(world(), cam);
  const Vector2 pixels = area.size();
  // With both anchors on one point, sizeDelta is the size itself: 1920 x 1080 pixels at factor 2
  // make 960 x 540 units. The middle pivot lets the position below be the area's centre.
  rt.setAnchors(Vector2::zero(), Vector2::zero());
  rt.setPivot({0.5f, 0.5f});
  rt.setSizeDelta(pixels / scaleFactor_);
  Transform& t = transform();
  if (!cam) {
    // Overlay: one canvas unit per scale-factor pixels, the screen's lower-left at the origin.
    t.setPosition({area.center().x, area.center().y, 0});
    t.setRotation(Quaternion::identity());
    t.setLocalScale({scaleFactor_, scaleFactor_, scaleFactor_});
    return;
  }
  float distance = planeDistance;
  // The height visible at the plane. In perspective it grows with distance: 100 units away at 60
  // degrees it is 2 * 100 * tan(30) = about 115.5. An orthographic view has the same height
  // everywhere.
  float worldHeight = cam->orthographic ? cam->orthographicSize * 2
                                        : 2 * distance * std::tan(cam->fieldOfView * 0.5f * kDeg2Rad);
  const float cameraPixels = cam->pixelRect.height;
  // World units per pixel times pixels per canvas unit. The camera's full pixel height is used,
  // not the safe part, because worldHeight spans the whole view. 115.5 over 1080 pixels at factor
  // 1 gives about 0.107.
  float s = cameraPixels > 0 ? worldHeight / cameraPixels * scaleFactor_ : 1;
  // The centre of the covered area, which differs from the camera's own centre when a notch takes
  // pixels on one side only.
  Vector3 centre = cam->screenToWorldPoint({area.center().x, area.center().y, distance});
  t.setPosition(centre);
  t.setRotation(cam->rotation);
  t.setLocalScale({s, s, s});
}

// Creates the entry on first use. The states live in a vector, so adding or releasing another
// pointer can invalidate a reference returned earlier; don't keep one across such calls.
Canvas::PointerState& Canvas::pointerState(int pointerId) {
  for (auto& [id, st] : pointers_)
    if (id == pointerId) return st;
  pointers_.emplace_back(pointerId, PointerState{});
  return pointers_.back().second;
}

void Canvas::releasePointerState(int pointerId) {
  std::erase_if(pointers_, [&](const auto& p) { return p.first == pointerId; });
}

// Unlike pointerState, this adds no entry for an unknown id.
bool Canvas::holdsPress(int pointerId) const {
  for (auto& [id, st] : pointers_)
    if (id == pointerId) return st.pressed;
  return false;
}

void Canvas::onEnable() {
  UISystem::of(world()).addCanvas(*this);
  RectTransform::require(sceneObject());
  // The scale goes in before updateGeometry, which sizes the rectangle with it. The RectTransform
  // is required first because that call needs one.
  if (CanvasScaler* s = sceneObject().getComponent<CanvasScaler>(); s && s->isActiveAndEnabled())
    s->applyScale();
  updateGeometry();
}

void Canvas::onDisable() {
  pointers_.clear();
  // Uses findSystem and tolerates null, so disabling a canvas does not depend on the UI system
  // being there.
  if (auto* ui = world().findSystem<UISystem>()) ui->removeCanvas(*this);
}

std::optional<CameraView> cameraViewOf(const Camera* camera) {
  if (!camera || !Object::isAlive(camera->handle())) return std::nullopt;
  Rect px = camera->pixelRect();
  // A camera with no pixels counts as none, which makes a canvas using it fall back to overlay
  // placement.
  if (px.width <= 0 || px.height <= 0) return std::nullopt;
  CameraView v;
  v.position = camera->transform().position();
  v.rotation = camera->transform().rotation();
  v.view = camera->worldToCameraMatrix();
  v.projection = camera->projectionMatrix();
  v.pixelRect = px;
  v.orthographic = camera->orthographic;
  v.fieldOfView = camera->fieldOfView;
  v.orthographicSize = camera->orthographicSize;
  v.nearClipPlane = camera->nearClipPlane;
  v.farClipPlane = camera->farClipPlane;
  return v;
}

float CanvasScaler::scaleFor(Vector2 size) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor;
    case ScaleMode::ConstantPhysicalSize:
      // A ratio of densities: 192 over 96 doubles the size. A sprite density at or below zero is
      // replaced by 96 to keep the division valid.
      return fallbackScreenDPI / (defaultSpriteDPI > 0 ? defaultSpriteDPI : 96);
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  // The ratios and logarithms below need positive sizes; anything else leaves the canvas unscaled.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || size.x <= 0 || size.y <= 0) return 1;
  // For 1600 x 600 against a reference of 800 x 600, kx = 2 and ky = 1. Expand takes 1, so the
  // canvas is 1600 x 600 units and the whole reference fits; Shrink takes 2, leaving 800 x 300. A
  // match of 0.5 gives 2^0.5, about 1.41.
  float kx = size.x / referenceResolution.x, ky = size.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(kx, ky);
    case ScreenMatchMode::Shrink:
      return std::max(kx, ky);
    case ScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  // Blend in log space so that halving one side and doubling the other cancels out.
  float logW = std::log2(kx), logH = std::log2(ky);
  return std::pow(2.0f, lerp(logW, logH, matchWidthOrHeight));
}

void CanvasScaler::applyScale() {
  Canvas* canvas = sceneObject().getComponent<Canvas>();
  // Nested canvases are skipped: their size in pixels already follows from the root's scale.
  if (!canvas || !canvas->isRootCanvas()) return;
  canvas->setScaleFactor(scaleFor(canvas->pixelSize()));
  canvas->referencePixelsPerUnit = referencePixelsPerUnit;
}

PELMORA_COMPONENT(Canvas, "Canvas") {
  t.enumField("renderMode", &Canvas::renderMode,
              {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
               {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
               {"WorldSpace", RenderMode::WorldSpace}});
  t.field("worldCamera", &Canvas::worldCamera);
  t.field("planeDistance", &Canvas::planeDistance);
  t.field("overrideSorting", &Canvas::overrideSorting);
  t.field("sortingLayerName", &Canvas::sortingLayerName);
  t.field("sortingOrder", &Canvas::sortingOrder);
  t.field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
  // Read through a function because scaleFactor_ is private. The setter would ignore a bad value
  // without a word, so it is reported here first.
  t.field("scaleFactor", [](Canvas& c, const nlohmann::json& j, LoadContext& ctx) {
    float s = 1;
    reflect::Codec<float>::read(j, s, ctx);
    if (!(s > 0)) ctx.fail("the scale factor must be above 0");
    c.setScaleFactor(s);
  });
}

PELMORA_COMPONENT(CanvasScaler, "CanvasScaler") {
  t.enumField("uiScaleMode", &CanvasScaler::uiScaleMode,
              {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
               {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
               {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}});
  t.field("scaleFactor", &CanvasScaler::scaleFactor);
  t.field("referenceResolution", &CanvasScaler::referenceResolution);
  t.enumField("screenMatchMode", &CanvasScaler::screenMatchMode,
              {{"MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
               {"Expand", CanvasScaler::ScreenMatchMode::Expand},
               {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}});
  t.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  t.field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
}

}  // namespace engine

}  // namespace pelmora
