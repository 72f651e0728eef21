// Dynamic tree: leaves are inserted next to the sibling that grows the total surface area least,
// and every ancestor on the way back up is rebalanced by a rotation when its children's heights
// differ by more than one.
#include "engine/physics/AabbTree.h"

#include <algorithm>

namespace pelmora {

namespace engine {

int32_t AabbTree::allocate() {
  if (freeList_ == kNull) {
    nodes_.emplace_back();
    nodes_.back().height = 0;
    return static_cast<int32_t>(nodes_.size() - 1);
  }
  int32_t id = freeList_;
  freeList_ = nodes_[id].parent;
  nodes_[id] = Node{};
  nodes_[id].height = 0;
  return id;
}

void AabbTree::release(int32_t id) {
  nodes_[id].height = -1;
  nodes_[id].child1 = nodes_[id].child2 = kNull;
  nodes_[id].parent = freeList_;
  freeList_ = id;
}

int32_t AabbTree::insert(const Aabb& box, uint32_t userData, float margin) {
  int32_t id = allocate();
  Vector3 m{margin, margin, margin};
  nodes_[id].box = {box.lo - m, box.hi + m};
  nodes_[id].userData = userData;
  insertLeaf(id);
  ++leafCount_;
  return id;
}

void AabbTree::remove(int32_t proxy) {
  removeLeaf(proxy);
  release(proxy);
  --leafCount_;
}

bool AabbTree::move(int32_t proxy, const Aabb& box, Vector3 displacement, float margin) {
  if (nodes_[proxy].box.contains(box)) return false;
  removeLeaf(proxy);
  Vector3 m{margin, margin, margin};
  Aabb fat{box.lo - m, box.hi + m};
  // Look ahead along the motion so a steadily moving leaf is reinserted only every few steps.
  constexpr float kLookAhead = 4.0f;
  for (int i = 0; i < 3; ++i) {
    float d = displacement[i] * kLookAhead;
    if (d < 0.0f)
      fat.lo[i] += d;
    else
      fat.hi[i] += d;
  }
  nodes_[proxy].box = fat;
  insertLeaf(proxy);
  return true;
}

void AabbTree::insertLeaf(int32_t leaf) {
  if (root_ == kNull) {
    root_ = leaf;
    nodes_[leaf].parent = kNull;
    return;
  }
  const Aabb leafBox = nodes_[leaf].box;
  int32_t index = root_;
  while (!nodes_[index].isLeaf()) {
    const Node& node = nodes_[index];
    float area = node.box.surfaceArea();
    float combinedArea = Aabb::merge(node.box, leafBox).surfaceArea();
    // Cost of making a new parent for this node and the leaf here, against pushing the leaf
    // further down; every ancestor grows by the same amount either way.
    float cost = 2.0f * combinedArea;
    float inheritance = 2.0f * (combinedArea - area);
    auto descendCost = [&](int32_t child) {
      const Node& c = nodes_[child];
      float merged = Aabb::merge(c.box, leafBox).surfaceArea();
      return (c.isLeaf() ? merged : merged - c.box.surfaceArea()) + inheritance;
    };
    float cost1 = descendCost(node.child1);
    float cost2 = descendCost(node.child2);
    if (cost < cost1 && cost < cost2) break;
    index = cost1 < cost2 ? node.child1 : node.child2;
  }

  int32_t sibling = index;
  int32_t oldParent = nodes_[sibling].parent;
  int32_t newParent = allocate();  // may reallocate nodes_: take no references across it
  Node& np = nodes_[newParent];
  np.parent = oldParent;
  np.box = Aabb::merge(leafBox, nodes_[sibling].box);
  np.height = nodes_[sibling].height + 1;
  np.child1 = sibling;
  np.child2 = leaf;
  nodes_[sibling].parent = newParent;
  nodes_[leaf].parent = newParent;
  if (oldParent == kNull) {
    root_ = newParent;
  } else if (nodes_[oldParent].child1 == sibling) {
    nodes_[oldParent].child1 = newParent;
  } else {
    nodes_[oldParent].child2 = newParent;
  }

  for (int32_t i = nodes_[leaf].parent; i != kNull; i = nodes_[i].parent) {
    i = balance(i);
    refit(i);
  }
}

void AabbTree::removeLeaf(int32_t leaf) {
  if (leaf == root_) {
    root_ = kNull;
    return;
  }
  int32_t parent = nodes_[leaf].parent;
  int32_t grand = nodes_[parent].parent;
  int32_t sibling = nodes_[parent].child1 == leaf ? nodes_[parent].child2 : nodes_[parent].child1;
  if (grand == kNull) {
    root_ = sibling;
    nodes_[sibling].parent = kNull;
    release(parent);
    return;
  }
  if (nodes_[grand].child1 == parent) {
    nodes_[grand].child1 = sibling;
  } else {
    nodes_[grand].child2 = sibling;
  }
  nodes_[sibling].parent = grand;
  release(parent);
  for (int32_t i = grand; i != kNull; i = nodes_[i].parent) {
    i = balance(i);
    refit(i);
  }
}

void AabbTree::refit(int32_t id) {
  Node& n = nodes_[id];
  const Node& c1 = nodes_[n.child1];
  const Node& c2 = nodes_[n.child2];
  n.box = Aabb::merge(c1.box, c2.box);
  n.height = 1 + std::max(c1.height, c2.height);
}

// Rotates the taller grandchild side up when node `ia` is out of balance; returns the node now
// standing where `ia` stood.
int32_t AabbTree::balance(int32_t ia) {
  Node& a = nodes_[ia];
  if (a.isLeaf() || a.height < 2) return ia;
  int32_t ib = a.child1, ic = a.child2;
  int32_t diff = nodes_[ic].height - nodes_[ib].height;
  if (diff >= -1 && diff <= 1) return ia;

  // Lift the taller child `iup` into a's place; a takes the other child plus one of iup's.
  bool liftC = diff > 1;
  int32_t iup = liftC ? ic : ib;
  int32_t iother = liftC ? ib : ic;
  Node& up = nodes_[iup];
  int32_t if_ = up.child1, ig = up.child2;

  up.child1 = ia;
  up.parent = a.parent;
  a.parent = iup;
  if (up.parent == kNull) {
    root_ = iup;
  } else if (nodes_[up.parent].child1 == ia) {
    nodes_[up.parent].child1 = iup;
  } else {
    nodes_[up.parent].child2 = iup;
  }

  // The taller of iup's children stays with iup; the shorter moves under a.
  int32_t keep = nodes_[if_].height > nodes_[ig].height ? if_ : ig;
  int32_t give = keep == if_ ? ig : if_;
  up.child2 = keep;
  if (liftC) {
    a.child1 = iother;
    a.child2 = give;
  } else {
    a.child1 = give;
    a.child2 = iother;
  }
  nodes_[give].parent = ia;
  refit(ia);
  refit(iup);
  return iup;
}

int AabbTree::consistentHeight(int32_t id, int32_t parent, bool& ok) const {
  const Node& n = nodes_[id];
  if (n.parent != parent || n.height < 0) ok = false;
  if (n.isLeaf()) {
    if (n.child2 != kNull || n.height != 0) ok = false;
    return 0;
  }
  int h1 = consistentHeight(n.child1, id, ok);
  int h2 = consistentHeight(n.child2, id, ok);
  int h = 1 + std::max(h1, h2);
  if (n.height != h) ok = false;
  if (!n.box.contains(nodes_[n.child1].box) || !n.box.contains(nodes_[n.child2].box)) ok = false;
  return h;
}

bool AabbTree::isConsistent() const {
  if (root_ == kNull) return leafCount_ == 0;
  bool ok = true;
  consistentHeight(root_, kNull, ok);
  int leaves = 0;
  for (const Node& n : nodes_) {
    if (n.height == 0) ++leaves;
  }
  return ok && leaves == leafCount_;
}

}  // namespace engine

}  // namespace pelmora
