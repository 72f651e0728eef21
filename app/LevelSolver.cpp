#include "app/LevelSolver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/base/Errors.h"
#include "engine/physics/Overlap.h"

namespace pelmora {

namespace app {

using engine::Shape;
using engine::Vector3;

Shape translated(const Shape& shape, Vector3 offset) {
  return std::visit(
      [&](auto s) -> Shape {
        using T = decltype(s);
        if constexpr (std::is_same_v<T, engine::CapsuleShape>) {
          s.a += offset;
          s.b += offset;
        } else {
          s.center += offset;
        }
        return s;
      },
      shape);
}

void measureSwimmer(SwimmerModel& m) {
  float reach = 0;
  bool first = true;
  engine::Bounds all;
  for (const Shape& s : m.shapesAt(m.start)) {
    engine::Bounds b = engine::boundsOf(s);
    for (Vector3 corner : {b.min(), b.max()}) reach = std::max(reach, (corner - m.start).magnitude());
    if (first) {
      all = b;
      first = false;
    } else {
      all.encapsulate(b.min());
      all.encapsulate(b.max());
    }
  }
  m.reach = reach + 0.01f;
  all.extents += Vector3(0.01f, 0.01f, 0.01f);
  m.boundsAtStart = all;
}

SwimmerModel rigidSwimmer(SwimmerMotion motion, Vector3 start, Vector3 forward, Vector3 origin,
                          std::vector<Shape> shapesAtOrigin) {
  SwimmerModel m;
  m.motion = motion;
  m.start = start;
  m.forward = forward;
  m.rigidShapes = shapesAtOrigin;
  m.rigidOrigin = origin;
  m.shapesAt = [origin, shapes = std::move(shapesAtOrigin)](Vector3 p) {
    std::vector<Shape> out;
    out.reserve(shapes.size());
    for (const Shape& s : shapes) out.push_back(translated(s, p - origin));
    return out;
  };
  measureSwimmer(m);
  return m;
}

SwimmerModel translatedSwimmer(SwimmerMotion motion, Vector3 start, std::vector<Shape> shapesAtStart) {
  return rigidSwimmer(motion, start, Vector3{0, 0, 1}, start, std::move(shapesAtStart));
}

// Named (not anonymous) so that SolverScratch::Buffers may hold them.
namespace solver_detail {

// The colliders near the lane position z, found through a list sorted by the start of their
// extent along z.
class ColliderIndex {
 public:
  // Rebuilt for each stage; keeps its memory.
  void rebuild(const StageModel& stage, bool withCash) {
    entries_.clear();
    long_.clear();
    maxLength_ = 0;
    for (std::size_t i = 0; i < stage.colliders.size(); ++i) {
      const StageCollider& c = stage.colliders[i];
      if (c.kind == ContactKind::Cash && !withCash) continue;
      engine::Bounds b = engine::boundsOf(c.shape);
      Entry e{b.min().z, b.max().z, b, &c};
      // The few long ones (segments) are looked at every time; the short ones by position.
      if (e.zMax - e.zMin > kShort) {
        long_.push_back(e);
      } else {
        entries_.push_back(e);
        maxLength_ = std::max(maxLength_, e.zMax - e.zMin);
      }
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.zMin < b.zMin; });
  }

  template <class F>
  void near(float z, float reach, F&& fn) const {
    // Entries starting after z + reach cannot reach; those starting before z - reach - maxLength
    // end before z - reach.
    const float lo = z - reach - maxLength_, hi = z + reach;
    auto it = std::lower_bound(entries_.begin(), entries_.end(), lo,
                               [](const Entry& e, float v) { return e.zMin < v; });
    for (; it != entries_.end() && it->zMin <= hi; ++it)
      if (it->zMax >= z - reach) fn(*it->collider, it->bounds);
    for (const Entry& e : long_)
      if (e.zMin <= hi && e.zMax >= z - reach) fn(*e.collider, e.bounds);
  }

