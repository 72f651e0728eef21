// Swimmer movement, water tint, contacts and the win and fail sequences.
#include "game/Player.h"

#include <algorithm>

#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "foundation/SceneHelper.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"
#include "game/HitFeedback.h"
#include "game/StagePieces.h"
#include "game/UIMain.h"

namespace pelmora {

using engine::Vector3;

namespace {
/// A finger on the screen counts like the held primary button.
bool fingerDown(const engine::Input& input) {
  for (const engine::Touch& t : input.touches())
    if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) return true;
  return false;
}
}  // namespace

void Player::onCreate() {
  waterAlpha = color1.a;
  trapLayer = engine::LayerMask::NameToLayer("Trap");
  cashLayer = engine::LayerMask::NameToLayer("Cash");
}

void Player::Setup() {
  // A win or fail sequence of the finished run (a second trap touched while rising, say) must
  // not set the step of the new one.
  stopAllCoroutines();
  transform().setPosition({0, 3, 0});
  animator->play("idle");
  isLive = false;
  waveEffect->setActive(false);
  waterRenderer->material().setColor(waterColorProperty, color1);
  for (const auto& effect : winEffects) effect->setActive(false);
}

void Player::StartGame() {
  isLive = true;
  runFrames = 0;
  wasHeld = false;
  animator->play("start");
  GameAudio::Play(world(), "start");
}

void Player::onUpdate() {
  // A paused world stands still: no motion, and a press (on the pause button or the PAUSED
  // window) is no dive. The frame a pause starts or ends in is still and reads no press either.
  if (world().time().timeScale() == 0 || world().time().deltaTime() == 0) return;
  const engine::Input& input = world().input();
  const float dt = world().time().deltaTime();
  if (input.getKeyDown(engine::KeyCode::S)) animator->play("dash");

  const Vector3 p = transform().position();
  // The motion itself is SwimmerMotion, shared with the level solver and the autoplay bot.
  const SwimmerMotion motion = this->motion();
  if (isLive) {
    ++runFrames;
    const bool held = input.getMouseButton(0) || fingerDown(input) || input.getKey(engine::KeyCode::Space);
    animator->setBool("dive", held);
    if (held && !wasHeld) GameAudio::Play(world(), "dive");
    wasHeld = held;
    const SwimmerMotion::Step step = motion.live(p, transform().forward(), held, dt);
    // Back up through the surface after a dive.
    if (p.y < -0.05f && step.position.y >= -0.05f && !held) GameAudio::Play(world(), "surface");
    // Still falling in: the wave shows from the frame the swimmer reaches the surface.
    if (step.waveActive) waveEffect->setActive(*step.waveActive);
    UpdateWaterAlpha();
    transform().setPosition(step.position);
  } else if (p.y < 0) {
    // A stopped swimmer floats up to the surface.
    transform().setPosition(motion.stopped(p, dt));
  }
}

SwimmerMotion Player::motion() const {
  SwimmerMotion m;
  m.moveSpeed = moveSpeed;
  m.downSpeed = downSpeed;
  m.maxDownPos = maxDownPos;
  m.startMoveSpeed = startMoveSpeed;
  return m;
}

void Player::UpdateWaterAlpha() {
  const float y = transform().position().y;
  const float t = 1 - y / maxDownPos;
  const float a = color3.a + t * (waterAlpha - color3.a);
  color2.a = 1 - a;
  waterRenderer->material().setColor(waterColorProperty, color2);
}

void Player::onTriggerEnter(engine::Collider& other) {
  // Three independent tests; none looks at isLive.
  engine::Ref<engine::SceneObject> object(other.sceneObject());
  if (object->getComponent<Tile>() != nullptr) {
    isLive = false;
    GameAudio::Play(world(), "goal");
    startCoroutine(DoWin());
  }
  if (object && object->layer() == trapLayer) {
    isLive = false;
    GameAudio::Play(world(), "trap");
    GameAudio::Vibrate(GameAudio::kHitVibrationMs);
    HitFeedback::Trigger();
    startCoroutine(DoFail());
  }
  if (object && object->layer() == cashLayer) {
    GameAudio::Play(world(), "coin");
    GameAudio::Vibrate(GameAudio::kTickVibrationMs);
    UIMain::instance->OnGetCash(object->transform().position());
    SceneHelper::Destroy(object);
  }
}

engine::Coroutine Player::DoWin() {
  animator->play("win");
  while (transform().position().y < 0) co_await engine::waitEndOfFrame();
  for (const auto& effect : winEffects) effect->setActive(true);
  GameAudio::Play(world(), "win");
  GameAudio::Vibrate(GameAudio::kTickVibrationMs);
  co_await engine::waitSeconds(1.5f);
  GameManager::instance->SetGameStep(GameStep::Success);
}

engine::Coroutine Player::DoFail() {
  transform().setPosition(transform().position() - transform().forward() * 2.0f);
  animator->play("damage");
  co_await engine::waitSeconds(1.5f);
  GameManager::instance->SetGameStep(GameStep::Fail);
}

PELMORA_COMPONENT(Player, "Player") {
  t.field("animator", &Player::animator);
  t.field("moveSpeed", &Player::moveSpeed);
  t.field("downSpeed", &Player::downSpeed);
  t.field("maxDownPos", &Player::maxDownPos);
  t.field("startMoveSpeed", &Player::startMoveSpeed);
  t.field("waveEffect", &Player::waveEffect);
  t.field("winEffects", &Player::winEffects);
  t.field("waterRenderer", &Player::waterRenderer);
  t.field("color1", &Player::color1);
  t.field("color2", &Player::color2);
  t.field("color3", &Player::color3);
  t.method("Setup", &Player::Setup);
  t.method("StartGame", &Player::StartGame);
}

}  // namespace pelmora
