/*
 * Lays out trees of UI rectangles one axis at a time. For each axis a calculation pass runs from
 * the children up, then a control pass runs from the parent down, and the horizontal axis is
 * finished before the vertical one starts. A group gathers its children in the horizontal
 * calculation, and the later passes reuse that list. Changes don't lay anything out directly: they
 * mark the topmost affected rectangle with the UISystem. GridLayoutGroup builds on this by
 * counting columns and rows, then placing fixed-size cells.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/ReflectionJson.h"
#include "engine/core/World.h"
#include "engine/ui/UISystem.h"

namespace pelmora {

namespace engine {

namespace {

template <class I>
std::vector<I*> enabledOn(const RectTransform& rect) {
  std::vector<I*> out;
  for (Component* c : rect.sceneObject().components())
    if (auto* i = dynamic_cast<I*>(c); i && c->isActiveAndEnabled()) out.push_back(i);
  return out;
}

std::vector<RectTransform*> activeChildRects(const RectTransform& rect) {
  std::vector<RectTransform*> out;
  for (Transform* t : rect.transform().children())
    if (t->sceneObject().activeInHierarchy())
      if (RectTransform* r = RectTransform::of(t->sceneObject())) out.push_back(r);
  return out;
}

// Calls action on the enabled layout elements of the subtree, children before parents. The descent
// stops at a rectangle without an enabled layout group, since nothing there depends on its
// children's sizes.
template <class F>
void performLayoutCalculation(RectTransform& rect, F&& action) {
  if (!rect.sceneObject().activeInHierarchy()) return;
  auto elements = enabledOn<ILayoutElement>(rect);
  // A group's input depends on its children's, so they go first.
  if (!enabledOn<ILayoutGroup>(rect).empty())
    for (RectTransform* child : activeChildRects(rect)) performLayoutCalculation(*child, action);
  for (ILayoutElement* e : elements) action(*e);
}

template <class F>
void performLayoutControl(RectTransform& rect, F&& action) {
  if (!rect.sceneObject().activeInHierarchy()) return;
  auto controllers = enabledOn<ILayoutController>(rect);
  // Without a controller here, deeper controllers are roots of their own.
  if (controllers.empty()) return;
  // Self controllers go first, so the remaining controllers see this rectangle as they left it.
  // Children follow last because their own layout depends on what was set here.
  for (ILayoutController* c : controllers)
    if (dynamic_cast<ILayoutSelfController*>(c)) action(*c);
  for (ILayoutController* c : controllers)
    if (!dynamic_cast<ILayoutSelfController*>(c)) action(*c);
  for (RectTransform* child : activeChildRects(rect)) performLayoutControl(*child, action);
}

bool validLayoutGroup(const RectTransform* rect) { return rect && !enabledOn<ILayoutGroup>(*rect).empty(); }

}  // namespace

// Climbs while the parent has an enabled layout group, because a change in size can move siblings
// at each of those levels. For a label in a row inside a column, with groups on the row and the
// column, the column is marked.
void LayoutRebuilder::markLayoutForRebuild(RectTransform& rect) {
  if (rect.sceneObject().isTemplate() || !rect.sceneObject().activeInHierarchy()) return;
  RectTransform* root = &rect;
  while (validLayoutGroup(root->parentRect())) root = root->parentRect();
  // Nothing above or on this rectangle would react, so no rebuild is queued.
  if (root == &rect && enabledOn<ILayoutController>(rect).empty()) return;
  UISystem::of(rect.world()).markLayoutRootForRebuild(*root);
}

// Runs the four passes at once on this rectangle and below, without climbing to a root. The order
// matters: heights may depend on widths, as in a flexible grid, whose row count comes from the
// width set in the second pass.
void LayoutRebuilder::forceRebuildLayoutImmediate(RectTransform& rect) {
  performLayoutCalculation(rect, [](ILayoutElement& e) { e.calculateLayoutInputHorizontal(); });
  performLayoutControl(rect, [](ILayoutController& c) { c.setLayoutHorizontal(); });
  performLayoutCalculation(rect, [](ILayoutElement& e) { e.calculateLayoutInputVertical(); });
  performLayoutControl(rect, [](ILayoutController& c) { c.setLayoutVertical(); });
}

// ---- LayoutGroup ----------------------------------------------------------------------------

void LayoutGroup::calculateLayoutInputHorizontal() {
  // Subclasses that override this must call it first, since rectChildren() is refreshed here and
  // the other three passes read it. Inactive children are left out and take no cell.
  rectChildren_ = activeChildRects(rectTransform());
  m_Tracker.clear();
}

void LayoutGroup::setLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totals_[axis] = {totalMin, totalPreferred, totalFlexible};
}

float LayoutGroup::getAlignmentOnAxis(int axis) const {
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
}

// Padding is added here, so callers pass the content size alone. With width 300, padding 10 on
// both sides and content 200, the surplus is 80, and centred content starts at 10 + 40 = 50.
// Content that is too large makes the surplus negative, and centring then lets it overflow on both
// sides.
float LayoutGroup::getStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float required =
      requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  Rect r = rectTransform().rect();
  float available = axis == 0 ? r.width : r.height;
  float surplus = available - required;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * getAlignmentOnAxis(axis);
}

// Keeps the child's current sizeDelta as its size and claims just the anchors and the position on
// this axis. The overload below claims the size as well.
void LayoutGroup::setChildAlongAxis(RectTransform& rect, int axis, float pos) {
  m_Tracker.add(
      *this, rect,
      DrivenTransformProperties::Anchors | (axis == 0 ? DrivenTransformProperties::AnchoredPositionX
                                                      : DrivenTransformProperties::AnchoredPositionY));
  float size = axis == 0 ? rect.sizeDelta().x : rect.sizeDelta().y;
  rect.setInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                     size);
}

void LayoutGroup::setChildAlongAxis(RectTransform& rect, int axis, float pos, float size) {
  m_Tracker.add(
      *this, rect,
      DrivenTransformProperties::Anchors |
          (axis == 0 ? DrivenTransformProperties::AnchoredPositionX | DrivenTransformProperties::SizeDeltaX
                     : DrivenTransformProperties::AnchoredPositionY | DrivenTransformProperties::SizeDeltaY));
  rect.setInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                     size);
}

void LayoutGroup::setDirty() {
  if (!isActiveAndEnabled()) return;
  LayoutRebuilder::markLayoutForRebuild(rectTransform());
}

// Reading the answer also stores the new signature, so a second call without changes returns false
// and the caller has to act on the first true. The first call after enabling returns true because
// no signature is known yet.
bool LayoutGroup::takeStructureChange() {
  // FNV-1a over the rectangle's size and the identities and activity of the children.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  Rect r = rectTransform().rect();
  std::uint32_t w = 0, hh = 0;
  // The bits of the floats are hashed, so even a tiny change in size counts.
  std::memcpy(&w, &r.width, 4);
  std::memcpy(&hh, &r.height, 4);
  mix(w);
  mix(hh);
  for (Transform* t : transform().children()) {
    // The generation distinguishes a new child that reuses an old index. Mixing depends on order,
    // so reordering the children changes the hash too.
    mix((static_cast<std::uint64_t>(t->handle().index) << 32) | t->handle().generation);
    mix(t->sceneObject().activeSelf() ? 1 : 2);
  }
  bool changed = !signatureKnown_ || h != signature_;
  signature_ = h;
  signatureKnown_ = true;
  return changed;
}

void LayoutGroup::onEnable() {
  RectTransform::require(sceneObject());
  UISystem::of(world()).addLayoutGroup(*this);
  setDirty();
}

void LayoutGroup::onDisable() {
  m_Tracker.clear();
  if (auto* ui = world().findSystem<UISystem>()) ui->removeLayoutGroup(*this);
  // Forgetting the signature makes the next enable report a change even if nothing moved
  // meanwhile.
  signatureKnown_ = false;
  // The group has dropped out of the layout, so the rebuild is requested from the parent, whose
  // own group may need to close up.
  if (RectTransform* parent = rectTransform().parentRect()) LayoutRebuilder::markLayoutForRebuild(*parent);
}

// ---- GridLayoutGroup ------------------------------------------------------------------------

namespace {
// Division rounded up, with a small allowance so that float error in an exact quotient doesn't add
// a line: 7 over 3 gives 3, and 6 over 3 stays 2.
int ceilCount(int n, int cc) {
  return static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(cc) - 0.001f));
}
}  // namespace

void GridLayoutGroup::calculateLayoutInputHorizontal() {
  LayoutGroup::calculateLayoutInputHorizontal();
  int n = static_cast<int>(rectChildren().size());
  int minColumns = 0, preferredColumns = 0;
  if (constraint_ == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = constraintCount_;
  } else if (constraint_ == Constraint::FixedRowCount) {
    minColumns = preferredColumns = ceilCount(n, constraintCount_);
  } else {
    // A flexible grid can shrink to one column but prefers a roughly square shape: 10 children ask
    // for 4 columns.
    minColumns = 1;
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
  }
  float pad = static_cast<float>(padding.horizontal());
  // One spacing is taken off because gaps lie only between columns: 3 columns of 100 with spacing
  // 10 and padding 20 need 20 + 330 - 10 = 340.
  setLayoutInputForAxis(pad + (cellSize_.x + spacing_.x) * minColumns - spacing_.x,
                        pad + (cellSize_.x + spacing_.x) * preferredColumns - spacing_.x, -1, 0);
}

void GridLayoutGroup::calculateLayoutInputVertical() {
  int n = static_cast<int>(rectChildren().size());
  int rows = 0;
  if (constraint_ == Constraint::FixedColumnCount) {
    rows = ceilCount(n, constraintCount_);
  } else if (constraint_ == Constraint::FixedRowCount) {
    rows = constraintCount_;
  } else {
    // This width must already be final, so the horizontal control pass has to come first. Adding
    // one spacing makes up for the last column having no gap: width 340, padding 20, cells of 100
    // and spacing 10 give 330 / 110 = 3 columns. The 0.001 keeps an exact fit from being rounded
    // down.
    float width = rectTransform().rect().width;
    int columns =
        std::max(1, static_cast<int>(std::floor((width - padding.horizontal() + spacing_.x + 0.001f) /
                                                (cellSize_.x + spacing_.x))));
    rows = static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(columns)));
  }
  float minSpace = static_cast<float>(padding.vertical()) + (cellSize_.y + spacing_.y) * rows - spacing_.y;
  setLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::setCellsAlongAxis(int axis) {
  const auto& children = rectChildren();
  // The horizontal pass only sizes the cells; the vertical pass places them, once the width of
  // the group is known on both axes.
  if (axis == 0) {
    for (RectTransform* child : children) {
      m_Tracker.add(*this, *child,
                    DrivenTransformProperties::Anchors | DrivenTransformProperties::AnchoredPosition |
                        DrivenTransformProperties::SizeDelta);
      child->setAnchors({0, 1}, {0, 1});
      child->setSizeDelta(cellSize_);
    }
    return;
  }
  int n = static_cast<int>(children.size());
  if (n == 0) return;
  Rect r = rectTransform().rect();
  int cellCountX = 1, cellCountY = 1;
  if (constraint_ == Constraint::FixedColumnCount) {
    cellCountX = constraintCount_;
    if (n > cellCountX) cellCountY = ceilCount(n, cellCountX);
  } else if (constraint_ == Constraint::FixedRowCount) {
    cellCountY = constraintCount_;
    if (n > cellCountY) cellCountX = ceilCount(n, cellCountY);
  } else {
    // A step of zero or less can't be divided into the width, so all children count as fitting on
    // one line.
    if (cellSize_.x + spacing_.x <= 0)
      cellCountX = n;
    else
      cellCountX =
          std::max(1, static_cast<int>(std::floor((r.width - padding.horizontal() + spacing_.x + 0.001f) /
                                                  (cellSize_.x + spacing_.x))));
    if (cellSize_.y + spacing_.y <= 0)
      cellCountY = n;
    else
      cellCountY =
          std::max(1, static_cast<int>(std::floor((r.height - padding.vertical() + spacing_.y + 0.001f) /
                                                  (cellSize_.y + spacing_.y))));
  }
  // Splits the corner into right (1) and lower (1) flags. This needs the enum to count UpperLeft,
  // UpperRight, LowerLeft, LowerRight from 0.
  int cornerX = static_cast<int>(startCorner_) % 2, cornerY = static_cast<int>(startCorner_) / 2;
  // perMain is the number of cells before wrapping. The actual counts are limited to cells in use,
  // so 3 children in 5 fixed columns are aligned as a block 3 wide, not 5.
  int perMain = 0, actualX = 0, actualY = 0;
  if (startAxis_ == Axis::Horizontal) {
    perMain = cellCountX;
    actualX = std::clamp(cellCountX, 1, n);
    actualY = std::clamp(cellCountY, 1, ceilCount(n, perMain));
  } else {
    perMain = cellCountY;
    actualY = std::clamp(cellCountY, 1, n);
    actualX = std::clamp(cellCountX, 1, ceilCount(n, perMain));
  }
  Vector2 required{actualX * cellSize_.x + (actualX - 1) * spacing_.x,
                   actualY * cellSize_.y + (actualY - 1) * spacing_.y};
  Vector2 start{getStartOffset(0, required.x), getStartOffset(1, required.y)};
  for (int i = 0; i < n; ++i) {
    int px = startAxis_ == Axis::Horizontal ? i % perMain : i / perMain;
    int py = startAxis_ == Axis::Horizontal ? i / perMain : i % perMain;
    // Mirrors within the used block. With 7 children in 3 columns filled horizontally, child 5 is
    // at column 2, row 1; starting from the right puts it at column 3 - 1 - 2 = 0.
    if (cornerX == 1) px = actualX - 1 - px;
    if (cornerY == 1) py = actualY - 1 - py;
    RectTransform& child = *children[static_cast<std::size_t>(i)];
    setChildAlongAxis(child, 0, start.x + (cellSize_.x + spacing_.x) * px, cellSize_.x);
    setChildAlongAxis(child, 1, start.y + (cellSize_.y + spacing_.y) * py, cellSize_.y);
  }
}

namespace {
void readPadding(LayoutGroup& g, const nlohmann::json& j, LoadContext& ctx) {
  // [left, right, top, bottom] or {"left": .., "right": .., "top": .., "bottom": ..}
  if (j.is_array() && j.size() == 4) {
    int* out[] = {&g.padding.left, &g.padding.right, &g.padding.top, &g.padding.bottom};
    for (std::size_t i = 0; i < 4; ++i) {
      if (!j[i].is_number_integer()) ctx.fail("padding values must be whole numbers");
      *out[i] = j[i].get<int>();
    }
    return;
  }
  // An array of any length other than four ends up here and is rejected too.
  if (!j.is_object()) ctx.fail("expected [left, right, top, bottom] or {\"left\": n, ...}");
  for (auto& [k, v] : j.items()) {
    // Sides missing from the object keep their present values. The code relies on ctx.fail() not
    // returning, since target is dereferenced after the check.
    int* target = k == "left"     ? &g.padding.left
                  : k == "right"  ? &g.padding.right
                  : k == "top"    ? &g.padding.top
                  : k == "bottom" ? &g.padding.bottom
                                  : nullptr;
    if (!target) ctx.fail("unknown padding side \"" + k + "\"");
    if (!v.is_number_integer()) ctx.fail("padding values must be whole numbers");
    *target = v.get<int>();
  }
}
}  // namespace

PELMORA_COMPONENT(LayoutGroup, "LayoutGroup") {
  t.field("padding", readPadding);
  std::vector<std::pair<std::string, TextAnchor>> anchors;
  // kTextAnchorNames must follow the enum's order, the same numbering getAlignmentOnAxis() does
  // its arithmetic on.
  for (int i = 0; i < 9; ++i) anchors.emplace_back(kTextAnchorNames[i], static_cast<TextAnchor>(i));
  t.enumField("childAlignment", &LayoutGroup::childAlignment, anchors);
}

struct GridLayoutGroupFields {
  static void describe(TypeBuilder<GridLayoutGroup>& t) {
    t.base<LayoutGroup>();
    t.enumField("startCorner", &GridLayoutGroup::startCorner_,
                {{"UpperLeft", GridLayoutGroup::Corner::UpperLeft},
                 {"UpperRight", GridLayoutGroup::Corner::UpperRight},
                 {"LowerLeft", GridLayoutGroup::Corner::LowerLeft},
                 {"LowerRight", GridLayoutGroup::Corner::LowerRight}});
    t.enumField(
        "startAxis", &GridLayoutGroup::startAxis_,
        {{"Horizontal", GridLayoutGroup::Axis::Horizontal}, {"Vertical", GridLayoutGroup::Axis::Vertical}});
    t.field("cellSize", &GridLayoutGroup::cellSize_);
    t.field("spacing", &GridLayoutGroup::spacing_);
    t.enumField("constraint", &GridLayoutGroup::constraint_,
                {{"Flexible", GridLayoutGroup::Constraint::Flexible},
                 {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                 {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}});
    t.field("constraintCount", [](GridLayoutGroup& g, const nlohmann::json& j, LoadContext& ctx) {
      // The type is tested before the value is read. Zero must be refused because the count is
      // used as a divisor in ceilCount() and when children are assigned to rows and columns.
      if (!j.is_number_integer() || j.get<int>() < 1)
        ctx.fail("constraintCount must be a whole number of at least 1");
      g.constraintCount_ = j.get<int>();
    });
  }
};

PELMORA_COMPONENT(GridLayoutGroup, "GridLayoutGroup") { GridLayoutGroupFields::describe(t); }

}  // namespace engine

}  // namespace pelmora
