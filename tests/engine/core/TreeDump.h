// A structural dump of an object's tree: everything a copy must reproduce of its original, one
// line per object, depth first. The top object's name is left out (a copy is named "(Clone)").
#pragma once

#include <cstdio>
#include <string>

#include "TestComponents.h"

namespace enginetest {

inline std::string dumpTree(const engine::SceneObject& o, int depth = 0) {
  char placement[160];
  const engine::Transform& t = o.transform();
  const engine::Vector3 p = t.localPosition(), s = t.localScale();
  const engine::Quaternion q = t.localRotation();
  std::snprintf(placement, sizeof placement, "(%g,%g,%g) (%g,%g,%g,%g) (%g,%g,%g)%s", p.x, p.y, p.z, q.x, q.y,
                q.z, q.w, s.x, s.y, s.z, t.enabled() ? "" : " off");
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += depth == 0 ? std::string("*") : o.name();
  line += " tag=" + o.tag() + " layer=" + std::to_string(o.layer()) + (o.activeSelf() ? "" : " inactive") +
          " " + placement;
  for (std::size_t i = 1; i < o.components().size(); ++i) {
    const engine::Component& c = *o.components()[i];
    line += " " + std::string(c.typeName()) + (c.enabled() ? "" : "-off");
    if (auto* r = dynamic_cast<const Recorder*>(&c)) line += ":" + r->label;
  }
  line += "\n";
  for (const engine::Transform* child : t.children()) line += dumpTree(child->sceneObject(), depth + 1);
  return line;
}

}  // namespace enginetest
