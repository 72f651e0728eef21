// Small components that record their hooks into a shared journal, for lifecycle tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace pelmora;

namespace enginetest {

// One list shared by all recorders, so a test should clear it before counting its own entries.
std::vector<std::string>& journal();

// Each entry is the label, a dot and the hook, such as "r.update". The label is read when the hook
// runs, so a later change leaves earlier entries as they were.
class Recorder : public engine::Component {
 public:
  std::string label = "r";
  engine::Ref<engine::SceneObject> target;
  int updates = 0;

  void onCreate() override { journal().push_back(label + ".create"); }
  void onEnable() override { journal().push_back(label + ".enable"); }
  void onDisable() override { journal().push_back(label + ".disable"); }
  void onStart() override { journal().push_back(label + ".start"); }
  void onUpdate() override {
    ++updates;
    journal().push_back(label + ".update");
  }
  void onLateUpdate() override { journal().push_back(label + ".late"); }
  void onDestroy() override { journal().push_back(label + ".destroy"); }
  // Not a hook: tests reach it by its name through invoke("Ping").
  void Ping() { journal().push_back(label + ".ping"); }
};

// Throws on each update, for tests of how a failing hook is handled.
class Thrower : public engine::Component {
 public:
  void onUpdate() override { throw std::runtime_error("boom"); }
};

}  // namespace enginetest
