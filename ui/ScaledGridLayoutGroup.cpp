/*
 * Arranges child rectangles in a grid whose cells follow the size of the group's own rectangle.
 * The two calculate methods report the wanted size from the unscaled m_CellSize and the
 * constraint. setLayoutHorizontal then pins and sizes the children on both axes, and
 * setLayoutVertical places them on both axes, reading back the sizes set before. The horizontal
 * steps therefore have to run before the vertical ones.
 */
#include "ui/ScaledGridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"

namespace pelmora {

using namespace engine;

namespace {
// Divides and rounds up: 7 over 3 gives 3. The small subtraction keeps a quotient that rounding
// pushed just above a whole number from adding a line, so 6 over 3 stays 2. `cc` must not be 0.
int ceilDiv(int n, int cc) {
  return static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(cc) - 0.001f));
}
// The last column has no gap after it, so one spacing is added to the width before dividing by
// cell plus spacing. Width 330, padding 10, cell 100 and spacing 10 give 330 / 110 = 3 columns;
// the 0.001 keeps such an exact fit from rounding down to 2. A width too small for one cell still
// gives 1.
int flexibleColumns(float width, float padH, Vector2 cell, Vector2 sp) {
  return std::max(1, static_cast<int>(std::floor((width - padH + sp.x + 0.001f) / (cell.x + sp.x))));
}
}  // namespace

// The group's size relative to m_DefaultGridSize, per axis: a 600 x 400 rectangle with a default
// of 300 x 400 gives (2, 1). Neither component of the default may be 0.
Vector2 ScaledGridLayoutGroup::scale() const {
  Rect r = rectTransform().rect();
  return {r.width / m_DefaultGridSize.x, r.height / m_DefaultGridSize.y};
}

void ScaledGridLayoutGroup::calculateLayoutInputHorizontal() {
  LayoutGroup::calculateLayoutInputHorizontal();
  int n = static_cast<int>(rectChildren().size());
  int minColumns = 0, preferredColumns = 0;
  switch (m_Constraint) {
    case Constraint::FixedColumnCount:
      minColumns = preferredColumns = count();
      break;
    case Constraint::FixedRowCount:
      minColumns = preferredColumns = ceilDiv(n, count());
      break;
    case Constraint::Flexible:
      minColumns = 1;
      // Aims at a roughly square grid: 10 children prefer 4 columns.
      preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
      break;
  }
  // `c` columns have c - 1 gaps, so one spacing is taken off: 3 columns of 100 with spacing 10
  // need 320 plus padding.
  auto width = [&](int c) { return padding.horizontal() + (m_CellSize.x + m_Spacing.x) * c - m_Spacing.x; };
  setLayoutInputForAxis(width(minColumns), width(preferredColumns), -1, 0);
}

void ScaledGridLayoutGroup::calculateLayoutInputVertical() {
  int n = static_cast<int>(rectChildren().size());
  int rows = 0;
  switch (m_Constraint) {
    case Constraint::FixedRowCount:
      rows = count();
      break;
    case Constraint::FixedColumnCount:
      rows = ceilDiv(n, count());
      break;
    case Constraint::Flexible: {
      // Depends on the rectangle's current width, so the width must be settled before the height
      // is calculated.
      int k = flexibleColumns(rectTransform().rect().width, static_cast<float>(padding.horizontal()),
                              m_CellSize, m_Spacing);
      rows = static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(k)));
      break;
    }
  }
  float height = padding.vertical() + (m_CellSize.y + m_Spacing.y) * rows - m_Spacing.y;
  setLayoutInputForAxis(height, height, -1, 1);
}

void ScaledGridLayoutGroup::setLayoutHorizontal() {
  Vector2 s = scale();
  for (RectTransform* child : rectChildren()) {
    m_Tracker.add(*this, *child,
                  DrivenTransformProperties::Anchors | DrivenTransformProperties::AnchoredPosition |
                      DrivenTransformProperties::SizeDelta);
    // Both anchors sit at the parent's upper left corner, which makes the size delta below the
    // child's actual size.
    child->setAnchors({0, 1}, {0, 1});
    child->setSizeDelta({s.x * m_CellSize.x, s.y * m_CellSize.y});
  }
}

