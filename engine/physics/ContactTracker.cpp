// Contact tracking: moving shapes query both trees each step, the touching pairs are kept as a
// sorted list of keys, and a merge with last step's list yields the starts and ends.
#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

namespace {

// Slack around a moving shape's box in the tree, so small moves don't reinsert it.
constexpr float kMovingMargin = 0.1f;

Aabb aabbOf(const Shape& shape) {
  Bounds b = boundsOf(shape);
  return {b.min(), b.max()};
}

// Runs before any slot or tree is changed, so a rejected shape leaves the tracker as it was.
void requireValid(const Shape& shape) {
  if (!isValid(shape)) throw ArgumentError("Shape has a non-finite coordinate or a negative size");
}

}  // namespace

ContactTracker::ContactTracker() {
  current_.reserve(64);
  pairs_.reserve(64);
}

ContactTracker::Slot& ContactTracker::checked(ShapeId id) {
  return const_cast<Slot&>(static_cast<const ContactTracker*>(this)->checked(id));
}

const ContactTracker::Slot& ContactTracker::checked(ShapeId id) const {
  if (!isValid(id)) throw ArgumentError("Shape id does not name a live shape");
  return slots_[id.index1 - 1];
}

// index1 is one-based, so 0 names no shape. The generation rejects an old id whose slot has been
// freed or reused.
bool ContactTracker::isValid(ShapeId id) const {
  return id.index1 != 0 && id.index1 <= slots_.size() && slots_[id.index1 - 1].alive &&
         slots_[id.index1 - 1].generation == id.generation;
}

ShapeId ContactTracker::add(const ShapeDef& def) {
  requireValid(def.shape);
  uint32_t index;
  if (freeSlots_.empty()) {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  } else {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  }
  // A reused slot gets every setting anew except its generation, which remove has already raised.
  Slot& s = slots_[index];
  s.shape = def.shape;
  s.bounds = aabbOf(def.shape);
  s.userData = def.userData;
  // Slot indices are reused but serials only grow, so they give events an order by age.
  s.serial = nextSerial_++;
  s.proxy = AabbTree::kNull;
  s.movingIndex = -1;
  s.contacts = 0;
  s.alive = true;
  s.isTrigger = def.isTrigger;
  s.moving = def.moving;
  s.enabled = def.enabled;
  if (s.enabled) attach(index);
  ++shapeCount_;
  return idOf(index);
}

bool ContactTracker::remove(ShapeId id) {
  if (!isValid(id)) return false;
  uint32_t index = id.index1 - 1;
  // Contacts end first, while the slot still holds the generation and user data that the end
  // events report.
  endContactsOf(index);
  detach(index);
  Slot& s = slots_[index];
  s.alive = false;
  s.enabled = false;
  ++s.generation;
  // Skips 0 when the counter wraps around.
  if (s.generation == 0) s.generation = 1;
  freeSlots_.push_back(index);
  --shapeCount_;
  return true;
}

void ContactTracker::setShape(ShapeId id, const Shape& shape) {
  Slot& s = checked(id);
  requireValid(shape);
  Aabb old = s.bounds;
  s.shape = shape;
  s.bounds = aabbOf(shape);
  // A disabled shape is in no tree; attach will insert it with the bounds stored here.
  if (s.proxy == AabbTree::kNull) return;
  if (s.moving) {
    // Half the change of the corner sum is the movement of the centre: 0..2 moving to 1..3 gives
    // (1 + 3 - 0 - 2) / 2 = 1.
    Vector3 displacement = (s.bounds.lo + s.bounds.hi - old.lo - old.hi) * 0.5f;
    movingTree_.move(s.proxy, s.bounds, displacement, kMovingMargin);
  } else {
    staticTree_.move(s.proxy, s.bounds, Vector3::zero(), 0.0f);
  }
}

void ContactTracker::setEnabled(ShapeId id, bool enabled) {
  Slot& s = checked(id);
  if (s.enabled == enabled) return;
  uint32_t index = id.index1 - 1;
  s.enabled = enabled;
  if (enabled) {
    attach(index);
  } else {
    endContactsOf(index);
    detach(index);
  }
}

// The flag is read when an event is made, so a change causes no new begin for a pair already
// touching.
void ContactTracker::setTrigger(ShapeId id, bool isTrigger) { checked(id).isTrigger = isTrigger; }

void ContactTracker::setMoving(ShapeId id, bool moving) {
  Slot& s = checked(id);
  if (s.moving == moving) return;
  uint32_t index = id.index1 - 1;
  bool attached = s.proxy != AabbTree::kNull;
  // detach and attach choose the tree by s.moving, so the flag may change only between them.
  if (attached) detach(index);
  s.moving = moving;
  if (attached) attach(index);
}

void ContactTracker::setUserData(ShapeId id, uint64_t userData) { checked(id).userData = userData; }

const Shape& ContactTracker::shape(ShapeId id) const { return checked(id).shape; }

uint64_t ContactTracker::userData(ShapeId id) const { return checked(id).userData; }

// Answers from the stored pair list, so movement since the last step doesn't show yet.
bool ContactTracker::isTouching(ShapeId a, ShapeId b) const {
  if (!isValid(a) || !isValid(b) || a == b) return false;
  return std::binary_search(pairs_.begin(), pairs_.end(), pairKey(a.index1 - 1, b.index1 - 1));
}

void ContactTracker::attach(uint32_t index) {
  Slot& s = slots_[index];
  if (s.proxy != AabbTree::kNull) return;
  if (s.moving) {
    s.proxy = movingTree_.insert(s.bounds, index, kMovingMargin);
    s.movingIndex = static_cast<int32_t>(moving_.size());
    moving_.push_back(index);
  } else {
    s.proxy = staticTree_.insert(s.bounds, index, 0.0f);
  }
}

