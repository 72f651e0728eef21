// Sound effects made from a few voices: each a tone or noise with a pitch sweep, a linear attack
// and an exponential decay, starting after a delay. Cheap enough to make every effect at
// start-up, and the same samples on every run (the noise is seeded).
#pragma once

#include <cstdint>
#include <span>

#include "engine/audio/AudioBackend.h"

namespace pelmora {

namespace engine::synth {

enum class Wave { Sine, Triangle, Square, Noise };

struct Voice {
  Wave wave = Wave::Sine;
  /// Pitch at the start and the end, in Hz; the sweep is exponential. Noise ignores it unless
  /// `lowpass` follows it.
  float startHz = 440, endHz = 440;
  float delay = 0;  // seconds before the voice starts
  float seconds = 0.2f;
  float attack = 0.005f;  // seconds to full level
  /// Level falls by e every `decay` seconds after the attack; 0: held, then a short release.
  float decay = 0;
  float gain = 0.5f;
  /// Noise: a one-pole low-pass whose cutoff follows the pitch (true) or none (false).
  bool lowpass = false;
  /// Vibrato depth (fraction of the pitch) and rate in Hz.
  float vibrato = 0, vibratoHz = 6;
};

/// Mixes the voices into one clip (as long as the last voice), soft-limited to the 16-bit range.
SoundClip render(std::span<const Voice> voices, int sampleRate = 44100, std::uint32_t seed = 1);

}  // namespace engine::synth

}  // namespace pelmora
