/*
 * Keeps a quad mesh per canvas graphic, rebuilds it when its inputs change, and runs tint fades
 * beside it. meshVertices() collects the inputs through the virtual writeMeshKey() and calls the
 * virtual populateMesh() if they differ from the last build. An override of populateMesh() that
 * reads more state must therefore add that state to the key, as Image does with its sprite. The
 * tint stays out of both, so a fade leaves the mesh alone. Enabling and disabling add the graphic
 * to the world's UISystem and remove it.
 */
#include "engine/ui/Graphic.h"

#include <atomic>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace pelmora {

namespace engine {

void UIMeshBuilder::addQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color) {
  vertices.push_back({{min.x, min.y, 0}, {uvMin.x, uvMin.y}, color});
  vertices.push_back({{min.x, max.y, 0}, {uvMin.x, uvMax.y}, color});
  vertices.push_back({{max.x, max.y, 0}, {uvMax.x, uvMax.y}, color});
  vertices.push_back({{max.x, min.y, 0}, {uvMax.x, uvMin.y}, color});
}

RectTransform& Graphic::rectTransform() const { return RectTransform::require(sceneObject()); }

Canvas* Graphic::canvas() const {
  for (Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = t->sceneObject().getComponent<Canvas>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

// A new call replaces a running fade and starts from the tint reached so far, so the colour
// doesn't jump. Without useAlpha the target takes the current alpha, which then stays constant.
void Graphic::crossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  if (!useAlpha) target.a = tint_.a;
  if (duration <= 0) {
    tint_ = target;
    fadeDuration_ = 0;
    return;
  }
  fadeFrom_ = tint_;
  fadeTo_ = target;
  fadeTime_ = 0;
  fadeDuration_ = duration;
  fadeUnscaled_ = ignoreTimeScale;
}

void Graphic::advanceFade(float dt, float unscaledDt) {
  if (fadeDuration_ <= 0) return;
  fadeTime_ += fadeUnscaled_ ? unscaledDt : dt;
  float k = clamp01(fadeTime_ / fadeDuration_);
  tint_ = Color::lerp(fadeFrom_, fadeTo_, k);
  // A zero duration marks that no fade is running.
  if (k >= 1) fadeDuration_ = 0;
}

void Graphic::populateMesh(UIMeshBuilder& out, float) const {
  Rect r = rectTransform().rect();
  out.addQuad(r.min(), r.max(), {0, 0}, {1, 1}, color);
}

void Graphic::writeMeshKey(UIMeshKey& key, float) const {
  key.add(rectTransform().rect());
  key.add(color);
}

const std::vector<UIVertex>& Graphic::meshVertices(float pixelScale) {
  nextKey_.clear();
  nextKey_.add(pixelScale);
  writeMeshKey(nextKey_, pixelScale);
  // setVerticesDirty() empties meshKey_, which can't match nextKey_ because that holds at least
  // pixelScale.
  if (meshRevision_ == 0 || !(nextKey_ == meshKey_)) {
    mesh_.clear();
    populateMesh(mesh_, pixelScale);
    std::swap(meshKey_, nextKey_);
    // The counter is shared by all graphics, so two meshes don't get the same revision, and 0 is
    // left to mean never built.
    static std::atomic<std::uint64_t> revisions{0};
    meshRevision_ = revisions.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  return mesh_.vertices;
}

void Graphic::onEnable() {
  RectTransform::require(sceneObject());
  UISystem::of(world()).addGraphic(*this);
}

void Graphic::onDisable() {
  if (auto* ui = world().findSystem<UISystem>()) ui->removeGraphic(*this);
}

std::shared_ptr<Texture> Image::mainTexture() const {
  const Sprite* s = sprite.get();
  return s ? s->texture() : nullptr;
}

void Image::populateMesh(UIMeshBuilder& out, float) const {
  Rect r = rectTransform().rect();
  const Sprite* s = sprite.get();
  if (!s) {
    out.addQuad(r.min(), r.max(), {0, 0}, {1, 1}, color);
    return;
  }
  Vector2 min = r.min(), max = r.max();
  // Shrinks one side about the centre: a 200x100 sprite in a 100x100 rectangle has aspect 2
  // against 1, so h is 50. The height tests prevent division by zero.
  if (preserveAspect && s->rect().height > 0 && r.height > 0) {
    float spriteAspect = s->rect().width / s->rect().height;
    float rectAspect = r.width / r.height;
    Vector2 c = r.center();
    if (spriteAspect > rectAspect) {
      float h = r.width / spriteAspect;
      min.y = c.y - h * 0.5f;
      max.y = c.y + h * 0.5f;
    } else {
      float w = r.height * spriteAspect;
      min.x = c.x - w * 0.5f;
      max.x = c.x + w * 0.5f;
    }
  }
  out.addQuad(min, max, s->uvMin(), s->uvMax(), color);
}

void Image::writeMeshKey(UIMeshKey& key, float pixelScale) const {
  Graphic::writeMeshKey(key, pixelScale);
  const Sprite* s = sprite.get();
  key.add(s);
  key.add(preserveAspect);
  if (s) {
    key.add(s->rect());
    key.add(s->uvMin());
    key.add(s->uvMax());
  }
}

void Image::setNativeSize() {
  const Sprite* s = sprite.get();
  if (!s) return;
  float refPpu = 100;
  if (Canvas* c = canvas()) refPpu = c->referencePixelsPerUnit;
  // A 64-pixel-wide sprite at 200 pixels per unit, with a reference of 100, gives k = 2 and a
  // width of 32.
  float k = s->pixelsPerUnit() / refPpu;
  RectTransform& rt = rectTransform();
  rt.setAnchorMax(rt.anchorMin());
  rt.setSizeDelta(s->rect().size() / k);
}

PELMORA_COMPONENT(Graphic, "Graphic") {
  t.field("color", &Graphic::color);
  t.field("raycastTarget", &Graphic::raycastTarget);
}

PELMORA_COMPONENT(Image, "Image") {
  t.base<Graphic>();
  t.field("sprite", &Image::sprite);
  t.field("preserveAspect", &Image::preserveAspect);
}

}  // namespace engine

}  // namespace pelmora