 private:
  struct Entry {
    float zMin, zMax;
    engine::Bounds bounds;
    const StageCollider* collider;
  };
  static constexpr float kShort = 4;
  std::vector<Entry> entries_, long_;
  float maxLength_ = 0;
};

struct Contacts {
  bool goal = false;
  int trap = -1;  // lowest trap index touched, -1 none
  bool anyTrap() const { return trap >= 0; }
};

// Contacts the physics step would start with the swimmer at p (cash ignored unless `coins`).
// `shapes` is working memory for the swimmer's shapes at p.
Contacts contactsAt(const ColliderIndex& index, const SwimmerModel& model, Vector3 p, std::vector<int>* coins,
                    std::vector<Shape>& shapes) {
  Contacts out;
  bool shaped = false;
  const engine::Bounds reachBox(model.boundsAtStart.center + (p - model.start), model.boundsAtStart.size());
  index.near(p.z, model.reach, [&](const StageCollider& c, const engine::Bounds& b) {
    if (!reachBox.intersects(b)) return;
    if (!shaped) {
      if (model.rigidShapes.empty()) {
        shapes = model.shapesAt(p);
      } else {
        shapes.clear();
        for (const Shape& s : model.rigidShapes) shapes.push_back(translated(s, p - model.rigidOrigin));
      }
      shaped = true;
    }
    bool touching = false;
    for (const Shape& s : shapes)
      if (engine::overlaps(s, c.shape)) {
        touching = true;
        break;
      }
    if (!touching) return;
    switch (c.kind) {
      case ContactKind::Goal:
        out.goal = true;
        break;
      case ContactKind::Trap:
        if (out.trap < 0 || c.index < out.trap) out.trap = c.index < 0 ? 0 : c.index;
        break;
      case ContactKind::Cash:
        if (coins) coins->push_back(c.index);
        break;
    }
  });
  return out;
}

// After the goal contact the swimmer stops and floats up; true when it surfaces untouched.
// `frames` gets the frames it took.
bool surfacesSafely(const ColliderIndex& index, const SwimmerModel& model, Vector3 p, float dt, int& frames,
                    int* trap, std::vector<Shape>& shapes) {
  frames = 0;
  // The goal frame's own update already floats it; contacts are then checked each frame.
  for (;;) {
    p = model.motion.stopped(p, dt);
    ++frames;
    Contacts c = contactsAt(index, model, p, nullptr, shapes);
    if (c.anyTrap()) {
      if (trap) *trap = c.trap;
      return false;
    }
    if (p.y >= 0) return true;
    if (frames > 100000) return false;
  }
}

std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

bool samePosition(const Vector3& a, const Vector3& b) {
  return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y) && bits(a.z) == bits(b.z);
}

struct Node {
  Vector3 p;
  int parent;
  bool held;
  // Among schedules reaching the same position, the bot prefers more coins, then fewer presses,
  // then fewer held frames (a swimmer that stays up unless it must dive).
  int coins;
  int toggles;
  int heldFrames;
  int lastCoin;  // coins lie in generation order along z: one with a higher index is new
  bool betterThan(const Node& o) const {
    if (coins != o.coins) return coins > o.coins;
    if (toggles != o.toggles) return toggles < o.toggles;
    return heldFrames < o.heldFrames;
  }
};

// Every frame's nodes, one frame after the other: frame k is nodes[start[k]] on.
struct Frames {
  std::vector<Node> nodes;
  std::vector<std::size_t> start;
  const Node& at(int k, int i) const {
    return nodes[start[static_cast<std::size_t>(k)] + static_cast<std::size_t>(i)];
  }
};

// The holds that lead to node `i` of frame `k`.
std::vector<bool> scheduleTo(const Frames& frames, int k, int i) {
  std::vector<bool> schedule(static_cast<std::size_t>(k), false);
  for (int f = k; f > 0; --f) {
    const Node& n = frames.at(f, i);
    schedule[static_cast<std::size_t>(f - 1)] = n.held;
    i = n.parent;
  }
  return schedule;
}

}  // namespace solver_detail

