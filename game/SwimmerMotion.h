// The swimmer's per-frame motion as a pure function: forward speed, diving while held, rising
// when released, falling in from above the water, and floating up once stopped. Player applies
// it every frame; the level solver and the autoplay bot run the very same steps, so whatever
// they predict is what the game does.
#pragma once

#include <optional>

#include "engine/math/Vector3.h"

namespace pelmora {

struct SwimmerMotion {
  float moveSpeed = 5;
  float downSpeed = 4;
  float maxDownPos = -2;
  float startMoveSpeed = 20;

  struct Step {
    engine::Vector3 position;
    /// Set when this frame decides the wave effect's activity (falling in, not held).
    std::optional<bool> waveActive;
  };

  /// One frame of a live swimmer at `p` facing `forward`, `held` = dive input, `dt` seconds.
  Step live(engine::Vector3 p, engine::Vector3 forward, bool held, float dt) const {
    const float speed = p.y > 0 ? startMoveSpeed : moveSpeed;
    const engine::Vector3 q = p + forward * speed * dt;
    Step s;
    float y;
    if (held) {
      y = q.y - downSpeed * dt;
      if (y < maxDownPos) y = maxDownPos;
    } else if (q.y > 0) {
      y = q.y - downSpeed * dt;
      s.waveActive = y <= 0;
    } else {
      y = q.y + downSpeed * dt;
      if (y > 0) y = 0;
    }
    s.position = {q.x, y, q.z};
    return s;
  }

  /// One frame of a stopped swimmer: below the surface it floats up, never past it.
  engine::Vector3 stopped(engine::Vector3 p, float dt) const {
    if (p.y < 0) {
      float y = p.y + downSpeed * dt;
      return {p.x, y < 0 ? y : 0.0f, p.z};
    }
    return p;
  }
};

}  // namespace pelmora
