// Base of everything the engine owns: scene objects, components and assets. Objects live in the
// slot table of their world (objects made outside any world, in their thread's own table); a
// destroyed object's slot changes generation, so every Ref to it reads as missing from then on.
// A handle names its table in the top bits of its index, so a handle of one world never resolves
// in another, and worlds on different threads share no slots.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Recycler.h"

namespace pelmora {

namespace engine {

class World;

/// Table and index into it (`index`: table in the top kTableBits, slot below) plus the generation
/// the slot had when the handle was made.
struct ObjectHandle {
  /// The table (top bits) and the slot within it (low bits).
  std::uint32_t index = 0;
  /// The slot's generation when the handle was made; 0 for an empty handle.
  std::uint32_t generation = 0;
  /// Same slot and generation: the same object, or the same empty handle.
  bool operator==(const ObjectHandle&) const = default;
};

/// Base of everything the engine owns (scene objects, components, assets): a name and a checked
/// handle that goes missing when the object is destroyed or released.
class Object {
 public:
  Object();
  /// A new object named `name`, with a fresh handle.
  explicit Object(const std::string& name);
  /// A new object with other's name and a handle of its own: instantiate copies objects this way.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Objects come and go by the thousand when stages are built: their storage is recycled per
  // size instead of going back to the general allocator each time.
  /// Storage from the per-size recycler; throws std::bad_alloc when memory runs out.
  static void* operator new(std::size_t size) { return detail::allocateRecycled(size); }
  /// Gives the storage back to the recycler for the next object of this size.
  static void operator delete(void* p, std::size_t size) noexcept { detail::freeRecycled(p, size); }

  /// The object's name ("" when it has none).
  const std::string& name() const { return name_; }
  /// Renames the object; names need not be unique.
  void setName(std::string name) { name_ = std::move(name); }

  /// The world that owns this object (assets loaded outside a world have none).
  World* worldPtr() const { return world_; }
  /// The world that owns this object; throws MissingReferenceError when none does.
  World& world() const {
    if (!world_) throwNoWorld();
    return *world_;
  }

  /// The handle Refs keep: it stops resolving once this object is destroyed or released.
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
  /// The live object `h` names; null when it is empty, destroyed or released.
  static Object* resolve(ObjectHandle h);

 protected:
  // Kept next to the vtable pointer so the per-frame loop touches one cache line per component.
  /// Per-component bits for the world's frame loop; only Component uses it.
  std::uint8_t hookFlags_ = 0;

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

inline constexpr unsigned kSlotBits = 24;  // slots per table: 16.7 million live objects
inline constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
inline constexpr unsigned kMaxSlotTables = 1u << (32 - kSlotBits);

/// One world's slots, or one thread's for objects made outside any world. A table is used by one
/// thread at a time, like its world. Tables are never freed: when its world ends a table goes
/// back to a pool with its generations, so old handles into it stay missing.
struct SlotTable {
  std::vector<Slot> slots;
  // The free slots, newest last, each with the handle it will give out: taking one writes the
  // table but reads nothing from it (its entries are seldom in the cache).
  std::vector<ObjectHandle> free;
  std::uint32_t id = 0;  // the top bits of every handle's index
};

/// Every table made so far, by id; an entry is written once, before any handle names it.
extern std::atomic<SlotTable*> gSlotTables[kMaxSlotTables];
/// The table a handle names (null for an id no table was made for).
inline SlotTable* tableOf(ObjectHandle h) {
  return gSlotTables[h.index >> kSlotBits].load(std::memory_order_acquire);
}
/// Where this thread's new objects take their slots: its current world's table (see World), or
/// none yet, and then the thread's own.
extern constinit thread_local SlotTable* tCurrentSlots;

/// A table from the pool (a new one when the pool is empty); ArgumentError past kMaxSlotTables.
SlotTable* acquireSlotTable();
void releaseSlotTable(SlotTable* table);
[[gnu::noinline]] SlotTable& threadSlotTable();
inline SlotTable& currentSlotTable() {
  SlotTable* t = tCurrentSlots;
  if (!t) [[unlikely]]
    return threadSlotTable();
  return *t;
}

/// Makes `table` the one new objects take their slots from until the scope ends.
class SlotScope {
 public:
  explicit SlotScope(SlotTable* table) : previous_(tCurrentSlots) { tCurrentSlots = table; }
  ~SlotScope() { tCurrentSlots = previous_; }
  SlotScope(const SlotScope&) = delete;
  SlotScope& operator=(const SlotScope&) = delete;

 private:
  SlotTable* previous_;
};

[[gnu::noinline]] ObjectHandle growSlots(SlotTable& table, Object* o);
// Inline because every component of every copy takes one.
inline ObjectHandle allocateSlot(Object* o) {
  SlotTable& t = currentSlotTable();
  if (t.free.empty()) [[unlikely]]
    return growSlots(t, o);
  const ObjectHandle h = t.free.back();
  t.free.pop_back();
  t.slots[h.index & kSlotMask].object = o;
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
  if (h.generation == 0) return false;
  const detail::SlotTable* t = detail::tableOf(h);
  const std::uint32_t i = h.index & detail::kSlotMask;
  return t && i < t->slots.size() && t->slots[i].generation == h.generation;
}

inline Object* Object::resolve(ObjectHandle h) {
  if (!isAlive(h)) return nullptr;
  return detail::tableOf(h)->slots[h.index & detail::kSlotMask].object;
}

}  // namespace engine

}  // namespace pelmora