struct SolverScratch::Buffers {
  solver_detail::ColliderIndex index;
  solver_detail::Frames frames;
  std::vector<solver_detail::Node> next;
  std::vector<int> touched;
  std::vector<Shape> shapes;
};

SolverScratch::SolverScratch() : buffers_(std::make_unique<Buffers>()) {}
SolverScratch::~SolverScratch() = default;

namespace solver_detail {

SolveResult searchStage(const StageModel& stage, const SwimmerModel& model, const SolveOptions& options,
                        SolverScratch::Buffers& b) {
  SolveResult result;
  ColliderIndex& index = b.index;
  index.rebuild(stage, !options.seekTrap);
  Frames& frames = b.frames;
  frames.nodes.clear();
  frames.start.clear();
  frames.start.push_back(0);
  frames.nodes.push_back(Node{model.start, -1, false, 0, 0, 0, -1});
  std::vector<Node>& next = b.next;
  std::vector<int>& touched = b.touched;
  std::vector<Shape>& shapes = b.shapes;

  for (int k = 0; k <= options.maxFrames; ++k) {
    // This frame's nodes are the last ones stored; nothing is stored while they are in use.
    const std::size_t count = frames.nodes.size() - frames.start.back();
    Node* const now = frames.nodes.data() + frames.start.back();
    result.peakStates = std::max(result.peakStates, count);
    next.clear();
    int killer = -1;
    int winner = -1;
    for (int i = 0; i < static_cast<int>(count); ++i) {
      Node& n = now[i];
      const Vector3 p = n.p;
      touched.clear();
      Contacts c = contactsAt(index, model, p, &touched, shapes);
      for (int coin : touched)
        if (coin > n.lastCoin) {
          ++n.coins;
          n.lastCoin = coin;
        }
      if (c.anyTrap() && options.seekTrap) {
        result.blockingTrap = c.trap;
        result.schedule = scheduleTo(frames, k, i);
        result.furthestFrame = k;
        result.furthestZ = p.z;
        return result;
      }
      if (c.anyTrap()) {
        if (killer < 0 || c.trap < killer) killer = c.trap;
        continue;
      }
      if (c.goal) {
        int surfacing = 0;
        int trap = -1;
        if (!options.seekTrap && surfacesSafely(index, model, p, options.dt, surfacing, &trap, shapes)) {
          if (winner < 0 || n.betterThan(now[winner])) winner = i;
        } else if (trap >= 0 && (killer < 0 || trap < killer)) {
          killer = trap;
        }
        continue;
      }
      for (bool held : {false, true})
        next.push_back({model.motion.live(p, model.forward, held, options.dt).position, i, held, n.coins,
                        n.toggles + (held != n.held ? 1 : 0), n.heldFrames + (held ? 1 : 0), n.lastCoin});
    }
    if (winner >= 0) {
      result.winnable = true;
      result.framesToGoal = k;
      result.coins = now[winner].coins;
      result.schedule = scheduleTo(frames, k, winner);
      result.furthestFrame = k;
      result.furthestZ = now[winner].p.z;
      return result;
    }
    if (next.empty()) {
      result.blockingTrap = killer;
      result.furthestFrame = k;
      result.furthestZ = count == 0 ? 0 : now[0].p.z;
      return result;
    }
    // One node per position: the best one.
    std::sort(next.begin(), next.end(), [](const Node& a, const Node& b) {
      if (a.p.z != b.p.z) return a.p.z < b.p.z;
      if (a.p.y != b.p.y) return a.p.y < b.p.y;
      if (a.p.x != b.p.x) return a.p.x < b.p.x;
      return a.betterThan(b);
    });
    // One node per state, the best of each group: equal positions, or (when merging) heights
    // within mergeHeights of the group's lowest.
    const float merge = options.mergeHeights;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < next.size();) {
      std::size_t best = i, j = i + 1;
      for (; j < next.size(); ++j) {
        const Node& a = next[i];
        const Node& b = next[j];
        const bool same =
            merge > 0 ? a.p.z == b.p.z && a.p.x == b.p.x && b.p.y - a.p.y <= merge : samePosition(a.p, b.p);
        if (!same) break;
        if (b.betterThan(next[best])) best = j;
      }
      next[kept++] = next[best];
      i = j;
    }
    next.resize(kept);
    result.furthestFrame = k + 1;
    result.furthestZ = next.front().p.z;
    // Motion that never settles (speeds that are not finite) would hold states without bound.
    if (frames.nodes.size() + next.size() > options.maxStates)
      throw engine::Error("level " + std::to_string(stage.level) + ": the solver gave up after " +
                          std::to_string(k + 1) + " frames holding more than " +
                          std::to_string(options.maxStates) +
                          " swimmer states (are the swimmer's speeds finite?)");
    frames.start.push_back(frames.nodes.size());
    frames.nodes.insert(frames.nodes.end(), next.begin(), next.end());
  }
  return result;  // ran out of frames
}

}  // namespace solver_detail

