// Pause and quit.
#include "game/GamePause.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "game/GameAudio.h"
#include "game/GameManager.h"
#include "ui/UIWindowBase.h"

namespace pelmora {

// Keeps a run's pause state in step with the world's time scale, the pause button and the window.
// Step broadcasts feed step_, which decides whether Pause acts and what the back key does. Every
// way out of a pause goes through OnWindowClosed, which restarts time. Quitting is only a flag
// here, raised by RequestQuit and collected through TakeQuitRequest.
void GamePause::onCreate() { instance = this; }

// step_ follows broadcasts only while this component is enabled; a step set meanwhile is not
// fetched on enabling.
void GamePause::onEnable() { GameManager::onChangeGameStep.add(this, &GamePause::OnChangeGameStep); }

void GamePause::onDisable() { GameManager::onChangeGameStep.remove(this, &GamePause::OnChangeGameStep); }

void GamePause::OnChangeGameStep(GameStep step) {
  step_ = step;
  // A pause belongs to one run: any step change (HOME, the level keys) ends it.
  if (paused_ && pausedWindow) pausedWindow->DestroyWindow();
  // Called directly so that time restarts even when no window is assigned.
  if (paused_) OnWindowClosed();
  if (pauseButton) pauseButton->setActive(step == GameStep::PlayGame);
}

void GamePause::Pause() {
  if (paused_ || step_ != GameStep::PlayGame) return;
  paused_ = true;
  world().time().setTimeScale(0);
  if (pauseButton) pauseButton->setActive(false);
  if (pausedWindow) pausedWindow->sceneObject().setActive(true);
}

void GamePause::OnWindowClosed() {
  // Makes repeated calls harmless: the click handlers call this after DestroyWindow, whether or
  // not closing the window already led here.
  if (!paused_) return;
  paused_ = false;
  // Resuming sets the scale to 1, not to whatever it was before the pause.
  world().time().setTimeScale(1);
  if (pauseButton) pauseButton->setActive(step_ == GameStep::PlayGame);
}

void GamePause::OnClickContinue() {
  GameAudio::Play(world(), "button");
  if (pausedWindow) pausedWindow->DestroyWindow();
  OnWindowClosed();
}

void GamePause::OnClickHome() {
  GameAudio::Play(world(), "button");
  if (pausedWindow) pausedWindow->DestroyWindow();
  // Ending the pause before the step changes means the Ready broadcast finds paused_ false and
  // does not close the window again.
  OnWindowClosed();
  GameManager::instance->SetGameStep(GameStep::Ready);
}

void GamePause::OnEscape() {
  if (step_ == GameStep::PlayGame)
    Pause();
  else if (step_ == GameStep::Ready)
    RequestQuit();
}

void GamePause::onUpdate() {
  const engine::Input& input = world().input();
  const bool control =
      input.getKey(engine::KeyCode::LeftControl) || input.getKey(engine::KeyCode::RightControl);
  if (control && input.getKeyDown(engine::KeyCode::Q)) RequestQuit();
}

void GamePause::Suspend() {
  if (instance) instance->Pause();
}

void GamePause::RequestQuit() {
  // A page cannot close its own tab; the browser's own controls do that.
  if (engine::Application::platform() == engine::RuntimePlatform::WebGL) return;
  quitRequested_ = true;
}

bool GamePause::TakeQuitRequest() {
  // Reading clears the flag, so several requests before one call count as a single quit.
  const bool asked = quitRequested_;
  quitRequested_ = false;
  return asked;
}

PELMORA_COMPONENT(GamePause, "GamePause") {
  t.field("pauseButton", &GamePause::pauseButton);
  t.field("pausedWindow", &GamePause::pausedWindow);
  t.method("Pause", &GamePause::Pause);
  t.method("OnEscape", &GamePause::OnEscape);
  t.method("OnClickContinue", &GamePause::OnClickContinue);
  t.method("OnClickHome", &GamePause::OnClickHome);
  t.method("OnWindowClosed", &GamePause::OnWindowClosed);
}

}  // namespace pelmora
