// 2D colliders, kept as data for UI and flat scenes: they can be switched on and off but take no
// part in contact detection.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace pelmora {

namespace engine {

class Collider2D : public Component {
 public:
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool value) { isTrigger_ = value; }

 private:
  bool isTrigger_ = false;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vector2 offset() const { return offset_; }
  void setOffset(Vector2 v) { offset_ = v; }
  Vector2 size() const { return size_; }
  void setSize(Vector2 v) { size_ = v; }

 private:
  Vector2 offset_;
  Vector2 size_{1, 1};
};

}  // namespace engine

}  // namespace pelmora