SolveResult solveStage(const StageModel& stage, const SwimmerModel& model, const SolveOptions& options,
                       SolverScratch* scratch) {
  std::optional<SolverScratch> own;
  if (!scratch) scratch = &own.emplace();
  if (options.mergeHeights > 0) {
    SolveResult merged = solver_detail::searchStage(stage, model, options, scratch->buffers());
    const ReplayResult::Outcome wanted =
        options.seekTrap ? ReplayResult::Outcome::Trap : ReplayResult::Outcome::Win;
    const bool found = options.seekTrap ? merged.blockingTrap >= 0 : merged.winnable;
    if (found && replaySchedule(stage, model, merged.schedule, options, scratch).outcome == wanted)
      return merged;
  }
  SolveOptions exact = options;
  exact.mergeHeights = 0;
  return solver_detail::searchStage(stage, model, exact, scratch->buffers());
}

ReplayResult replaySchedule(const StageModel& stage, const SwimmerModel& model,
                            const std::vector<bool>& schedule, const SolveOptions& options,
                            SolverScratch* scratch) {
  std::optional<SolverScratch> own;
  if (!scratch) scratch = &own.emplace();
  SolverScratch::Buffers& b = scratch->buffers();
  ReplayResult r;
  solver_detail::ColliderIndex& index = b.index;
  index.rebuild(stage, true);
  Vector3 p = model.start;
  std::vector<int>& touched = b.touched;
  touched.clear();
  std::vector<Shape>& shapes = b.shapes;
  auto collect = [&] {
    // A coin is gone once touched: later frames of the same overlap start nothing.
    for (int coin : touched)
      if (std::find(r.coins.begin(), r.coins.end(), coin) == r.coins.end()) r.coins.push_back(coin);
    touched.clear();
  };
  for (int k = 0; k <= options.maxFrames; ++k) {
    solver_detail::Contacts c = solver_detail::contactsAt(index, model, p, &touched, shapes);
    collect();
    r.frames = k;
    if (c.anyTrap()) {
      r.outcome = ReplayResult::Outcome::Trap;
      r.trap = c.trap;
      return r;
    }
    if (c.goal) {
      int surfacing = 0;
      int trap = -1;
      if (solver_detail::surfacesSafely(index, model, p, options.dt, surfacing, &trap, shapes)) {
        r.outcome = ReplayResult::Outcome::Win;
      } else {
        r.outcome = ReplayResult::Outcome::Trap;
        r.trap = trap;
      }
      return r;
    }
    const bool held = static_cast<std::size_t>(k) < schedule.size() && schedule[static_cast<std::size_t>(k)];
    p = model.motion.live(p, model.forward, held, options.dt).position;
    r.path.push_back(p);
  }
  return r;
}

}  // namespace app

}  // namespace pelmora
