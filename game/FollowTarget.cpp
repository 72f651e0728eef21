// Follow component.
#include "game/FollowTarget.h"

#include "engine/core/Reflection.h"

namespace pelmora {

// Replaces only the followed axes and writes the position back in one call; with no target the
// object stays where it is.
void FollowTarget::Follow() {
  engine::Transform* t = target.get();
  if (t == nullptr) return;
  const engine::Vector3 goal = t->position() + offset;
  // With only followX on, an own position of (1, 2, 3) and a goal of (9, 8, 7) give (9, 2, 3).
  engine::Vector3 p = transform().position();
  if (followX) p.x = goal.x;
  if (followY) p.y = goal.y;
  if (followZ) p.z = goal.z;
  transform().setPosition(p);
}

PELMORA_COMPONENT(FollowTarget, "FollowTarget") {
  t.field("target", &FollowTarget::target);
  t.field("offset", &FollowTarget::offset);
  t.field("followX", &FollowTarget::followX);
  t.field("followY", &FollowTarget::followY);
  t.field("followZ", &FollowTarget::followZ);
  t.method("Follow", &FollowTarget::Follow);
}

}  // namespace pelmora
