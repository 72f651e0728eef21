/*
 * Turns the live scene into plain values for code that plays or solves levels, and prepares a
 * world for a new run. The stage reader joins the layout from readStage with a walk over the lane
 * root's children, keeping the colliders the swimmer could touch. The swimmer model instead keeps
 * a query that moves the real player for a moment, so it depends on the scene staying loaded. Much
 * here goes through the GameManager and UIMain singletons, so loadGameScene has to come before the
 * functions that need them.
 */
#include "app/GameProbe.h"

#include "engine/base/Errors.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/GamePause.h"
#include "game/Player.h"
#include "game/StagePieces.h"
#include "game/StageReport.h"
#include "game/UIMain.h"
#include "ui/UIWindowManager.h"

namespace pelmora {

namespace app {

using engine::SceneObject;
using engine::Vector3;

namespace {

// Both flags are gathered over all live colliders of the swimmer. With swimmerBody set and
// swimmerTrigger not, a stage collider counts only if it is a trigger itself.
struct ContactRule {
  bool swimmerTrigger = false;
  bool swimmerBody = false;
  // The physics step looks at a pair only when one side has a body, and the swimmer hears of it
  // as a trigger contact only when one side is a trigger.
  bool reaches(const engine::Collider& c) const {
    return (swimmerTrigger || c.isTrigger()) && (swimmerBody || c.attachedRigidbody() != nullptr);
  }
};

std::vector<engine::Collider*> liveColliders(const SceneObject& root) {
  std::vector<engine::Collider*> out;
  for (engine::Collider* c : root.getComponentsInChildren<engine::Collider>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

}  // namespace

StageModel readStageModel(const GameManager& manager, const Player& player, int level) {
  const ::pelmora::StageLayout layout = readStage(manager, level);
  StageModel m;
  m.level = level;
  m.segmentZ = layout.segments;
  if (layout.goal) m.goalZ = *layout.goal;
  for (const auto& t : layout.traps) {
    std::string name;
    // A negative index or an empty prefab slot leaves the name empty; the trap is still listed.
    if (t.templateIndex >= 0 && manager.trapPrefabs[static_cast<std::size_t>(t.templateIndex)])
      name = manager.trapPrefabs[static_cast<std::size_t>(t.templateIndex)]->objectName();
    m.traps.push_back({t.position, t.templateIndex, name});
  }
  m.coins = layout.cash;

  ContactRule rule;
  for (engine::Collider* c : liveColliders(player.sceneObject())) {
    rule.swimmerTrigger = rule.swimmerTrigger || c->isTrigger();
    rule.swimmerBody = rule.swimmerBody || c->attachedRigidbody() != nullptr;
  }
  const int trapLayer = engine::LayerMask::NameToLayer("Trap");
  const int cashLayer = engine::LayerMask::NameToLayer("Cash");
  // These count pieces in child order, so they match m.traps and m.coins only as long as readStage
  // lists the pieces in that order too.
  int trapIndex = 0, coinIndex = 0;
  for (engine::Transform* child : manager.laneRoot->transform().children()) {
    SceneObject& piece = child->sceneObject();
    // Pieces of a replaced stage stay under the lane root until the end of the frame, and
    // LevelLab::generate reads before that.
    if (piece.isDestroyRequested() || !piece.activeInHierarchy()) continue;
    if (const Tile* tile = piece.getComponent<Tile>()) {
      m.segmentSize.push_back(tile->size);
    }
    const bool isTrap = piece.getComponent<Trap>() != nullptr;
    const bool isCoin = piece.getComponent<Cash>() != nullptr;
    for (engine::Collider* c : liveColliders(piece)) {
      if (!rule.reaches(*c)) continue;
      // The same three tests the swimmer runs on the object it touched.
      const SceneObject& o = c->sceneObject();
      // The tests look at the collider's own object, not the piece, and are independent: one
      // collider can be recorded under several kinds.
      if (o.getComponent<Tile>() != nullptr) m.colliders.push_back({ContactKind::Goal, c->worldShape(), -1});
      if (o.layer() == trapLayer)
        m.colliders.push_back({ContactKind::Trap, c->worldShape(), isTrap ? trapIndex : -1});
      if (o.layer() == cashLayer)
        m.colliders.push_back({ContactKind::Cash, c->worldShape(), isCoin ? coinIndex : -1});
    }
    // Counted even when no collider was recorded. If the second of three traps has none in reach,
    // the third still gets index 2.
    trapIndex += isTrap;
    coinIndex += isCoin;
  }
  // The last segment is the goal.
  if (!m.segmentSize.empty()) {
    // Five tiles leave four segment sizes and one goal size, so the goal tile must be the last one
    // among the children.
    m.goalSize = m.segmentSize.back();
    m.segmentSize.pop_back();
  }
  return m;
}

SwimmerModel swimmerModel(Player& player) {
  SwimmerModel m;
  m.motion = player.motion();
  // A fixed start, so the model does not depend on where the player is now.
  m.start = {0, 3, 0};
  m.forward = player.transform().forward();
  engine::Ref<Player> ref(player);
  std::vector<engine::Ref<engine::Collider>> colliders;
  for (engine::Collider* c : liveColliders(player.sceneObject())) colliders.emplace_back(*c);
  // Each call moves the live player, so calls must not overlap or run beside a world step;
  // LevelLab::detachedSwimmer gives a copy for threads.
  m.shapesAt = [ref, colliders](Vector3 p) {
    std::vector<engine::Shape> out;
    if (!ref) return out;
    engine::Transform& t = ref->transform();
    const Vector3 saved = t.localPosition();
    t.setPosition(p);
    for (const auto& c : colliders)
      if (c) out.push_back(c->worldShape());
    // The local position was saved, so putting it back needs no conversion through a parent and
    // returns the exact value.
    t.setLocalPosition(saved);
    return out;
  };
  measureSwimmer(m);
  return m;
}

std::optional<int> visiblePanel() {
  if (!UIMain::instance) return std::nullopt;
  std::optional<int> shown;
  const auto& roots = UIMain::instance->stepRoots;
  for (std::size_t i = 0; i < roots.size(); ++i)
    if (roots[i] && roots[i]->activeInHierarchy()) {
      // A second active panel makes the answer ambiguous: with panels 0 and 2 active the result is
      // empty.
      if (shown) return std::nullopt;
      shown = static_cast<int>(i);
    }
  return shown;
}

std::optional<engine::Vector2> screenCenter(const engine::RectTransform& rect) {
  const engine::Canvas* canvas = nullptr;
  for (const engine::Transform* t = &rect.transform(); t && !canvas; t = t->parent())
    canvas = t->sceneObject().getComponent<engine::Canvas>();
  if (!canvas) return std::nullopt;
  std::optional<engine::CameraView> cam = const_cast<engine::Canvas*>(canvas)->rootCanvas().eventCamera();
  engine::Vector2 sum;
  for (const Vector3& corner : rect.worldCorners())
    sum = sum + engine::RectTransformUtility::worldToScreenPoint(cam ? &*cam : nullptr, corner);
  // The mean of the four projected corners: x values 100, 300, 300 and 100 sum to 800 and give
  // 200.
  return sum * 0.25f;
}

namespace {
std::size_t subtreeSize(const engine::Transform& t) {
  std::size_t n = 1;
  for (const engine::Transform* c : t.children()) n += subtreeSize(*c);
  return n;
}
}  // namespace

std::size_t objectsBesideStage(const engine::World& world) {
  std::size_t lane = 0;
  // The lane root itself is taken off the count, so it stays among the outside objects: 120 live
  // objects and a subtree of 41 give 80.
  if (GameManager::instance && GameManager::instance->laneRoot)
    lane = subtreeSize(GameManager::instance->laneRoot->transform()) - 1;
  return world.liveObjectCount() - lane;
}

void loadGameScene(engine::World& world, const std::string& scene) {
  GameData::OnEditorInit();
  UIWindowManager::OnEditorInit();
  // Called to discard a leftover request, which would otherwise make Host::frame return false on
  // the new run's first frame.
  GamePause::TakeQuitRequest();
  world.loadScene(scene);
}

GameManager& requireManager() {
  if (!GameManager::instance) throw engine::MissingReferenceError("The scene has no GameManager");
  return *GameManager::instance;
}

// Fails on the manager first, so the error names the outermost missing object.
Player& requirePlayer() {
  GameManager& gm = requireManager();
  if (!gm.player) throw engine::MissingReferenceError("The GameManager has no player");
  return *gm.player;
}

}  // namespace app

}  // namespace pelmora
