#include "app/LevelLab.h"

#include "app/GameProbe.h"
#include "app/Host.h"
#include "game/GameManager.h"
#include "game/Player.h"

namespace pelmora {

namespace app {

LevelLab::LevelLab(const std::string& scene) {
  HostOptions o;
  o.render = false;
  o.fixedDt = 1.0 / 60;
  host_ = std::make_unique<Host>(o);
  host_->setInputSource(nullptr);
  loadGameScene(host_->world(), scene);
  host_->frame();
  requirePlayer();
}

LevelLab::~LevelLab() = default;

StageModel LevelLab::generate(int level) {
  GameManager& gm = requireManager();
  // The previous stage goes at the end of a frame; one frame with the swimmer waiting changes
  // nothing else.
  gm.DoGenStage(level);
  StageModel m = readStageModel(gm, requirePlayer(), level);
  host_->frame();
  return m;
}

SwimmerModel LevelLab::swimmer() {
  Player& p = requirePlayer();
  SwimmerModel m = swimmerModel(p);
  return m;
}

SwimmerModel LevelLab::detachedSwimmer() {
  const SwimmerModel live = swimmer();
  const engine::Vector3 origin{0, 0, 0};
  return rigidSwimmer(live.motion, live.start, live.forward, origin, live.shapesAt(origin));
}

}  // namespace app

}  // namespace pelmora
