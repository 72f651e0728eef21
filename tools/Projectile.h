// Demo projectile: on its first collision it leaves an explosion copy in its place (destroyed
// `destroy` seconds later), lets its children go (a trail stays where it is) and destroys itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace pelmora {

/// A demo projectile: on its first collision it leaves an explosion in its place and destroys itself.
class Projectile final : public engine::Component {
 public:
  /// The effect template shown where the projectile hits; required.
  engine::Ref<engine::SceneObject> Explosion;
  /// Lifetime of the explosion copy, in seconds.
  float destroy = 2;

  /// Throws MissingReferenceError when Explosion is missing; the projectile is left as it is.
  void onCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace pelmora
