// A grid layout whose cells scale with the laid-out rectangle: at m_DefaultGridSize the cells
// are m_CellSize, elsewhere scaled by the rectangle's size over it. The cells stretch to fill
// the whole rectangle; each child is then scaled in its cell (the horizontal pass scales the
// cell once and the vertical pass scales the result again).
#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/ui/LayoutGroup.h"

class ScaledGridLayoutGroup : public engine::LayoutGroup {
 public:
  using Corner = engine::GridLayoutGroup::Corner;
  using Axis = engine::GridLayoutGroup::Axis;
  using Constraint = engine::GridLayoutGroup::Constraint;

  Corner m_StartCorner = Corner::UpperLeft;
  Axis m_StartAxis = Axis::Horizontal;
  engine::Vector2 m_CellSize{100, 100};
  engine::Vector2 m_DefaultGridSize{1000, 1000};
  engine::Vector2 m_Spacing{0, 0};
  Constraint m_Constraint = Constraint::Flexible;
  int32_t m_ConstraintCount = 2;

  // Setting a property marks the layout for rebuilding when the value changes.
  Corner startCorner() const { return m_StartCorner; }
  void startCorner(Corner v) { setProperty(m_StartCorner, v); }
  Axis startAxis() const { return m_StartAxis; }
  void startAxis(Axis v) { setProperty(m_StartAxis, v); }
  engine::Vector2 cellSize() const { return m_CellSize; }
  void cellSize(engine::Vector2 v) { setProperty(m_CellSize, v); }
  engine::Vector2 defaultGridSize() const { return m_DefaultGridSize; }
  void defaultGridSize(engine::Vector2 v) { setProperty(m_DefaultGridSize, v); }
  engine::Vector2 spacing() const { return m_Spacing; }
  void spacing(engine::Vector2 v) { setProperty(m_Spacing, v); }
  Constraint constraint() const { return m_Constraint; }
  void constraint(Constraint v) { setProperty(m_Constraint, v); }
  int32_t constraintCount() const { return m_ConstraintCount; }
  /// Stored as given, without a lower bound (counts below 1 lay out as 1).
  void constraintCount(int32_t v) { setProperty(m_ConstraintCount, v); }

  void calculateLayoutInputHorizontal() override;
  void calculateLayoutInputVertical() override;
  void setLayoutHorizontal() override;
  void setLayoutVertical() override;

 private:
  int32_t count() const { return m_ConstraintCount < 1 ? 1 : m_ConstraintCount; }
  engine::Vector2 scale() const;
};
