/*
 * Runs a full look-at towards the target, then zeroes the x Euler angle so the transform turns
 * without pitching up or down.
 */
#include "geometry/OxUtil.h"

#include "engine/math/Quaternion.h"

namespace pelmora {

void OxUtil::LookAtY(engine::Transform& tr, const engine::Transform& target) {
  LookAtY(tr, target.position());
}

void OxUtil::LookAtY(engine::Transform& tr, engine::Vector3 pos) {
  tr.lookAt(pos, engine::Vector3::up());
  engine::Vector3 e = tr.eulerAngles();
  e.x = 0;
  tr.setEulerAngles(e);
}

}  // namespace pelmora
