#include "engine/core/Object.h"

#include <new>

#include "engine/core/Errors.h"

namespace engine {

namespace detail {
#if defined(__EMSCRIPTEN__)
// The web build's libc++ 14 has no constexpr vector; nothing there makes objects before main.
std::vector<Slot> gSlots;
std::vector<ObjectHandle> gFreeSlots;
#else
constinit std::vector<Slot> gSlots;
constinit std::vector<ObjectHandle> gFreeSlots;
#endif

ObjectHandle growSlots(Object* o) {
  gSlots.push_back({o, 1});
  return {static_cast<std::uint32_t>(gSlots.size() - 1), 1};
}
void copyName(std::string& to, const std::string& from) { to = from; }
namespace {
void release(ObjectHandle h) {
  auto& slot = gSlots[h.index];
  slot.object = nullptr;
  if (++slot.generation == 0) slot.generation = 1;  // zero stays reserved for "empty"
  gFreeSlots.push_back({h.index, slot.generation});
}
}  // namespace
}  // namespace detail

Object::~Object() {
  if (!released_) detail::release(handle_);
}

void Object::release() {
  if (world_)
    throw ArgumentError("The object '" + name_ + "' belongs to a world; destroy it through the world.");
  if (released_) return;
  released_ = true;
  detail::release(handle_);
  onRelease();
}

void Object::throwNoWorld() const {
  throw MissingReferenceError("The object '" + name_ + "' does not belong to a world.");
}

}  // namespace engine
