// Fuzz target for animation clips and animator controllers: the first byte picks which the rest
// of the input is read as. A controller's clip paths all read the shipped swimmer clip, except
// "Anim/Self", which reads the input again as a clip. Checks: only AssetErrors naming the
// source.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Errors.h"

using namespace pelmora;

namespace {
constexpr const char* kClip =
    R"({"length": 1, "loop": true, "tracks": [{"path": "", "position": [[0, 0, 0, 0], [1, 0, 1, 0]]}],
        "events": [{"time": 0.5, "function": "Step"}]})";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    if (data[0] & 1) {
      (void)engine::AnimationClip::parse(text, "Anim/Fuzz");
    } else {
      (void)engine::AnimatorController::parse(text, "Anim/Fuzz", [&](std::string_view path) {
        return path == "Anim/Self" ? text : std::string(kClip);
      });
    }
  } catch (const engine::AssetError& e) {
    fuzz::check(std::string_view(e.what()).find("Anim/") != std::string_view::npos);
  } catch (const engine::ArgumentError&) {
    // A controller that is read but then built with names that do not fit.
  }
  return 0;
}
