// A picture for UI images: a rectangle of a texture (in pixels, origin at the bottom-left), a
// pivot and a pixel density. Sprites are assets: "Sprites/Coin" loads Sprites/Coin.png whole, or
// Sprites/Coin.sprite.json ({"texture": "Textures/Sheet", "rect": [x, y, w, h], "pivot": [0.5,
// 0.5], "pixelsPerUnit": 100}) for a part of a sheet.
#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/render/Texture.h"

namespace pelmora {

namespace engine {

class Sprite final : public Object {
 public:
  /// A sprite over `rect` of `texture`; the whole texture when `rect` is empty. Throws
  /// ArgumentError for a missing texture or a rectangle outside it.
  static std::unique_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect = {},
                                        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  /// Texture coordinates of the rectangle's lower-left and upper-right corners.
  Vector2 uvMin() const;
  Vector2 uvMax() const;

 private:
  Sprite() = default;
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100;
};

}  // namespace engine

}  // namespace pelmora