void ContactTracker::detach(uint32_t index) {
  Slot& s = slots_[index];
  if (s.proxy == AabbTree::kNull) return;
  if (s.moving) {
    movingTree_.remove(s.proxy);
    uint32_t last = moving_.back();
    // Fills the gap with the last entry: detaching 7 from [4, 7, 9] leaves [4, 9] and gives slot 9
    // index 1. The shape's own index is reset afterwards, because it may itself be the last entry.
    moving_[s.movingIndex] = last;
    slots_[last].movingIndex = s.movingIndex;
    moving_.pop_back();
    s.movingIndex = -1;
  } else {
    staticTree_.remove(s.proxy);
  }
  s.proxy = AabbTree::kNull;
}

template <class Event>
Event ContactTracker::makeEvent(uint64_t key) const {
  uint32_t i = static_cast<uint32_t>(key >> 32), j = static_cast<uint32_t>(key & 0xffffffffu);
  // The shape added earlier becomes a, whichever half of the key holds it.
  if (slots_[j].serial < slots_[i].serial) std::swap(i, j);
  Event e;
  e.a = idOf(i);
  e.b = idOf(j);
  e.userDataA = slots_[i].userData;
  e.userDataB = slots_[j].userData;
  e.isTrigger = slots_[i].isTrigger || slots_[j].isTrigger;
  return e;
}

// Compacts the list in place, keeping it sorted for the merge and for isTouching. Dropping pairs
// at once also stops a new shape in the same slot from inheriting them; the ends wait in
// pendingEnds_ for the next step.
void ContactTracker::endContactsOf(uint32_t index) {
  if (slots_[index].contacts == 0) return;
  auto out = pairs_.begin();
  for (uint64_t key : pairs_) {
    uint32_t i = static_cast<uint32_t>(key >> 32), j = static_cast<uint32_t>(key & 0xffffffffu);
    if (i != index && j != index) {
      *out++ = key;
      continue;
    }
    pendingEnds_.push_back(makeEvent<ContactEndEvent>(key));
    --slots_[i].contacts;
    --slots_[j].contacts;
  }
  pairs_.erase(out, pairs_.end());
}

// Finds the touching pairs, compares them with the last step's and returns the changes. The
// returned events are overwritten by the next call.
const ContactEvents& ContactTracker::step() {
  events_.begins.clear();
  events_.ends.clear();
  // Hands over the ends queued since the last step and leaves the queue empty.
  std::swap(events_.ends, pendingEnds_);

  current_.clear();
  for (uint32_t i : moving_) {
    const Slot& s = slots_[i];
    // Only moving shapes search, so two static shapes never form a pair. The trees yield
    // candidates by box; the exact overlap test decides.
    staticTree_.query(s.bounds, [&](uint32_t j) {
      if (overlaps(s.shape, slots_[j].shape)) current_.push_back(pairKey(i, j));
    });
    // Both shapes of a moving pair find each other; keep the pair once.
    movingTree_.query(s.bounds, [&](uint32_t j) {
      if (j > i && overlaps(s.shape, slots_[j].shape)) current_.push_back(pairKey(i, j));
    });
  }
  std::sort(current_.begin(), current_.end());

  // Queued ends stay in front and unsorted, since their slots may by now hold other shapes with
  // other serials.
  size_t firstEnd = events_.ends.size();
  size_t p = 0, c = 0;
  while (p < pairs_.size() || c < current_.size()) {
    // A key only in the old list ends, one only in the new list begins. Old [3, 5, 8] against new
    // [5, 9] ends 3 and 8, begins 9 and leaves 5 alone.
    if (c == current_.size() || (p < pairs_.size() && pairs_[p] < current_[c])) {
      events_.ends.push_back(makeEvent<ContactEndEvent>(pairs_[p]));
      --slots_[pairs_[p] >> 32].contacts;
      --slots_[pairs_[p] & 0xffffffffu].contacts;
      ++p;
    } else if (p == pairs_.size() || current_[c] < pairs_[p]) {
      ContactBeginEvent e = makeEvent<ContactBeginEvent>(current_[c]);
      if (!e.isTrigger) {
        const Shape& sa = slots_[e.a.index1 - 1].shape;
        const Shape& sb = slots_[e.b.index1 - 1].shape;
        // Without a contact point the begin event is still sent, with its contact left at the
        // default.
        if (auto contact = findContact(sa, sb)) e.contact = *contact;
      }
      events_.begins.push_back(e);
      ++slots_[current_[c] >> 32].contacts;
      ++slots_[current_[c] & 0xffffffffu].contacts;
      ++c;
    } else {
      ++p, ++c;
    }
  }
  // The new list becomes the reference for the next step, and the old storage is reused.
  std::swap(pairs_, current_);

  // Sorting by serial, first a and then b, keeps slot reuse from affecting the order of events.
  auto bySerial = [this](const auto& x, const auto& y) {
    uint64_t xa = slots_[x.a.index1 - 1].serial, ya = slots_[y.a.index1 - 1].serial;
    if (xa != ya) return xa < ya;
    return slots_[x.b.index1 - 1].serial < slots_[y.b.index1 - 1].serial;
  };
  std::sort(events_.begins.begin(), events_.begins.end(), bySerial);
  std::sort(events_.ends.begin() + static_cast<std::ptrdiff_t>(firstEnd), events_.ends.end(), bySerial);
  return events_;
}

}  // namespace engine

}  // namespace pelmora
