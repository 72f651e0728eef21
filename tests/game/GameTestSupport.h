// Shared set-up for the gameplay tests: a private settings folder per test, class-level state
// of the game reset, and a world that has loaded the real game scene with a scripted input.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/StageReport.h"
#include "game/UICommon.h"
#include "game/UIMain.h"

using namespace pelmora;

namespace gametest {

/// A fresh, empty settings folder for one test, named after it, in a folder of its own under
/// the temporary folder ($TMPDIR); both are removed afterwards.
class TempDataRoot {
 public:
  TempDataRoot() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "game";
    for (char& c : name)
      if (c == '/') c = '_';
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmora-game-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder " + pattern);
    run_ = pattern;
    path_ = run_ / name;
    std::filesystem::create_directories(path_);
    scope_ = std::make_unique<engine::ScopedDataRoot>(path_);
  }
  ~TempDataRoot() {
    scope_.reset();
    std::error_code ec;
    std::filesystem::remove_all(run_, ec);
  }
  TempDataRoot(const TempDataRoot&) = delete;
  TempDataRoot& operator=(const TempDataRoot&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path run_, path_;
  std::unique_ptr<engine::ScopedDataRoot> scope_;
};

inline engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

/// A world torn down by an earlier test destroyed its GameData and set the quitting flag.
inline void resetClassState() {
  engine::Assets::setRoot(PELMORA_ASSET_ROOT);
  GameData::OnEditorInit();
}

/// Loads "Scenes/Game" in a world with a scripted input, a 540 x 960 screen, dt 1/60 and an
/// English device.
class GameScene : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  void SetUp() override {
    resetClassState();
    world = std::make_unique<engine::World>();
    world->system<engine::RenderSystem>().setScreenSize(540, 960);
    world->setInputSource(&script);
    stepToken = GameManager::onChangeGameStep.add([this](GameStep s) { steps.push_back(s); });
  }
  void TearDown() override {
    GameManager::onChangeGameStep.remove(stepToken);
    world.reset();
  }

  /// Loads the scene and runs its first frame (start-up ends with the first Ready).
  void start() {
    world->loadScene("Scenes/Game");
    step();
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->step(kDt);
  }
  /// Steps until `done` holds, at most `maxFrames` frames; true when it held.
  template <class F>
  bool stepUntil(F done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      step();
    }
    return done();
  }
  /// The frame number the next step plays (for scheduling input).
  int frame() const { return script.nextFrame(); }

  GameManager& manager() { return *GameManager::instance; }
  Player& player() { return *manager().player; }
  GameData& data() { return *GameData::instance(); }
  engine::SceneObject& find(const std::string& path) {
    engine::SceneObject* o = nullptr;
    world->forEachObject(
        [&](engine::SceneObject& s) {
          if (!o && s.name() == path) o = &s;
        },
        true);
    if (!o) throw std::runtime_error("no object named " + path);
    return *o;
  }

  /// The screen point (pixels from the lower-left) at the centre of a UI object's rectangle.
  engine::Vector2 screenPointOf(engine::SceneObject& ui) {
    auto* rect = engine::RectTransform::of(ui);
    if (!rect) throw std::runtime_error(ui.name() + " has no RectTransform");
    auto c = rect->worldCorners();
    const engine::Vector3 centre = (c[0] + c[2]) * 0.5f;
    const engine::Vector3 s = UICommon::uiCam->worldToScreenPoint(centre);
    return {s.x, s.y};
  }
  /// Presses and releases the pointer over a UI object: a click on the next two frames.
  void click(engine::SceneObject& ui) {
    const engine::Vector2 at = screenPointOf(ui);
    script.pressPointer(frame(), at);
    script.releasePointer(frame() + 1, at);
    step(2);
  }
  /// Index of the one active step panel, -1 for none, -2 for several.
  int activePanel() {
    int found = -1;
    const auto& roots = UIMain::instance->stepRoots;
    for (std::size_t i = 0; i < roots.size(); ++i)
      if (roots[i]->activeSelf()) found = found == -1 ? static_cast<int>(i) : -2;
    return found;
  }
  std::string text(const std::string& panel, const std::string& label) {
    engine::Transform* t = find(panel).transform().find(label);
    if (!t) throw std::runtime_error("no label " + panel + "/" + label);
    return t->sceneObject().getComponent<engine::Text>()->text;
  }
  /// The stage under the lane root now, for `level`.
  StageLayout lane(int level) { return readStage(manager(), level); }
  /// The stage the shipped settings give for `level`, generated on its own.
  static StageLayout expectedLane(int level) {
    StageOptions o;
    o.level = level;
    return generateStage(o);
  }
  std::string stored() { return store().getString(GameData::key()); }

  TempDataRoot dataRoot;
  /// English HUD texts unless a test asks for another language.
  engine::ScopedSystemLanguage language{engine::Language::English};
  // Labels group digits the device's way; these tests expect the invariant "12,345".
  engine::ScopedNumberLocale numbers{"C"};
  engine::ScriptedInput script;
  std::unique_ptr<engine::World> world;
  /// Every step broadcast since SetUp, in order.
  std::vector<GameStep> steps;
  engine::Event<GameStep>::Token stepToken = 0;
};

}  // namespace gametest
