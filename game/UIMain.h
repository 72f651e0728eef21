// The game's one screen: shows exactly one panel per game step from the game manager's
// broadcast, carries the result panels' actions (restart, next level) and the level keys
// (Page Up, Page Down, Home), and places the coin pickup effect over a collected coin.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/GameStep.h"

namespace pelmora {

class UIMain : public engine::Component {
 public:
  /// The scene's main screen, set before its first frame; one per thread (one world per thread).
  static inline thread_local engine::Ref<UIMain> instance;

  engine::Ref<engine::Camera> mainCam;
  engine::Ref<engine::Camera> uiCam;
  engine::Ref<engine::Canvas> canvas;
  /// The coin pickup effect template.
  engine::Ref<engine::SceneObject> cashEffectPrefab;
  /// Parent of the pickup effect copies.
  engine::Ref<engine::Transform> cashEffectRoot;
  /// Entry i is the panel of the step whose value is i.
  std::vector<engine::Ref<engine::SceneObject>> stepRoots;

  void OnChangeGameStep(GameStep step);
  /// The same level again.
  void OnClickRestart();
  /// Up one level (saved), then a new stage.
  void OnClickNextLevel();
  /// Shows a pickup effect over the screen point of a coin collected at `pos`.
  void OnGetCash(engine::Vector3 pos);

  /// Makes the start language (chooseStartLanguage: the stored one, else the device's) the
  /// string table's current one, before any label fills its text.
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onStart() override;
  void onUpdate() override;
};

}  // namespace pelmora
