// Stage read-back, its JSON form and the stand-alone generator.
#include "game/StageReport.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "engine/core/Layers.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "game/GameManager.h"

namespace pelmora {

using engine::SceneObject;
using engine::Vector3;

// Generates a stage in a private world and turns it into plain data and JSON. generateStage has
// makeStageGenerator build a bare manager from the scene's settings and the options, runs
// DoGenStage on it, reads the lane root's children back and rejects coordinates that are not
// finite. The reading must happen while that world still exists; the layout holds only values, so
// it can outlive it. Child order matters throughout, since nothing but its place at the end tells
// the goal from a lane segment.
StageLayout readStage(const GameManager& manager, int32_t level) {
  StageLayout out;
  out.level = level;
  std::vector<float> tiles;
  const SceneObject& root = *manager.laneRoot;
  for (engine::Transform* child : root.transform().children()) {
    SceneObject& o = child->sceneObject();
    if (o.isDestroyRequested()) continue;
    const Vector3 p = o.transform().position();
    if (o.getComponent<Tile>()) {
      tiles.push_back(p.z);
    } else if (o.getComponent<Cash>()) {
      out.cash.push_back(p);
    } else if (o.getComponent<Trap>()) {
      StageLayout::TrapPlacement trap{p, -1};
      for (std::size_t i = 0; i < manager.trapPrefabs.size(); ++i) {
        const Trap* t = manager.trapPrefabs[i].get();
        // A clone of "Trap0" is found by the name "Trap0 (Clone)". The first match wins, so
        // templates sharing a name all report the lowest index; empty slots are skipped but still
        // count.
        if (t && o.name() == t->objectName() + " (Clone)") {
          trap.templateIndex = static_cast<int>(i);
          break;
        }
      }
      out.traps.push_back(trap);
    }
  }
  if (!tiles.empty()) {
    // Tiles at z 0, 50 and 100 give the segments 0 and 50 and the goal 100; a single tile is the
    // goal and leaves no segments.
    out.goal = tiles.back();
    tiles.pop_back();
  }
  out.segments = std::move(tiles);
  return out;
}

std::string floatJson(float value) {
  if (!std::isfinite(value)) return "null";
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that round-trips, whatever the locale.
  // It adds no terminating zero, so the string is cut at `end`.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 32 characters hold any float
  return std::string(buffer, end);
}

// Commas go before each element but the first, so an empty list prints as []. A coordinate that is
// not finite becomes null through floatJson.
std::string toJson(const StageLayout& stage) {
  std::string s = "{\"level\":" + std::to_string(stage.level) + ",\"segments\":[";
  for (std::size_t i = 0; i < stage.segments.size(); ++i)
    s += (i ? ",{\"z\":" : "{\"z\":") + floatJson(stage.segments[i]) + "}";
  s += "],\"goal\":";
  s += stage.goal ? "{\"z\":" + floatJson(*stage.goal) + "}" : std::string("null");
  auto xyz = [](Vector3 p) {
    return "\"x\":" + floatJson(p.x) + ",\"y\":" + floatJson(p.y) + ",\"z\":" + floatJson(p.z);
  };
  s += ",\"cash\":[";
  for (std::size_t i = 0; i < stage.cash.size(); ++i) s += (i ? ",{" : "{") + xyz(stage.cash[i]) + "}";
  s += "],\"traps\":[";
  for (std::size_t i = 0; i < stage.traps.size(); ++i)
    s += (i ? ",{" : "{") + xyz(stage.traps[i].position) +
         ",\"template\":" + std::to_string(stage.traps[i].templateIndex) + "}";
  s += "]}";
  return s;
}

namespace {

// Depth first, a parent before its children and the roots in order; the first manager found wins.
// Null when there is none.
const GameManager* findManager(const std::vector<SceneObject*>& roots) {
  std::function<const GameManager*(const SceneObject&)> search =
      [&](const SceneObject& o) -> const GameManager* {
    if (auto* gm = o.getComponent<GameManager>()) return gm;
    for (engine::Transform* c : o.transform().children())
      if (auto* gm = search(c->sceneObject())) return gm;
    return nullptr;
  };
  for (SceneObject* r : roots)
    if (auto* gm = search(*r)) return gm;
  return nullptr;
}

engine::Ref<Tile> standInTile(engine::World& world, const char* name, float size) {
  SceneObject& t = world.createTemplateObject(name);
  Tile& tile = t.addComponent<Tile>();
  tile.size = size;
  return engine::Ref<Tile>(tile);
}

}  // namespace

GameManager& makeStageGenerator(engine::World& world, const StageOptions& options) {
  // The scene is read as inert templates: nothing in it runs, only its settings are taken.
  const std::string file = options.scene + ".json";
  auto text = engine::Assets::readText(options.scene, {".json"});
  if (!text) throw engine::AssetError("Scene \"" + options.scene + "\" not found (looked for " + file + ")");
  const auto roots = engine::scenefile::readText(world, *text, file);
  const GameManager* shipped = findManager(roots);
  if (!shipped) throw engine::AssetError(file + ": the scene has no GameManager");

  // A manager that is never created or enabled: generation is all it is asked to do.
  SceneObject& holder = world.createObject("GameManager");
  // Comes before addComponent, so the manager is never attached to an active object.
  holder.setActive(false);
  GameManager& manager = holder.addComponent<GameManager>();
  manager.cashOffset = options.cashOffset.value_or(shipped->cashOffset);
  // A given size replaces the scene's template with an object carrying just a Tile of that size;
  // otherwise the manager refers to the scene's own template.
  manager.lanePrefab =
      options.segmentSize ? standInTile(world, "Lane", *options.segmentSize) : shipped->lanePrefab;
  manager.goalPrefab = options.goalSize ? standInTile(world, "Goal", *options.goalSize) : shipped->goalPrefab;
  manager.cashPrefab = shipped->cashPrefab;
  // A count of 0 is still an override: it leaves the list empty instead of falling back to the
  // scene's traps.
  if (options.trapTemplates) {
    const int trapLayer = engine::LayerMask::NameToLayer("Trap");
    manager.trapPrefabs.clear();
    for (int i = 0; i < *options.trapTemplates; ++i) {
      SceneObject& t = world.createTemplateObject("Trap" + std::to_string(i));
      if (trapLayer >= 0) t.setLayer(trapLayer);
      manager.trapPrefabs.emplace_back(t.addComponent<Trap>());
    }
  } else {
    manager.trapPrefabs = shipped->trapPrefabs;
  }
  // A fresh root, so readStage meets only what generation puts there.
  manager.laneRoot = engine::Ref<SceneObject>(world.createObject("LaneRoot"));
  return manager;
}

namespace {

// Large overrides (a segment of 3e38) sum to infinity; such a stage cannot be shown or placed.
void requireFinite(const StageLayout& s) {
  // An infinite z on the third segment reads "segment 2 lies at z = infinity": indexes count from
  // 0 in layout order. The first bad coordinate throws, and segments are checked before goal,
  // coins and traps.
  const auto check = [](const char* what, std::size_t index, const char* axis, float v) {
    if (std::isfinite(v)) return;
    throw engine::OverflowError(std::string(what) + " " + std::to_string(index) + " lies at " + axis + " = " +
                                (std::isnan(v) ? "NaN"
                                 : v > 0       ? "infinity"
                                               : "-infinity") +
                                ", beyond the range of coordinates; use smaller sizes or offsets");
  };
  for (std::size_t i = 0; i < s.segments.size(); ++i) check("segment", i, "z", s.segments[i]);
  if (s.goal) check("goal", 0, "z", *s.goal);
  const auto xyz = [&](const char* what, std::size_t i, engine::Vector3 p) {
    check(what, i, "x", p.x);
    check(what, i, "y", p.y);
    check(what, i, "z", p.z);
  };
  for (std::size_t i = 0; i < s.cash.size(); ++i) xyz("coin", i, s.cash[i]);
  for (std::size_t i = 0; i < s.traps.size(); ++i) xyz("trap", i, s.traps[i].position);
}

}  // namespace

StageLayout generateStage(const StageOptions& options) {
  engine::World world;
  GameManager& manager = makeStageGenerator(world, options);
  manager.DoGenStage(options.level);
  StageLayout stage = readStage(manager, options.level);
  requireFinite(stage);
  return stage;
}

}  // namespace pelmora
