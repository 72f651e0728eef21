// A directional light: lights every lit draw from its object's forward direction (the way the
// light travels). The first enabled one is used; the ambient term is the RenderSystem's.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace pelmora {

namespace engine {

class Light final : public Component {
 public:
  Color color = Color::white();
  float intensity = 1;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine

}  // namespace pelmora
