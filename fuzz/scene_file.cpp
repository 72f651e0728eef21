// Fuzz target for scene and template files: the input is the text of one file, parsed and read
// into inert template objects the way scenes and templates are loaded (templates and materials
// it names come from the shipped asset folder). A file that reads is then copied as a template,
// which remaps its references, and once more as a live object that runs one frame; then
// everything is destroyed again.
// Checks: every failure is an AssetError (JSON and reader errors alike) or, for a component
// that cannot be copied, an ArgumentError; never a crash, a sanitizer report or another exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace pelmora;

namespace {

engine::World& world() {
  static engine::World* w = [] {
    engine::log::setSink([](engine::LogLevel, std::string_view) {});  // hook errors are expected
    auto* made = new engine::World();
    // The shipped templates, loaded once, so most inputs that name one spend their time on
    // their own objects.
    for (const char* t : {"Prefabs/Lane", "Prefabs/Goal", "Prefabs/Coin", "Prefabs/TrapMine",
                          "Prefabs/TrapJelly", "Prefabs/TrapPost", "Prefabs/WaveEffect", "Prefabs/CashEffect",
                          "Prefabs/WinStar", "Prefabs/WinConfetti"})
      made->assets().loadTemplate(t);
    return made;
  }();
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::World& w = world();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string file = "Fuzz/Input.json";
  try {
    std::vector<engine::SceneObject*> roots = engine::scenefile::readText(w, text, file);
    // Hooks may destroy objects, templates included: everything is held by checked references.
    std::vector<engine::Ref<engine::SceneObject>> held(roots.begin(), roots.end());
    if (!roots.empty()) {
      engine::SceneObject& holder = w.createTemplateObject("Holder");
      w.instantiate(*roots[0], &holder.transform());
      w.destroyImmediate(holder);
      // A live copy runs the components' hooks on the values read for one frame.
      engine::Ref<engine::SceneObject> copy(w.instantiate(*roots[0]));
      w.step(1.0 / 60);
      if (copy) w.destroyImmediate(*copy);
    }
    for (auto& r : held)
      if (r) w.destroyImmediate(*r);
  } catch (const engine::AssetError&) {
  } catch (const engine::ArgumentError&) {
    // A component type that cannot be copied.
  }
  return 0;
}
