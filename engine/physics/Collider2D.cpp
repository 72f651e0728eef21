// Registration of the 2D colliders.
#include "engine/physics/Collider2D.h"

#include "engine/core/Reflection.h"
#include "engine/physics/SetterField.h"

namespace pelmora {

namespace engine {

// Binds the field names of the flat colliders to their setters, so that loaded values go through
// the same calls as values set in code.
PELMORA_COMPONENT(Collider2D, "Collider2D") { t.field("isTrigger", viaSetter(&Collider2D::setIsTrigger)); }

PELMORA_COMPONENT(BoxCollider2D, "BoxCollider2D") {
  t.base<Collider2D>();
  t.field("offset", viaSetter(&BoxCollider2D::setOffset));
  t.field("size", viaSetter(&BoxCollider2D::setSize));
}

}  // namespace engine

}  // namespace pelmora
