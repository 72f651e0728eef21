// Dynamic bounding-volume tree over axis-aligned boxes: the broad phase of contact detection.
// Insert, remove and move cost O(log n) (the tree stays height-balanced by rotations), and a
// box query visits O(log n + hits) nodes. Moving leaves keep a fattened box so that small moves
// don't touch the tree at all.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

/// Axis-aligned box by corners; closed, so touching boxes overlap.
struct Aabb {
  Vector3 lo;
  Vector3 hi;

  bool overlaps(const Aabb& o) const {
    return lo.x <= o.hi.x && hi.x >= o.lo.x && lo.y <= o.hi.y && hi.y >= o.lo.y && lo.z <= o.hi.z &&
           hi.z >= o.lo.z;
  }
  bool contains(const Aabb& o) const {
    return lo.x <= o.lo.x && lo.y <= o.lo.y && lo.z <= o.lo.z && hi.x >= o.hi.x && hi.y >= o.hi.y &&
           hi.z >= o.hi.z;
  }
  float surfaceArea() const {
    Vector3 d = hi - lo;
    return 2.0f * (d.x * d.y + d.y * d.z + d.z * d.x);
  }
  static Aabb merge(const Aabb& a, const Aabb& b) {
    return {Vector3::min(a.lo, b.lo), Vector3::max(a.hi, b.hi)};
  }
};

class AabbTree {
 public:
  static constexpr int32_t kNull = -1;

  /// Adds a leaf whose stored box is `box` grown by `margin` on every side; returns its proxy id.
  int32_t insert(const Aabb& box, uint32_t userData, float margin = 0.0f);
  void remove(int32_t proxy);
  /// Updates a leaf to a new tight box. When the stored (fat) box still holds it nothing changes;
  /// otherwise the leaf is reinserted with `margin` plus `displacement` of look-ahead in the
  /// direction of motion. Returns true when the leaf was reinserted.
  bool move(int32_t proxy, const Aabb& box, Vector3 displacement, float margin);

  /// Calls `visit(userData)` for every leaf whose stored box overlaps `box`. The tree must not
  /// be changed from inside the callback.
  template <class Visit>
  void query(const Aabb& box, Visit&& visit) const {
    if (root_ == kNull) return;
    stack_.clear();
    stack_.push_back(root_);
    while (!stack_.empty()) {
      int32_t id = stack_.back();
      stack_.pop_back();
      const Node& node = nodes_[id];
      if (!node.box.overlaps(box)) continue;
      if (node.isLeaf()) {
        visit(node.userData);
      } else {
        stack_.push_back(node.child1);
        stack_.push_back(node.child2);
      }
    }
  }

  const Aabb& fatBox(int32_t proxy) const { return nodes_[proxy].box; }
  uint32_t userData(int32_t proxy) const { return nodes_[proxy].userData; }
  int leafCount() const { return leafCount_; }
  /// Height of the tree: 0 for a single leaf, -1 when empty.
  int height() const { return root_ == kNull ? -1 : nodes_[root_].height; }
  /// Checks links, heights and enclosing boxes; for tests.
  bool isConsistent() const;

 private:
  struct Node {
    Aabb box;
    int32_t parent = kNull;  // next free node while on the free list
    int32_t child1 = kNull;
    int32_t child2 = kNull;
    int32_t height = -1;  // -1 marks a free node, 0 a leaf
    uint32_t userData = 0;
    bool isLeaf() const { return child1 == kNull; }
  };

  int32_t allocate();
  void release(int32_t id);
  void insertLeaf(int32_t leaf);
  void removeLeaf(int32_t leaf);
  int32_t balance(int32_t a);
  void refit(int32_t id);
  int consistentHeight(int32_t id, int32_t parent, bool& ok) const;

  std::vector<Node> nodes_;
  int32_t root_ = kNull;
  int32_t freeList_ = kNull;
  int leafCount_ = 0;
  mutable std::vector<int32_t> stack_;
};

}  // namespace engine

}  // namespace pelmora
