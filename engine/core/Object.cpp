/*
 * Gives every object a handle that stops matching once the object is released. A handle pairs an
 * index, made of a table number and a slot position, with a generation that changes when the slot
 * is vacated. Tables are lent to one holder at a time and return to a locked pool; they are never
 * deleted, so an old handle can still be looked up.
 */
#include "engine/core/Object.h"

#include <mutex>
#include <new>
#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

namespace detail {

std::atomic<SlotTable*> gSlotTables[kMaxSlotTables];
constinit thread_local SlotTable* tCurrentSlots = nullptr;

namespace {
std::mutex& poolLock() {
  static std::mutex m;
  return m;
}
std::vector<SlotTable*>& pool() {
  static std::vector<SlotTable*> p;
  return p;
}
std::uint32_t tablesMade = 0;  // under poolLock

// A thread's own table, for objects made while no world is current on it; back to the pool
// when the thread ends.
struct ThreadTable {
  SlotTable* table = nullptr;
  ~ThreadTable() {
    if (table) releaseSlotTable(table);
  }
};
thread_local ThreadTable tThreadTable;

void release(ObjectHandle h) {
  SlotTable& table = *tableOf(h);
  auto& slot = table.slots[h.index & kSlotMask];
  slot.object = nullptr;
  // The new generation goes into the free entry as well, so the slot's next handle differs from
  // the old one at the same index.
  if (++slot.generation == 0) slot.generation = 1;  // zero stays reserved for "empty"
  table.free.push_back({h.index, slot.generation});
}
}  // namespace

SlotTable* acquireSlotTable() {
  std::lock_guard<std::mutex> hold(poolLock());
  if (!pool().empty()) {
    // A reused table keeps its id, slots and generations, so handles from its previous holder stay
    // outdated.
    SlotTable* t = pool().back();
    pool().pop_back();
    return t;
  }
  if (tablesMade == kMaxSlotTables)
    throw ArgumentError("Too many worlds and threads at once: at most " + std::to_string(kMaxSlotTables) +
                        " slot tables can exist.");
  auto* t = new SlotTable;  // never freed: handles into it must keep reading as missing
  t->id = tablesMade++;
  // Stored last, with release order, so a thread that acquires the pointer also sees the id.
  gSlotTables[t->id].store(t, std::memory_order_release);
  return t;
}

void releaseSlotTable(SlotTable* table) {
  std::lock_guard<std::mutex> hold(poolLock());
  pool().push_back(table);
}

SlotTable& threadSlotTable() {
  if (!tThreadTable.table) tThreadTable.table = acquireSlotTable();
  return *tThreadTable.table;
}

ObjectHandle growSlots(SlotTable& table, Object* o) {
  // The position must fit in the low bits of the index: slot 5 of table 2 becomes (2 << kSlotBits)
  // | 5.
  if (table.slots.size() > kSlotMask)
    throw ArgumentError("Too many objects in one world: at most " + std::to_string(kSlotMask + 1) + ".");
  table.slots.push_back({o, 1});
  return {(table.id << kSlotBits) | static_cast<std::uint32_t>(table.slots.size() - 1), 1};
}
void copyName(std::string& to, const std::string& from) { to = from; }
}  // namespace detail

Object::~Object() {
  if (!released_) detail::release(handle_);
}

void Object::release() {
  if (world_)
    throw ArgumentError("The object '" + name_ + "' belongs to a world; destroy it through the world.");
  if (released_) return;
  // Set before onRelease() runs, so a nested call returns at once and the destructor does not free
  // the slot twice.
  released_ = true;
  detail::release(handle_);
  onRelease();
}

void Object::throwNoWorld() const {
  throw MissingReferenceError("The object '" + name_ + "' does not belong to a world.");
}

}  // namespace engine

}  // namespace pelmora
