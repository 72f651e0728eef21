// A grid layout whose cells scale with the laid-out rectangle: at m_DefaultGridSize the cells
// are m_CellSize, elsewhere scaled by the rectangle's size over it. The cells stretch to fill
// the whole rectangle; each child is then scaled in its cell (the horizontal pass scales the
// cell once and the vertical pass scales the result again).
#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/ui/LayoutGroup.h"

namespace pelmora {

/// A grid layout whose cells scale with the laid-out rectangle: m_CellSize at m_DefaultGridSize, and
/// in proportion to the rectangle's size elsewhere, so a menu keeps its look on every screen.
class ScaledGridLayoutGroup : public engine::LayoutGroup {
 public:
  /// The corner the first cell is placed in.
  using Corner = engine::GridLayoutGroup::Corner;
  /// The direction cells are filled in first.
  using Axis = engine::GridLayoutGroup::Axis;
  /// Whether the column or row count is fixed or follows from the rectangle.
  using Constraint = engine::GridLayoutGroup::Constraint;

  /// Where the first cell goes (scene field).
  Corner m_StartCorner = Corner::UpperLeft;
  /// Fill rows first (Horizontal) or columns first (scene field).
  Axis m_StartAxis = Axis::Horizontal;
  /// Cell size in canvas units at m_DefaultGridSize (scene field).
  engine::Vector2 m_CellSize{100, 100};
  /// The rectangle size at which cells are exactly m_CellSize; both parts must be non-zero.
  engine::Vector2 m_DefaultGridSize{1000, 1000};
  /// Gap between cells in canvas units (scene field).
  engine::Vector2 m_Spacing{0, 0};
  /// What m_ConstraintCount fixes, if anything (scene field).
  Constraint m_Constraint = Constraint::Flexible;
  /// Columns or rows for a fixed constraint; values below 1 count as 1.
  int32_t m_ConstraintCount = 2;

  // Setting a property marks the layout for rebuilding when the value changes.
  /// See m_StartCorner.
  Corner startCorner() const { return m_StartCorner; }
  /// Sets m_StartCorner; a change marks the layout for rebuilding.
  void startCorner(Corner v) { setProperty(m_StartCorner, v); }
  /// See m_StartAxis.
  Axis startAxis() const { return m_StartAxis; }
  /// Sets m_StartAxis; a change marks the layout for rebuilding.
  void startAxis(Axis v) { setProperty(m_StartAxis, v); }
  /// See m_CellSize.
  engine::Vector2 cellSize() const { return m_CellSize; }
  /// Sets m_CellSize; a change marks the layout for rebuilding.
  void cellSize(engine::Vector2 v) { setProperty(m_CellSize, v); }
  /// See m_DefaultGridSize.
  engine::Vector2 defaultGridSize() const { return m_DefaultGridSize; }
  /// Sets m_DefaultGridSize; a change marks the layout for rebuilding.
  void defaultGridSize(engine::Vector2 v) { setProperty(m_DefaultGridSize, v); }
  /// See m_Spacing.
  engine::Vector2 spacing() const { return m_Spacing; }
  /// Sets m_Spacing; a change marks the layout for rebuilding.
  void spacing(engine::Vector2 v) { setProperty(m_Spacing, v); }
  /// See m_Constraint.
  Constraint constraint() const { return m_Constraint; }
  /// Sets m_Constraint; a change marks the layout for rebuilding.
  void constraint(Constraint v) { setProperty(m_Constraint, v); }
  /// See m_ConstraintCount.
  int32_t constraintCount() const { return m_ConstraintCount; }
  /// Stored as given, without a lower bound (counts below 1 lay out as 1).
  void constraintCount(int32_t v) { setProperty(m_ConstraintCount, v); }

  void calculateLayoutInputHorizontal() override;
  /// Reports the height of the rows the children need at the unscaled cell size.
  void calculateLayoutInputVertical() override;
  /// Sizes every child to the scaled cell and takes over its anchors, position and size.
  void setLayoutHorizontal() override;
  /// Places the children in their cells, stretched to fill the rectangle, from the start corner.
  void setLayoutVertical() override;

 private:
  int32_t count() const { return m_ConstraintCount < 1 ? 1 : m_ConstraintCount; }
  engine::Vector2 scale() const;
};

}  // namespace pelmora
