#include "engine/core/Object.h"

#include <array>
#include <new>

#include "engine/core/Errors.h"
#include "engine/core/Recycler.h"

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

namespace {
// Freed object storage, kept per 16-byte size class for the next object of that size. Per thread,
// so no locking; a block freed on another thread simply joins that thread's lists. Under
// AddressSanitizer every object gets fresh storage, so a use after destruction is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycle = false;
#else
constexpr bool kRecycle = true;
#endif
#else
constexpr bool kRecycle = true;
#endif
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 33;  // up to 512 bytes; larger objects use the allocator directly

struct FreeBlock {
  FreeBlock* next;
};
// Plain data, so reading it needs no per-thread set-up check; what a thread kept is handed back
// by a separate guard, made the first time the thread keeps a block.
struct Recycler {
  std::array<FreeBlock*, kClasses> lists{};
};
constinit thread_local Recycler tRecycler;
constinit thread_local bool tRecyclerGone = false;  // the thread's lists are handed back already
struct RecyclerGuard {
  ~RecyclerGuard() {
    for (FreeBlock*& head : tRecycler.lists)
      while (head) {
        FreeBlock* b = head;
        head = b->next;
        ::operator delete(b);
      }
    tRecyclerGone = true;
  }
};
void keepUntilThreadEnds() {
  thread_local RecyclerGuard guard;
  (void)guard;
}
std::size_t sizeClass(std::size_t size) { return (size + kGranule - 1) / kGranule; }
}  // namespace

void* detail::allocateRecycled(std::size_t size) {
  const std::size_t c = sizeClass(size);
  if (kRecycle && c < kClasses)
    if (FreeBlock* b = tRecycler.lists[c]) {
      tRecycler.lists[c] = b->next;
      // Objects of a size are usually made in runs (a whole copy of a template): asking for the
      // next block now means the next allocation does not wait for it.
      if (b->next) __builtin_prefetch(b->next, 1);
      return b;
    }
  return ::operator new(c* kGranule);
}

void detail::freeRecycled(void* p, std::size_t size) noexcept {
  if (!p) return;
  const std::size_t c = sizeClass(size);
  if (!kRecycle || c >= kClasses || tRecyclerGone) {
    ::operator delete(p);
    return;
  }
  FreeBlock*& head = tRecycler.lists[c];
  if (!head) keepUntilThreadEnds();
  auto* b = static_cast<FreeBlock*>(p);
  b->next = head;
  head = b;
}

void* Object::operator new(std::size_t size) { return detail::allocateRecycled(size); }

void Object::operator delete(void* p, std::size_t size) noexcept { detail::freeRecycled(p, size); }

Object::Object() : handle_(detail::allocateSlot(this)) {}

Object::Object(const std::string& name) : handle_(detail::allocateSlot(this)), name_(name) {}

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
