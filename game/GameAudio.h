// The game's sound effects, its looping tune and vibration, honouring the saved record's `sfx`
// (SOUND) and `vibration` switches. The sounds are synthesised once at start-up (no sound
// files): the start splash, dive and surface, coin, trap hit, goal and win, button press, and
// the tune, which ducks while an effect plays. Placed on a scene object; its creation opens the
// audio device and loads the sounds.
#pragma once

#include <string_view>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace pelmora {

namespace engine {
class World;
}

class GameAudio : public engine::Component {
 public:
  /// How long a trap hit vibrates, in milliseconds.
  static constexpr int kHitVibrationMs = 120;
  /// The light tick of a collected coin and of a win, in milliseconds.
  static constexpr int kTickVibrationMs = 15;

  /// The tune's length: one loop of four bars.
  static constexpr float kTuneSeconds = 7.0f;
  /// The tune's gain, and its gain while an effect plays.
  static constexpr float kMusicGain = 0.4f, kDuckedMusicGain = 0.12f;

  /// Plays an effect by name ("coin") when sound is switched on; nothing otherwise.
  static void Play(engine::World& world, std::string_view name);
  /// Vibrates for `milliseconds` when vibration is switched on.
  static void Vibrate(int milliseconds);
  /// The tune's samples, rendered once per process.
  static const engine::SoundClip& Tune();

  /// False: effects only (the tests that time an effect by what they hear).
  static inline bool music = true;

  void onCreate() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  float musicGain_ = kMusicGain;
};

}  // namespace pelmora
