#include "engine/core/Object.h"

#include "engine/core/Errors.h"

namespace engine {

namespace detail {
#if defined(__EMSCRIPTEN__)
// The web build's libc++ 14 has no constexpr vector; nothing there makes objects before main.
std::vector<Slot> gSlots;
#else
constinit std::vector<Slot> gSlots;
#endif
namespace {
std::vector<std::uint32_t>& freeSlots() {
  static std::vector<std::uint32_t> list;
  return list;
}
ObjectHandle allocate(Object* o) {
  auto& table = slots();
  auto& free = freeSlots();
  std::uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(table.size());
    table.push_back({});
  }
  table[index].object = o;
  return {index, table[index].generation};
}
void release(ObjectHandle h) {
  auto& slot = slots()[h.index];
  slot.object = nullptr;
  if (++slot.generation == 0) slot.generation = 1;  // zero stays reserved for "empty"
  freeSlots().push_back(h.index);
}
}  // namespace
}  // namespace detail

Object::Object() : handle_(detail::allocate(this)) {}

Object::Object(const Object& other) : handle_(detail::allocate(this)), name_(other.name_) {}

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

World& Object::world() const {
  if (!world_) throw MissingReferenceError("The object '" + name_ + "' does not belong to a world.");
  return *world_;
}

}  // namespace engine
