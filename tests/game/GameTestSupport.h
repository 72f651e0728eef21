// Shared set-up for the gameplay tests: a private settings folder per test, class-level state
// of the game reset, and a world that has loaded the real game scene with a scripted input.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/RenderSystem.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/UIMain.h"

namespace gametest {

/// A fresh, empty settings folder for one test.
class TempDataRoot {
 public:
  TempDataRoot() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "game";
    for (char& c : name)
      if (c == '/') c = '_';
    path_ =
        std::filesystem::temp_directory_path() / ("pelmora-game-tests-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    scope_ = std::make_unique<engine::ScopedDataRoot>(path_);
  }
  ~TempDataRoot() {
    scope_.reset();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::unique_ptr<engine::ScopedDataRoot> scope_;
};

inline engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

/// A world torn down by an earlier test destroyed its GameData and set the quitting flag.
inline void resetClassState() {
  engine::Assets::setRoot(PELMORA_ASSET_ROOT);
  GameData::OnEditorInit();
}

/// Loads "Scenes/Game" in a world with a scripted input, a 540 x 960 screen and dt 1/60.
class GameScene : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60;

  void SetUp() override {
    resetClassState();
    world = std::make_unique<engine::World>();
    world->system<engine::RenderSystem>().setScreenSize(540, 960);
    world->setInputSource(&script);
  }
  void TearDown() override { world.reset(); }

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

  TempDataRoot dataRoot;
  engine::ScriptedInput script;
  std::unique_ptr<engine::World> world;
};

}  // namespace gametest
