// Base of everything the engine owns: scene objects, components and assets. Objects live in a
// process-wide slot table; a destroyed object's slot changes generation, so every Ref to it
// reads as missing from then on (index + generation handles, zero is never a valid generation).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Recycler.h"

namespace engine {

class World;

/// Index into the slot table plus the generation the slot had when the handle was made.
struct ObjectHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 = empty handle
  bool operator==(const ObjectHandle&) const = default;
};

class Object {
 public:
  Object();
  explicit Object(const std::string& name);
  Object(const Object& other);  // a copy is a new object with the same name
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Objects come and go by the thousand when stages are built: their storage is recycled per
  // size instead of going back to the general allocator each time.
  static void* operator new(std::size_t size) { return detail::allocateRecycled(size); }
  static void operator delete(void* p, std::size_t size) noexcept { detail::freeRecycled(p, size); }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  /// The world that owns this object (assets loaded outside a world have none).
  World* worldPtr() const { return world_; }
  World& world() const {
    if (!world_) throwNoWorld();
    return *world_;
  }

  ObjectHandle handle() const { return handle_; }
  /// True once destroy() was called on it, even while it still waits for the end of the frame.
  bool isDestroyRequested() const { return destroyRequested_; }

  /// Ends an object no world owns (a loaded asset, a texture made at run time): every Ref to it
  /// reads as missing from now on and what it holds is let go. The memory of the object itself
  /// stays with its owner until that lets it go. An object a world owns is an ArgumentError:
  /// destroy it through its world.
  void release();

  /// True when the handle still names a live object.
  static bool isAlive(ObjectHandle h);
  static Object* resolve(ObjectHandle h);

 protected:
  // Kept next to the vtable pointer so the per-frame loop touches one cache line per component.
  std::uint8_t hookFlags_ = 0;  // used by Component

  /// Lets go of what the object holds (pixels, GPU storage) when it is released.
  virtual void onRelease() {}

 private:
  friend class World;
  static constexpr std::size_t kNotOwned = ~std::size_t{0};
  [[noreturn, gnu::cold]] void throwNoWorld() const;
  ObjectHandle handle_;
  bool destroyRequested_ = false;
  bool released_ = false;  // its slot is given back already
  bool dying_ = false;     // part of a tree its world is tearing down right now
  World* world_ = nullptr;
  std::size_t ownedAt_ = kNotOwned;  // its place in the owning world's list
  std::string name_;
};

namespace detail {
struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};
/// The slot table. Main thread only, like the rest of the engine. Constant-initialised, so
/// reading it needs no start-up guard.
extern std::vector<Slot> gSlots;
inline std::vector<Slot>& slots() { return gSlots; }

// The free slots, newest last, each with the handle it will give out: taking one writes the
// table but reads nothing from it (its entries are seldom in the cache). Inline because every
// component of every copy takes one.
extern std::vector<ObjectHandle> gFreeSlots;
[[gnu::noinline]] ObjectHandle growSlots(Object* o);
inline ObjectHandle allocateSlot(Object* o) {
  if (gFreeSlots.empty()) [[unlikely]]
    return growSlots(o);
  const ObjectHandle h = gFreeSlots.back();
  gFreeSlots.pop_back();
  gSlots[h.index].object = o;
  return h;
}
[[gnu::noinline]] void copyName(std::string& to, const std::string& from);
}  // namespace detail

inline Object::Object() : handle_(detail::allocateSlot(this)) {}

inline Object::Object(const std::string& name) : handle_(detail::allocateSlot(this)), name_(name) {}

inline Object::Object(const Object& other) : handle_(detail::allocateSlot(this)) {
  // Components are mostly unnamed; the copy of a name stays out of this path.
  if (!other.name_.empty()) [[unlikely]]
    detail::copyName(name_, other.name_);
}

inline bool Object::isAlive(ObjectHandle h) {
  auto& s = detail::slots();
  return h.generation != 0 && h.index < s.size() && s[h.index].generation == h.generation;
}

inline Object* Object::resolve(ObjectHandle h) {
  return isAlive(h) ? detail::slots()[h.index].object : nullptr;
}

}  // namespace engine
