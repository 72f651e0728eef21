// Base of everything a canvas draws: a colour, whether pointer raycasts can hit it, and the
// quads it contributes in its rectangle's local space. The canvas renderer's tint (what button
// colour transitions set) multiplies the colour without replacing it. Image is the plain one:
// a sprite (or white) stretched over the rectangle.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"

namespace pelmora {

namespace engine {

class Canvas;
class RectTransform;

struct UIVertex {
  Vector3 position;  // local to the graphic's rectangle
  Vector2 uv;
  Color color;
};

/// Quads in local space; four vertices each: lower-left, upper-left, upper-right, lower-right.
struct UIMeshBuilder {
  std::vector<UIVertex> vertices;
  void clear() { vertices.clear(); }
  void addQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color);
};

/// Everything a mesh is made from, as bytes: equal keys mean an equal mesh, so a kept mesh is
/// reused while its key stays the same. The storage is reused from frame to frame.
struct UIMeshKey {
  std::vector<unsigned char> bytes;
  void clear() { bytes.clear(); }
  template <class T>
  requires std::is_trivially_copyable_v<T>
  void add(const T& value) { append(&value, sizeof(T)); }
  void add(std::string_view s) {
    add(s.size());
    append(s.data(), s.size());
  }
  void append(const void* data, std::size_t n) {
    if (n == 0) return;
    const std::size_t at = bytes.size();
    bytes.resize(at + n);
    std::memcpy(bytes.data() + at, data, n);
  }
  bool operator==(const UIMeshKey& other) const { return bytes == other.bytes; }
};

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  RectTransform& rectTransform() const;
  /// The nearest enabled canvas at or above this object; nullptr outside any canvas.
  Canvas* canvas() const;

  /// The canvas renderer's tint, multiplied into the colour when drawn.
  Color tint() const { return tint_; }
  /// Colour transitions go through here; with `duration` 0 the change is immediate, otherwise
  /// it runs over that many seconds of (unscaled, if asked) frame time.
  void crossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  /// Advances a running tint fade; the UI system calls this once per frame.
  void advanceFade(float dt, float unscaledDt);

  /// The texture quads sample; nullptr draws flat colour.
  virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }
  /// Appends this graphic's quads; `pixelScale` is canvas units to screen pixels (text uses it).
  virtual void populateMesh(UIMeshBuilder& out, float pixelScale) const;
  /// Whether a point inside the rectangle (local space) counts as a hit.
  virtual bool raycast(Vector2 localPoint) const {
    (void)localPoint;
    return true;
  }

  /// This graphic's quads for its current state. They are kept between frames and made again
  /// (populateMesh) only when something they are made from changed since the last call.
  const std::vector<UIVertex>& meshVertices(float pixelScale);
  /// Changes whenever meshVertices() made the quads again.
  std::uint64_t meshRevision() const { return meshRevision_; }
  /// Makes the next meshVertices() call build the quads again, whatever the key says.
  void setVerticesDirty() { meshKey_.clear(); }

  void onEnable() override;
  void onDisable() override;

 protected:
  /// Writes everything populateMesh reads into `key`. A subclass that draws from more state
  /// than the rectangle and the colour adds it after calling the base.
  virtual void writeMeshKey(UIMeshKey& key, float pixelScale) const;

 private:
  UIMeshBuilder mesh_;
  UIMeshKey meshKey_, nextKey_;
  std::uint64_t meshRevision_ = 0;
  Color tint_ = Color::white();
  Color fadeFrom_, fadeTo_;
  float fadeTime_ = 0, fadeDuration_ = 0;
  bool fadeUnscaled_ = false;
};

class Image : public Graphic {
 public:
  Ref<Sprite> sprite;
  /// Keeps the sprite's aspect inside the rectangle (letterboxed) instead of stretching it.
  bool preserveAspect = false;

  std::shared_ptr<Texture> mainTexture() const override;
  void populateMesh(UIMeshBuilder& out, float pixelScale) const override;
  /// Sizes the rectangle to the sprite's pixels (at the canvas's reference density).
  void setNativeSize();

 protected:
  void writeMeshKey(UIMeshKey& key, float pixelScale) const override;
};

}  // namespace engine

}  // namespace pelmora
