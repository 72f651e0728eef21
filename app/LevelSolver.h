// Decides whether a level can be won: searches every hold/release schedule of the swimmer,
// frame by frame at a fixed frame time, against the stage's real collider shapes. The swimmer
// moves by SwimmerMotion (the rule Player runs), contacts start where the physics step would
// see them (at the positions of the previous frame's move), a trap contact loses, a goal contact
// stops the swimmer, which must then float up to the surface without touching a trap.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Shape.h"
#include "game/SwimmerMotion.h"

namespace pelmora {

namespace app {

/// What one collider of the stage does to the swimmer when it touches it.
enum class ContactKind { Trap, Goal, Cash };

struct StageCollider {
  ContactKind kind = ContactKind::Trap;
  engine::Shape shape;
  /// For traps: the trap's place in generation order; for coins: the coin's. -1 otherwise.
  int index = -1;
};

struct StageTrap {
  engine::Vector3 position;
  int templateIndex = 0;
  std::string templateName;
};

/// The generated stage as the solver and the atlas see it: the pieces and every collider.
struct StageModel {
  int level = 0;
  std::vector<float> segmentZ;  // centres, in order
  std::vector<float> segmentSize;
  float goalZ = 0, goalSize = 0;
  std::vector<StageTrap> traps;          // generation order
  std::vector<engine::Vector3> coins;    // generation order
  std::vector<StageCollider> colliders;  // every collider the swimmer can touch
};

struct SwimmerModel {
  SwimmerMotion motion;
  engine::Vector3 start{0, 3, 0};
  engine::Vector3 forward{0, 0, 1};
  /// The swimmer's collider shapes with the swimmer at `position`.
  std::function<std::vector<engine::Shape>(engine::Vector3 position)> shapesAt;
  /// Shapes that move rigidly with the swimmer, as they are with the swimmer at `rigidOrigin`.
  /// When set, the search moves these itself instead of calling shapesAt: no allocation per
  /// contact test, and one model can serve several threads at once.
  std::vector<engine::Shape> rigidShapes;
  engine::Vector3 rigidOrigin;
  /// A rough bound of the swimmer's shapes around its position, to skip far colliders quickly.
  float reach = 2;
  /// The box around the swimmer's shapes with the swimmer at `start` (moved along for a quick
  /// test before the exact one; padded for rounding).
  engine::Bounds boundsAtStart{{0, 3, 0}, {4, 4, 4}};
};

struct SolveOptions {
  float dt = 1.0f / 60;
  /// Gives up (not winnable) after this many frames of a run.
  int maxFrames = 60 * 120;
  /// Looks for the earliest trap contact instead of a win (to fail a level on purpose); the
  /// schedule then leads into `SolveResult::blockingTrap`.
  bool seekTrap = false;
  /// Swimmer heights closer than this at one frame count as one state while searching (rounding
  /// makes many copies of each height). A schedule found so is replayed exactly before it is
  /// believed, and a merged search that finds nothing is repeated exactly, so results stay exact.
  float mergeHeights = 1e-4f;
  /// Swimmer states one search may hold in all (memory: about 32 bytes each). Real levels stay
  /// far below (well under 100 per frame); positions that never merge (a motion that is not
  /// finite) would grow without bound. Beyond it the search stops with an engine::Error.
  std::size_t maxStates = std::size_t{1} << 22;
};

struct SolveResult {
  bool winnable = false;
  /// Hold (true) or not for each frame from the start press on, ending at the goal contact.
  std::vector<bool> schedule;
  /// Frames until the goal contact, and until surfaced there.
  int framesToGoal = 0;
  /// Coins the schedule collects (the most any winning schedule can).
  int coins = 0;
  /// Not winnable: the trap that every surviving schedule ran into at the furthest frame any
  /// reached (-1 when the search ran out of frames instead).
  int blockingTrap = -1;
  int furthestFrame = 0;
  float furthestZ = 0;
  /// Largest number of distinct swimmer states held at one frame (search width).
  std::size_t peakStates = 0;
};

/// Working memory of the search, kept from one level to the next so that a warmed-up search
/// allocates (almost) nothing. One per thread: it must not be shared by searches running at once.
class SolverScratch {
 public:
  SolverScratch();
  ~SolverScratch();
  SolverScratch(const SolverScratch&) = delete;
  SolverScratch& operator=(const SolverScratch&) = delete;

  struct Buffers;
  Buffers& buffers() { return *buffers_; }

 private:
  std::unique_ptr<Buffers> buffers_;
};

/// Searches the schedules. The swimmer starts at `model.start`, live from frame 0. Without
/// `scratch` the search uses memory of its own.
SolveResult solveStage(const StageModel& stage, const SwimmerModel& model, const SolveOptions& options = {},
                       SolverScratch* scratch = nullptr);

/// What happens on one schedule, replayed exactly (also used to check a found schedule).
struct ReplayResult {
  enum class Outcome { Win, Trap, Timeout } outcome = Outcome::Timeout;
  int frames = 0;                     // frame of the deciding contact
  int trap = -1;                      // the trap touched, for Outcome::Trap
  std::vector<int> coins;             // coins touched, in order
  std::vector<engine::Vector3> path;  // position after each frame's move
};
ReplayResult replaySchedule(const StageModel& stage, const SwimmerModel& model,
                            const std::vector<bool>& schedule, const SolveOptions& options = {},
                            SolverScratch* scratch = nullptr);

/// Fills reach and boundsAtStart from the shapes at the start.
void measureSwimmer(SwimmerModel& model);

/// A swimmer model whose shapes are `shapesAtStart` moved along with the swimmer.
SwimmerModel translatedSwimmer(SwimmerMotion motion, engine::Vector3 start,
                               std::vector<engine::Shape> shapesAtStart);
/// A swimmer model starting at `start` whose shapes are `shapesAtOrigin` (the shapes with the
/// swimmer at `origin`) moved along with the swimmer. Holds no reference to anything else.
SwimmerModel rigidSwimmer(SwimmerMotion motion, engine::Vector3 start, engine::Vector3 forward,
                          engine::Vector3 origin, std::vector<engine::Shape> shapesAtOrigin);

/// The shape moved by `offset`.
engine::Shape translated(const engine::Shape& shape, engine::Vector3 offset);

}  // namespace app

}  // namespace pelmora
