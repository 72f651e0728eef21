#include "engine/platform/Vibrator.h"

#include <exception>
#include <string>

#include "engine/base/Log.h"

namespace pelmora {

namespace engine {
namespace {
Vibrator::Hook& hook() {
  static Vibrator::Hook h;
  return h;
}
}  // namespace

void Vibrator::setHook(Hook h) { hook() = std::move(h); }

bool Vibrator::available() { return static_cast<bool>(hook()); }

void Vibrator::vibrate(int milliseconds) {
  if (milliseconds <= 0 || !hook()) return;
  try {
    hook()(milliseconds);
  } catch (const std::exception& e) {
    // A vibrator that fails is no reason to stop the game.
    log::warning(std::string("Vibration failed: ") + e.what());
  }
}

}  // namespace engine

}  // namespace pelmora