void ScaledGridLayoutGroup::setLayoutVertical() {
  const auto& children = rectChildren();
  int n = static_cast<int>(children.size());
  // Also protects the clamps below, whose upper bound would be 0 and so lie under their lower
  // bound of 1.
  if (n == 0) return;
  Rect r = rectTransform().rect();
  Vector2 s = scale();
  int cx = 1, cy = 1;
  switch (m_Constraint) {
    case Constraint::FixedColumnCount:
      cx = count();
      cy = ceilDiv(n, count());
      break;
    case Constraint::FixedRowCount:
      cy = count();
      cx = ceilDiv(n, count());
      break;
    case Constraint::Flexible:
      cx = flexibleColumns(r.width, static_cast<float>(padding.horizontal()), m_CellSize, m_Spacing);
      cy = std::max(1, static_cast<int>(std::floor((r.height - padding.vertical() + m_Spacing.y + 0.001f) /
                                                   (m_CellSize.y + m_Spacing.y))));
      break;
  }
  // `per` is the number of children in one line along the start axis; `ax` and `ay` are the
  // columns and rows in use. Five children with cx 3 and cy 4, filled horizontally, give per 3, ax
  // 3 and ay 2.
  int per = 0, ax = 0, ay = 0;
  if (m_StartAxis == Axis::Horizontal) {
    per = cx;
    ax = std::clamp(cx, 1, n);
    ay = std::clamp(cy, 1, static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(per))));
  } else {
    per = cy;
    ay = std::clamp(cy, 1, n);
    ax = std::clamp(cx, 1, static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(per))));
  }
  Vector2 required{ax * m_CellSize.x + (ax - 1) * m_Spacing.x, ay * m_CellSize.y + (ay - 1) * m_Spacing.y};
  float ox = getStartOffset(0, required.x), oy = getStartOffset(1, required.y);
  // Shares out the whole width after the gaps: width 320, spacing 10 and 3 columns give cells of
  // 100.
  float cw = (r.width - m_Spacing.x * (ax - 1)) / ax;
  float ch = (r.height - m_Spacing.y * (ay - 1)) / ay;
  bool flipX = m_StartCorner == Corner::UpperRight || m_StartCorner == Corner::LowerRight;
  bool flipY = m_StartCorner == Corner::LowerLeft || m_StartCorner == Corner::LowerRight;
  for (int i = 0; i < n; ++i) {
    // With per 3, child 4 lands in column 1, row 1; a vertical start axis swaps the two roles.
    int px = m_StartAxis == Axis::Horizontal ? i % per : i / per;
    int py = m_StartAxis == Axis::Horizontal ? i / per : i % per;
    // Mirrors the column for the right-hand corners: with cx 3, column 0 becomes 2.
    if (flipX) px = cx - 1 - px;
    if (flipY) py = cy - 1 - py;
    RectTransform& child = *children[static_cast<std::size_t>(i)];
    // Read before setChildAlongAxis is given the cell size, since the size delta set last is based
    // on this value.
    Vector2 size = child.rect().size();
    setChildAlongAxis(child, 0, ox + (cw + m_Spacing.x) * px, cw);
    setChildAlongAxis(child, 1, oy + (ch + m_Spacing.y) * py, ch);
    child.setSizeDelta({s.x * size.x, s.y * size.y});
  }
}

PELMORA_COMPONENT(ScaledGridLayoutGroup, "ScaledGridLayoutGroup") {
  t.base<LayoutGroup>();
  using C = ScaledGridLayoutGroup;
  t.enumField("m_StartCorner", &C::m_StartCorner,
              {{"UpperLeft", C::Corner::UpperLeft},
               {"UpperRight", C::Corner::UpperRight},
               {"LowerLeft", C::Corner::LowerLeft},
               {"LowerRight", C::Corner::LowerRight}});
  t.enumField("m_StartAxis", &C::m_StartAxis,
              {{"Horizontal", C::Axis::Horizontal}, {"Vertical", C::Axis::Vertical}});
  t.field("m_CellSize", &C::m_CellSize);
  t.field("m_DefaultGridSize", &C::m_DefaultGridSize);
  t.field("m_Spacing", &C::m_Spacing);
  t.enumField("m_Constraint", &C::m_Constraint,
              {{"Flexible", C::Constraint::Flexible},
               {"FixedColumnCount", C::Constraint::FixedColumnCount},
               {"FixedRowCount", C::Constraint::FixedRowCount}});
  t.field("m_ConstraintCount", &C::m_ConstraintCount);
}

}  // namespace pelmora
