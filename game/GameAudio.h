// The game's sound effects and vibration, honouring the saved record's `sfx` and `vibration`
// switches. The effects are synthesised once at start-up (no sound files): the start splash,
// dive and surface, coin, trap hit, goal and win, button press. Placed on a scene object; its
// creation opens the audio device and loads the effects.
#pragma once

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class World;
}

class GameAudio : public engine::Component {
 public:
  /// How long a trap hit vibrates, in milliseconds.
  static constexpr int kHitVibrationMs = 120;
  /// The light tick of a collected coin and of a win, in milliseconds.
  static constexpr int kTickVibrationMs = 15;

  /// Plays an effect by name ("coin") when sound is switched on; nothing otherwise.
  static void Play(engine::World& world, std::string_view name);
  /// Vibrates for `milliseconds` when vibration is switched on.
  static void Vibrate(int milliseconds);

  void onCreate() override;
};
