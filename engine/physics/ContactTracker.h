// Tracks which shapes touch from one step to the next and reports the pairs that started and
// ended touching. Events are collected during step() and handed back as arrays after it, so a
// caller that destroys things while handling them cannot disturb the detection itself.
//
// Only pairs with at least one moving shape are looked at: static scenery never reports
// contacts with itself. Static and moving shapes live in two broad-phase trees, so a step costs
// O(m log n) for m moving shapes among n, plus the pairs found.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/AabbTree.h"
#include "engine/physics/Overlap.h"
#include "engine/physics/Shape.h"

namespace pelmora {

namespace engine {

/// Handle of a shape in a ContactTracker: slot index + 1 (so zero is null) and a generation that
/// changes when the slot is reused, so a stale id never names a newer shape.
struct ShapeId {
  uint32_t index1 = 0;
  uint32_t generation = 0;

  explicit operator bool() const { return index1 != 0; }
  bool operator==(const ShapeId&) const = default;
};

struct ShapeDef {
  Shape shape{};
  /// Triggers report overlaps but carry no contact point.
  bool isTrigger = false;
  /// Moving shapes are tested against everything; static ones only against moving ones.
  bool moving = false;
  bool enabled = true;
  /// Passed back in events; the tracker never looks at it.
  uint64_t userData = 0;
};

struct ContactBeginEvent {
  /// `a` is the shape added earlier.
  ShapeId a, b;
  uint64_t userDataA = 0, userDataB = 0;
  /// True when either shape is a trigger.
  bool isTrigger = false;
  /// Normal from a towards b; only filled for solid pairs (isTrigger false).
  ContactPoint contact;
};

struct ContactEndEvent {
  /// The shapes may already be removed; their user data is kept for that case.
  ShapeId a, b;
  uint64_t userDataA = 0, userDataB = 0;
  bool isTrigger = false;
};

/// Events of one step. Pairs are ordered by their shapes in the order the shapes were added;
/// ends caused by removing or disabling a shape come first, in the order that happened.
struct ContactEvents {
  std::vector<ContactBeginEvent> begins;
  std::vector<ContactEndEvent> ends;
};

class ContactTracker {
 public:
  ContactTracker();

  /// Throws ArgumentError when the shape has a non-finite coordinate or a negative size.
  ShapeId add(const ShapeDef& def);
  /// Removes the shape; its contacts end and are reported by the next step. Returns false (and
  /// does nothing) for an id that is null or already removed.
  bool remove(ShapeId id);
  /// Moves or resizes a shape. Throws ArgumentError for an invalid shape or a removed id.
  void setShape(ShapeId id, const Shape& shape);
  /// A disabled shape touches nothing: its contacts end and are reported by the next step.
  void setEnabled(ShapeId id, bool enabled);
  void setTrigger(ShapeId id, bool isTrigger);
  void setMoving(ShapeId id, bool moving);
  void setUserData(ShapeId id, uint64_t userData);

  bool isValid(ShapeId id) const;
  const Shape& shape(ShapeId id) const;
  uint64_t userData(ShapeId id) const;
  bool isTouching(ShapeId a, ShapeId b) const;
  int shapeCount() const { return shapeCount_; }
  int contactCount() const { return static_cast<int>(pairs_.size()); }

  /// Finds the pairs touching now and reports the changes since the last step (plus contacts
  /// ended by removal or disabling since then). The result stays valid until the next step.
  const ContactEvents& step();

 private:
  struct Slot {
    Shape shape;
    Aabb bounds;
    uint64_t userData = 0;
    uint64_t serial = 0;  // order of adding, for event order
    uint32_t generation = 1;
    int32_t proxy = AabbTree::kNull;
    int32_t movingIndex = -1;  // position in moving_, or -1
    uint32_t contacts = 0;
    bool alive = false;
    bool isTrigger = false;
    bool moving = false;
    bool enabled = false;
  };

  Slot& checked(ShapeId id);
  const Slot& checked(ShapeId id) const;
  void attach(uint32_t index);
  void detach(uint32_t index);
  void endContactsOf(uint32_t index);
  static uint64_t pairKey(uint32_t i, uint32_t j) {
    return i < j ? (uint64_t(i) << 32) | j : (uint64_t(j) << 32) | i;
  }
  ShapeId idOf(uint32_t index) const { return {index + 1, slots_[index].generation}; }
  template <class Event>
  Event makeEvent(uint64_t key) const;

  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> moving_;
  AabbTree staticTree_;
  AabbTree movingTree_;
  std::vector<uint64_t> pairs_;    // touching after the last step, sorted
  std::vector<uint64_t> current_;  // scratch for the step in progress
  std::vector<ContactEndEvent> pendingEnds_;
  ContactEvents events_;
  uint64_t nextSerial_ = 0;
  int shapeCount_ = 0;
};

}  // namespace engine

}  // namespace pelmora
