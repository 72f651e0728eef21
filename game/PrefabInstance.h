// Places a copy of an object template under its own object when created, so a scene file can
// use a template (the wave effect, the win effects) where it needs one: the holder object is
// what the scene's references name and what is shown or hidden.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace pelmora {

class PrefabInstance : public engine::Component {
 public:
  PrefabInstance() = default;
  /// A copied holder already holds a copy of the instance, so it places none of its own.
  PrefabInstance(const PrefabInstance& other)
      : Component(other), prefab(other.prefab), placed_(other.placed_) {}

  engine::Ref<engine::SceneObject> prefab;

  /// The copy made from `prefab`; empty before creation or without a template.
  engine::Ref<engine::SceneObject> instance() const { return copy_; }

  void onCreate() override;

 private:
  engine::Ref<engine::SceneObject> copy_;
  bool placed_ = false;
};

}  // namespace pelmora
