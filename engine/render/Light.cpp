// Light registration with the world's render system and for scene files.
#include "engine/render/Light.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace pelmora {

namespace engine {

void Light::onEnable() { world().system<RenderSystem>().add(*this); }
void Light::onDisable() { world().system<RenderSystem>().remove(*this); }

PELMORA_COMPONENT(Light, "Light") {
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
}

}  // namespace engine

}  // namespace pelmora
