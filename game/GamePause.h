// Pausing a run. The HUD's pause button, the back key during a run and a window or tab that goes
// out of sight stop the world's time and open the PAUSED window; only the player ends a pause
// (CONTINUE, or the back key, which closes the window; HOME leaves for the start screen). The
// back key on the start screen, and Ctrl+Q at any time, ask the desktop game to quit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "game/GameStep.h"

namespace pelmora {

class UIWindowBase;

class GamePause : public engine::Component {
 public:
  /// The scene's pause control, set when it is created; one per thread (one world per thread).
  static inline thread_local engine::Ref<GamePause> instance;

  /// The HUD's pause button, shown during a run.
  engine::Ref<engine::SceneObject> pauseButton;
  /// The PAUSED window (inactive while the game runs).
  engine::Ref<UIWindowBase> pausedWindow;

  /// Stops the world's time and opens the PAUSED window; only during a run, once.
  void Pause();
  /// The back key with no window open: pauses a run, quits from the start screen.
  void OnEscape();
  void OnClickContinue();
  /// Leaves the paused run for the start screen (the same level, a new try).
  void OnClickHome();
  /// The PAUSED window has closed: the world's time runs again.
  void OnWindowClosed();
  bool paused() const { return paused_; }

  /// The window or page went out of sight: pauses the scene's run, if one is live.
  static void Suspend();
  /// True once after the game asked to quit (the host then ends the frame loop).
  static bool TakeQuitRequest();
  /// Asks to quit, where the platform has a way out (not in a browser tab).
  static void RequestQuit();

  void OnChangeGameStep(GameStep step);
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  GameStep step_ = GameStep::Ready;
  bool paused_ = false;
  static inline thread_local bool quitRequested_ = false;  // this thread's game asked to quit
};

}  // namespace pelmora
