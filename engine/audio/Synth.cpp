// Voice rendering and mixing.
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelmora {

namespace engine::synth {

// Sums the voices into a float buffer and limits only once at the end, so overlapping voices may
// pass full scale in between. No voices give an empty clip.
SoundClip render(std::span<const Voice> voices, int sampleRate, std::uint32_t seed) {
  constexpr float kTwoPi = 6.28318530718f;
  SoundClip clip;
  clip.sampleRate = sampleRate;
  float length = 0;
  for (const Voice& v : voices) length = std::max(length, v.delay + v.seconds);
  const auto total = static_cast<std::size_t>(std::ceil(length * static_cast<float>(sampleRate)));
  std::vector<float> mix(total, 0.0f);
  // Seed 0 acts as 1. One state runs through the noise voices in order, so adding or moving one
  // changes the noise of those after it.
  std::uint32_t state = seed ? seed : 1;
  const float dt = 1.0f / static_cast<float>(sampleRate);

  for (const Voice& v : voices) {
    const auto first = static_cast<std::size_t>(v.delay * static_cast<float>(sampleRate));
    const auto count = static_cast<std::size_t>(v.seconds * static_cast<float>(sampleRate));
    // Raised to the elapsed fraction: 880 to 220 Hz gives 0.25, so halfway the pitch is 880 * 0.5
    // = 440. A pitch of zero or less at either end turns the sweep off.
    const float ratio = v.startHz > 0 && v.endHz > 0 ? v.endHz / v.startHz : 1.0f;
    // The closing fade takes 20 ms, or a quarter of a shorter voice: 0.04 s fades over 0.01 s.
    // Without it a held tone would end in a click.
    const float release = std::min(0.02f, v.seconds * 0.25f);
    float phase = 0, filtered = 0;
    for (std::size_t i = 0; i < count && first + i < total; ++i) {
      const float t = static_cast<float>(i) * dt;
      const float along = v.seconds > 0 ? t / v.seconds : 0;
      float hz = v.startHz * std::pow(ratio, along);
      if (v.vibrato > 0) hz *= 1 + v.vibrato * std::sin(kTwoPi * v.vibratoHz * t);
      // Phase is accumulated in cycles, not computed from t, so a moving pitch causes no jumps;
      // the wave shapes below need it wrapped below 1.
      phase += hz * dt;
      phase -= std::floor(phase);
      float s = 0;
      switch (v.wave) {
        case Wave::Sine:
          s = std::sin(kTwoPi * phase);
          break;
        case Wave::Triangle:
          s = 4 * std::abs(phase - 0.5f) - 1;
          break;
        case Wave::Square:
          s = phase < 0.5f ? 0.6f : -0.6f;
          break;
        case Wave::Noise: {
          state = state * 1664525u + 1013904223u;  // a plain LCG: any seeded white noise will do
          s = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
          if (v.lowpass) {
            // Smoothing factor for the cutoff hz: 1000 Hz at 44100 samples per second gives about
            // 0.13.
            const float k = 1 - std::exp(-kTwoPi * hz * dt);
            filtered += k * (s - filtered);
            s = filtered * 1.5f;
          }
          break;
        }
      }
      float env = v.attack > 0 ? std::min(1.0f, t / v.attack) : 1.0f;
      if (v.decay > 0 && t > v.attack) env *= std::exp(-(t - v.attack) / v.decay);
      const float left = v.seconds - t;
      if (left < release) env *= std::max(0.0f, left / release);
      mix[first + i] += s * env * v.gain;
    }
  }
  clip.samples.resize(total);
  for (std::size_t i = 0; i < total; ++i) {
    // tanh keeps overlapping voices from wrapping around; quiet mixes pass nearly unchanged.
    const float limited = std::tanh(mix[i]);
    // tanh stays within 1, so the result stays within 32000 and fits 16 bits.
    clip.samples[i] = static_cast<std::int16_t>(std::lround(limited * 32000.0f));
  }
  return clip;
}

}  // namespace engine::synth

}  // namespace pelmora
