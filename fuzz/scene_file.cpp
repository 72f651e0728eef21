// Fuzz target for scene and template files: the input is the text of one file, parsed and read
// into inert template objects the way scenes and templates are loaded (templates and materials
// it names come from the shipped asset folder). A file that reads is then copied as a template,
// which remaps its references, and everything is destroyed again.
// Checks: every failure is an AssetError (JSON and reader errors alike) or, for a component
// that cannot be copied, an ArgumentError; never a crash, a sanitizer report or another exception.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Errors.h"
#include "engine/core/SceneFile.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

engine::World& world() {
  static engine::World* w = [] {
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
    std::vector<engine::SceneObject*> roots =
        engine::scenefile::read(w, engine::scenefile::parse(text, file), file);
    if (!roots.empty()) {
      engine::SceneObject& holder = w.createTemplateObject("Holder");
      w.instantiate(*roots[0], &holder.transform());
      w.destroyImmediate(holder);
    }
    for (engine::SceneObject* r : roots) w.destroyImmediate(*r);
  } catch (const engine::AssetError&) {
  } catch (const engine::ArgumentError&) {
    // A component type that cannot be copied.
  }
  return 0;
}
