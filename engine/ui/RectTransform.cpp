/*
 * Keeps a UI rectangle's anchored position and its Transform's local x/y in agreement, in both
 * directions. Sizes are not cached: rect() works them out through the chain of parents on each
 * call. sync() settles which side changed last, and write() pushes the stored position out.
 * Anchor, pivot and size setters go through changeGeometry(), which syncs the subtree, applies the
 * change and writes the subtree again. Loading and copying only store values and set pending_, so
 * that the next sync() or applyPending() writes them.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace pelmora {

namespace engine {

namespace {
float& at(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

/// This rectangle and every RectTransform below it reached through RectTransforms, pre-order.
void collect(const RectTransform& r, std::vector<const RectTransform*>& out) {
  out.push_back(&r);
  // The walk stops at a child without a RectTransform: rectangles below it get no parentRect(), so
  // their reference point is zero and does not depend on this rectangle.
  for (const Transform* child : r.transform().children())
    if (const RectTransform* c = RectTransform::of(child->sceneObject())) collect(*c, out);
}
}  // namespace

// The copy starts pending because written_ and writtenParent_ describe the source's Transform.
// Driven state is not copied either, so no layout drives the copy yet.
RectTransform::RectTransform(const RectTransform& o)
    : Component(o),
      anchorMin_(o.anchorMin_),
      anchorMax_(o.anchorMax_),
      pivot_(o.pivot_),
      sizeDelta_(o.sizeDelta_),
      anchoredPosition_(o.currentAnchoredPosition()),
      pending_(true) {}

RectTransform* RectTransform::of(const SceneObject& object) {
  const auto& comps = object.components();
  // Almost always right after the Transform.
  if (comps.size() > 1)
    if (auto* r = dynamic_cast<RectTransform*>(comps[1])) return r;
  return object.getComponent<RectTransform>();
}

RectTransform& RectTransform::require(SceneObject& object) {
  if (RectTransform* r = of(object)) return *r;
  return object.addComponent<RectTransform>();
}

RectTransform* RectTransform::parentRect() const {
  const Transform* p = transform().parent();
  return p ? of(p->sceneObject()) : nullptr;
}

// The anchors take a share of the parent's size and sizeDelta_ is added to it. With a parent 800
// wide, anchors 0 to 1 and a delta of -20, the width is 780, and a pivot of 0.5 puts x at -390.
// Without a parent rectangle the size is sizeDelta_ alone.
Rect RectTransform::rect() const {
  Vector2 parentSize = Vector2::zero();
  if (RectTransform* p = parentRect()) parentSize = p->rect().size();
  Vector2 size = Vector2::scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The point is in the parent's local space, whose origin is the parent's pivot. For a parent 800
// wide with pivot 0.5, anchors 0 to 1 and an own pivot of 0.25 give -400 + 200 = -200.
Vector2 RectTransform::anchorReference() const {
  RectTransform* p = parentRect();
  if (!p) return Vector2::zero();
  Rect pr = p->rect();
  Vector2 a{lerpUnclamped(anchorMin_.x, anchorMax_.x, pivot_.x),
            lerpUnclamped(anchorMin_.y, anchorMax_.y, pivot_.y)};
  return pr.position() + Vector2::scale(pr.size(), a);
}

void RectTransform::write() const {
  Vector2 p = anchorReference() + anchoredPosition_;
  Transform& t = transform();
  Vector3 lp = t.localPosition();
  t.setLocalPosition({p.x, p.y, lp.z});
  written_ = p;
  writtenParent_ = t.parent();
  pending_ = false;
}

void RectTransform::sync() const {
  if (pending_) {
    write();
    return;
  }
  const Transform& t = transform();
  Vector3 lp = t.localPosition();
  // Exact comparison is intended: any difference from the last written value counts as a move made
  // through the Transform.
  bool moved = lp.x != written_.x || lp.y != written_.y;
  if (t.parent() != writtenParent_ && !moved) {
    // Re-parented keeping local values: the anchored position stays, the placement follows.
    write();
    return;
  }
  // A move wins over a change of parent: the local position is kept, and the anchored position is
  // derived from it against the current parent.
  if (moved) {
    anchoredPosition_ = Vector2{lp.x, lp.y} - anchorReference();
    written_ = {lp.x, lp.y};
    writtenParent_ = t.parent();
  }
}

void RectTransform::applyPending() const {
  if (pending_) write();
}

template <class F>
void RectTransform::changeGeometry(F&& change) {
  // Children keep their anchored positions while the rectangle they hang from changes.
  std::vector<const RectTransform*> tree;
  collect(*this, tree);
  // This must come before the change. A move not yet read back would otherwise be measured against
  // the new reference point and give a wrong anchored position.
  for (const RectTransform* r : tree) r->sync();
  change();
  for (const RectTransform* r : tree) r->write();
}

Vector2 RectTransform::currentAnchoredPosition() const {
  // What sync() would settle on, worked out without writing anything.
  if (pending_) return anchoredPosition_;
  const Vector3 lp = transform().localPosition();
  if (lp.x != written_.x || lp.y != written_.y) return Vector2{lp.x, lp.y} - anchorReference();
  return anchoredPosition_;
}

Vector2 RectTransform::anchoredPosition() const {
  sync();
  return anchoredPosition_;
}

Vector3 RectTransform::anchoredPosition3D() const {
  Vector2 a = anchoredPosition();
  return {a.x, a.y, transform().localPosition().z};
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::scale(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + Vector2::scale(sizeDelta_, Vector2::one() - pivot_);
}

void RectTransform::setAnchorMin(Vector2 v) {
  if (v == anchorMin_) return;
  changeGeometry([&] { anchorMin_ = v; });
}
void RectTransform::setAnchorMax(Vector2 v) {
  if (v == anchorMax_) return;
  changeGeometry([&] { anchorMax_ = v; });
}
void RectTransform::setAnchors(Vector2 min, Vector2 max) {
  if (min == anchorMin_ && max == anchorMax_) return;
  changeGeometry([&] {
    anchorMin_ = min;
    anchorMax_ = max;
  });
}
void RectTransform::setPivot(Vector2 v) {
  if (v == pivot_) return;
  changeGeometry([&] { pivot_ = v; });
}
void RectTransform::setSizeDelta(Vector2 v) {
  if (v == sizeDelta_) return;
  changeGeometry([&] { sizeDelta_ = v; });
}

void RectTransform::setAnchoredPosition(Vector2 v) {
  sync();
  anchoredPosition_ = v;
  write();
}

void RectTransform::setAnchoredPosition3D(Vector3 v) {
  setAnchoredPosition({v.x, v.y});
  Vector3 lp = transform().localPosition();
  transform().setLocalPosition({lp.x, lp.y, v.z});
}

void RectTransform::setOffsetMin(Vector2 v) {
  Vector2 offset = v - offsetMin();
  // Moves the lower-left corner and leaves the upper-right one in place. With position 10, delta
  // 100 and pivot 0.5 the offsets are -40 and 60; setting -20 gives position 20 and delta 80, so
  // the offsets become -20 and 60.
  Vector2 ap = anchoredPosition() + Vector2::scale(offset, Vector2::one() - pivot_);
  setSizeDelta(sizeDelta_ - offset);
  setAnchoredPosition(ap);
}

void RectTransform::setOffsetMax(Vector2 v) {
  Vector2 offset = v - offsetMax();
  Vector2 ap = anchoredPosition() + Vector2::scale(offset, pivot_);
  setSizeDelta(sizeDelta_ + offset);
  setAnchoredPosition(ap);
}

std::array<Vector3, 4> RectTransform::localCorners() const {
  Rect r = rect();
  return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
          Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::worldCorners() const {
  // Ancestors are synced too, since an unwritten position in any of them would shift the world
  // matrix.
  for (const RectTransform* r = this; r; r = r->parentRect()) r->sync();
  auto c = localCorners();
  Matrix4x4 m = transform().localToWorldMatrix();
  for (Vector3& v : c) v = m.multiplyPoint3x4(v);
  return c;
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
  int i = static_cast<int>(axis);
  Vector2 parentSize = Vector2::zero();
  if (RectTransform* p = parentRect()) parentSize = p->rect().size();
  Vector2 sd = sizeDelta_;
  // Solves rect()'s size formula for the delta: size 300 in a parent 800 wide with anchors 0.25 to
  // 0.75 gives 300 - 400 = -100.
  at(sd, i) = size - get(parentSize, i) * (get(anchorMax_, i) - get(anchorMin_, i));
  setSizeDelta(sd);
}

void RectTransform::setInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int i = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool farEdge = edge == Edge::Top || edge == Edge::Right;
  float end = farEdge ? 1.0f : 0.0f;
  Vector2 ap = anchoredPosition();
  Vector2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_;
  at(amin, i) = end;
  at(amax, i) = end;
  at(sd, i) = size;
  // The position is that of the pivot, measured from the edge. Inset 10, size 100 and pivot 0.5
  // give 60 from the left edge, or -60 from the right.
  at(ap, i) = farEdge ? -inset - size * (1 - get(pivot_, i)) : inset + size * get(pivot_, i);
  changeGeometry([&] {
    anchorMin_ = amin;
    anchorMax_ = amax;
    sizeDelta_ = sd;
    anchoredPosition_ = ap;
  });
}

void DrivenRectTransformTracker::add(const Object& driver, RectTransform& rect,
                                     DrivenTransformProperties properties) {
  rect.drivenBy_ = Ref<Object>(const_cast<Object*>(&driver));
  // Flags add up over several calls for one rectangle, while drivenBy_ holds only the latest
  // driver.
  rect.driven_ = rect.driven_ | properties;
  rects_.push_back(Ref<RectTransform>(rect));
}

void DrivenRectTransformTracker::clear() {
  for (auto& r : rects_)
    if (RectTransform* rt = r.get()) {
      rt->drivenBy_ = nullptr;
      rt->driven_ = DrivenTransformProperties::None;
    }
  rects_.clear();
}

struct RectTransformFields {
  static void describe(TypeBuilder<RectTransform>& t) {
    // Raw stores: the values are applied together once the file is read (JSON keys come sorted).
    auto vec = [](Vector2 RectTransform::*m) {
      return [m](RectTransform& r, const nlohmann::json& j, LoadContext& ctx) {
        reflect::Codec<Vector2>::read(j, r.*m, ctx);
        // Without this flag, sync() could take the Transform's local x/y for a move and overwrite
        // the loaded anchored position.
        r.pending_ = true;
      };
    };
    t.field("anchorMin", vec(&RectTransform::anchorMin_));
    t.field("anchorMax", vec(&RectTransform::anchorMax_));
    t.field("pivot", vec(&RectTransform::pivot_));
    t.field("sizeDelta", vec(&RectTransform::sizeDelta_));
    t.field("anchoredPosition", [](RectTransform& r, const nlohmann::json& j, LoadContext& ctx) {
      reflect::Codec<Vector2>::read(j, r.anchoredPosition_, ctx);
      r.pending_ = true;
    });
  }
};

PELMORA_COMPONENT(RectTransform, "RectTransform") { RectTransformFields::describe(t); }

}  // namespace engine

}  // namespace pelmora
