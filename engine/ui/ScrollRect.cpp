/*
 * Scrolls by comparing two rectangles, content and view, both measured in the viewport's local
 * space. A position on an axis is the fraction of the hidden length that lies before the view's
 * lower edge; normalized() reads it and moveTo() solves the same formula for the content's place.
 * A drag records the pointer and the content at its start, then each move places the content from
 * those two values, clamps it and raises the event.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"

namespace pelmora {

namespace engine {

namespace {
float axisOf(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

RectTransform& ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return *v;
  return RectTransform::require(sceneObject());
}

Rect ScrollRect::viewBounds() const { return viewRect().rect(); }

// Takes the box around the content's four world corners after bringing them into the view's space,
// so scale or rotation between the two is accounted for. Without content the result is a default
// Rect.
Rect ScrollRect::contentBounds() const {
  const RectTransform* c = content.get();
  if (!c) return {};
  auto corners = c->worldCorners();
  const Transform& view = viewRect().transform();
  // Starts inside out, so the first corner replaces both limits.
  Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (Vector3 w : corners) {
    Vector3 l = view.inverseTransformPoint(w);
    lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
    hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
  }
  return Rect::minMax(lo.x, lo.y, hi.x, hi.y);
}

float ScrollRect::normalized(int axis) const {
  Rect cb = contentBounds(), vb = viewBounds();
  float contentSize = axisOf(cb.size(), axis), viewSize = axisOf(vb.size(), axis);
  float contentMin = axisOf(cb.min(), axis), viewMin = axisOf(vb.min(), axis);
  // When the content fits there is no hidden length to divide by, so the answer is just one end or
  // the other.
  if (contentSize <= viewSize) return viewMin > contentMin ? 1.0f : 0.0f;
  // With content from -200 to 100 and a view from 0 to 100, this gives (0 + 200) / (300 - 100) =
  // 1: the upper edges meet.
  return (viewMin - contentMin) / (contentSize - viewSize);
}

float ScrollRect::horizontalNormalizedPosition() const { return normalized(0); }
float ScrollRect::verticalNormalizedPosition() const { return normalized(1); }

bool ScrollRect::moveTo(float value, int axis) {
  RectTransform* c = content.get();
  if (!c) return false;
  Rect cb = contentBounds(), vb = viewBounds();
  float hidden = axisOf(cb.size(), axis) - axisOf(vb.size(), axis);
  // The inverse of normalized(): with a view starting at 0, 200 hidden and a value of 0.25, the
  // content must start at -50.
  float wantedMin = axisOf(vb.min(), axis) - value * hidden;
  float shift = wantedMin - axisOf(cb.min(), axis);
  // Smaller shifts count as no move, so a setter given the current position raises no event.
  if (std::fabs(shift) < 1e-4f) return false;
  // The shift is in the viewport's space; move the content by it in its parent's space.
  const Transform& view = viewRect().transform();
  Vector3 delta = axis == 0 ? Vector3{shift, 0, 0} : Vector3{0, shift, 0};
  // The shift is a displacement, so it is transformed as a vector and the objects' positions do
  // not enter. A content without a parent takes the world vector as it is.
  Vector3 world = view.transformVector(delta);
  Transform& ct = c->transform();
  Vector3 local = ct.parent() ? ct.parent()->worldToLocalMatrix().multiplyVector(world) : world;
  Vector2 ap = c->anchoredPosition();
  c->setAnchoredPosition({ap.x + local.x, ap.y + local.y});
  return true;
}

void ScrollRect::clampContent() {
  if (movementType != MovementType::Clamped || !content) return;
  for (int axis = 0; axis < 2; ++axis) {
    // An axis with scrolling switched off keeps whatever position it has.
    if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
    float n = normalized(axis);
    Rect cb = contentBounds(), vb = viewBounds();
    bool fits = axisOf(cb.size(), axis) <= axisOf(vb.size(), axis);
    // A content smaller than the view stays at the near end (left, or top).
    float target = fits ? (axis == 0 ? 0.0f : 1.0f) : clamp01(n);
    if (fits) {
      // Lines up the left edges, or the top edges since y grows upwards. A view reaching up to 50
      // and content reaching up to 30 give a shift of 20.
      float edgeShift =
          axis == 0 ? axisOf(vb.min(), 0) - axisOf(cb.min(), 0) : axisOf(vb.max(), 1) - axisOf(cb.max(), 1);
      if (std::fabs(edgeShift) > 1e-4f) {
        Vector2 ap = content->anchoredPosition();
        Vector3 world = viewRect().transform().transformVector(axis == 0 ? Vector3{edgeShift, 0, 0}
                                                                         : Vector3{0, edgeShift, 0});
        Transform* p = content->transform().parent();
        Vector3 local = p ? p->worldToLocalMatrix().multiplyVector(world) : world;
        content->setAnchoredPosition({ap.x + local.x, ap.y + local.y});
      }
    } else if (target != n) {
      moveTo(target, axis);  // the drag raises the event once, after clamping
    }
  }
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
  if (!content || e.button != PointerButton::Left) return;
  Canvas* canvas = sceneObject().getComponentInParent<Canvas>();
  auto cam = canvas ? canvas->eventCamera() : std::nullopt;
  // If the pointer can't be projected onto the view, the method returns before dragging_ is set,
  // and later onDrag calls do nothing.
  if (!RectTransformUtility::screenPointToLocalPointInRectangle(viewRect(), e.position, cam ? &*cam : nullptr,
                                                                dragStartLocal_))
    return;
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Canvas* canvas = sceneObject().getComponentInParent<Canvas>();
  auto cam = canvas ? canvas->eventCamera() : std::nullopt;
  Vector2 local;
  if (!RectTransformUtility::screenPointToLocalPointInRectangle(viewRect(), e.position, cam ? &*cam : nullptr,
                                                                local))
    return;
  // Measured from the start of the drag, not from the last event. After pulling past a clamped
  // edge, the content therefore stays put until the pointer has come back by the same distance.
  Vector2 d = local - dragStartLocal_;
  Vector2 next = contentStart_ + Vector2{horizontal ? d.x : 0, vertical ? d.y : 0};
  content->setAnchoredPosition(next);
  clampContent();
  onValueChanged.invoke(normalizedPosition());
}

void ScrollRect::onEndDrag(PointerEventData&) { dragging_ = false; }

PELMORA_COMPONENT(ScrollRect, "ScrollRect") {
  t.field("content", &ScrollRect::content);
  t.field("viewport", &ScrollRect::viewport);
  t.field("horizontal", &ScrollRect::horizontal);
  t.field("vertical", &ScrollRect::vertical);
  t.enumField("movementType", &ScrollRect::movementType,
              {{"Unrestricted", ScrollRect::MovementType::Unrestricted},
               {"Clamped", ScrollRect::MovementType::Clamped}});
}

}  // namespace engine

}  // namespace pelmora
