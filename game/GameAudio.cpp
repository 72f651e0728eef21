// Effect designs and the switches' gate.
#include "game/GameAudio.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/platform/Vibrator.h"
#include "game/GameData.h"

namespace pelmora {

using engine::synth::Voice;
using engine::synth::Wave;

namespace {

using Effect = std::pair<std::string, engine::SoundClip>;

/// Every effect, rendered once per process: the samples never change.
const std::vector<Effect>& effects() {
  // The first caller renders the whole set; C++ makes a second thread arriving meanwhile wait for
  // it. The list is never changed afterwards, so references into it stay valid until the process
  // ends.
  static const std::vector<Effect> all = [] {
    // The seed goes to the renderer along with the voices. The designs that contain noise each
    // pass their own number, and the purely tonal ones keep the default of 1. Voice settings that
    // a design leaves out take the defaults of Voice.
    auto make = [](std::initializer_list<Voice> voices, std::uint32_t seed = 1) {
      return engine::synth::render(std::vector<Voice>(voices), 44100, seed);
    };
    // The first half of each pair is the key used everywhere else: onCreate loads the clip under
    // it, Play asks for it, and effectSeconds looks its length up by it. Renaming an effect
    // therefore means changing its callers too.
    std::vector<Effect> e;
    // Jumping in: a falling whoosh of filtered noise over a low thump.
    e.emplace_back("start", make({{.wave = Wave::Noise,
                                   .startHz = 3000,
                                   .endHz = 400,
                                   .seconds = 0.45f,
                                   .attack = 0.01f,
                                   .decay = 0.14f,
                                   .gain = 0.8f,
                                   .lowpass = true},
                                  {.wave = Wave::Sine,
                                   .startHz = 140,
                                   .endHz = 60,
                                   .seconds = 0.25f,
                                   .attack = 0.004f,
                                   .decay = 0.08f,
                                   .gain = 0.6f}},
                                 7));
    // Under: a short bubbly downward sweep.
    e.emplace_back("dive", make({{.wave = Wave::Sine,
                                  .startHz = 700,
                                  .endHz = 220,
                                  .seconds = 0.18f,
                                  .attack = 0.004f,
                                  .decay = 0.07f,
                                  .gain = 0.35f,
                                  .vibrato = 0.08f,
                                  .vibratoHz = 30},
                                 {.wave = Wave::Noise,
                                  .startHz = 900,
                                  .endHz = 500,
                                  .seconds = 0.14f,
                                  .attack = 0.004f,
                                  .decay = 0.05f,
                                  .gain = 0.25f,
                                  .lowpass = true}},
                                11));
    // Up: a rising blip and a little spray.
    e.emplace_back("surface", make({{.wave = Wave::Sine,
                                     .startHz = 260,
                                     .endHz = 820,
                                     .seconds = 0.16f,
                                     .attack = 0.004f,
                                     .decay = 0.06f,
                                     .gain = 0.35f},
                                    {.wave = Wave::Noise,
                                     .startHz = 2500,
                                     .endHz = 1200,
                                     .seconds = 0.2f,
                                     .attack = 0.01f,
                                     .decay = 0.06f,
                                     .gain = 0.3f,
                                     .lowpass = true}},
                                   13));
    // Coin: two bright bell notes, the second a fourth up.
    e.emplace_back("coin", make({{.wave = Wave::Triangle,
                                  .startHz = 1319,
                                  .endHz = 1319,
                                  .seconds = 0.09f,
                                  .attack = 0.002f,
                                  .decay = 0.05f,
                                  .gain = 0.45f},
                                 {.wave = Wave::Triangle,
                                  .startHz = 1760,
                                  .endHz = 1760,
                                  .delay = 0.06f,
                                  .seconds = 0.22f,
                                  .attack = 0.002f,
                                  .decay = 0.08f,
                                  .gain = 0.45f},
                                 {.wave = Wave::Sine,
                                  .startHz = 3520,
                                  .endHz = 3520,
                                  .delay = 0.06f,
                                  .seconds = 0.12f,
                                  .attack = 0.002f,
                                  .decay = 0.03f,
                                  .gain = 0.12f}}));
    // Trap: a buzzing drop and a crunch.
    e.emplace_back(
        "trap",
        make({{.wave = Wave::Square,
               .startHz = 220,
               .endHz = 55,
               .seconds = 0.4f,
               .attack = 0.003f,
               .decay = 0.16f,
               .gain = 0.5f},
              {.wave = Wave::Noise, .seconds = 0.12f, .attack = 0.001f, .decay = 0.04f, .gain = 0.5f}},
             17));
    // Goal: an upward sweep as the swimmer crosses the line.
    e.emplace_back("goal", make({{.wave = Wave::Triangle,
                                  .startHz = 392,
                                  .endHz = 1568,
                                  .seconds = 0.35f,
                                  .attack = 0.01f,
                                  .decay = 0.2f,
                                  .gain = 0.4f}}));
    // Win: a major arpeggio with a held top note.
    e.emplace_back("win", make({{.wave = Wave::Triangle,
                                 .startHz = 523,
                                 .endHz = 523,
                                 .seconds = 0.16f,
                                 .attack = 0.005f,
                                 .decay = 0.1f,
                                 .gain = 0.4f},
                                {.wave = Wave::Triangle,
                                 .startHz = 659,
                                 .endHz = 659,
                                 .delay = 0.12f,
                                 .seconds = 0.16f,
                                 .attack = 0.005f,
                                 .decay = 0.1f,
                                 .gain = 0.4f},
                                {.wave = Wave::Triangle,
                                 .startHz = 784,
                                 .endHz = 784,
                                 .delay = 0.24f,
                                 .seconds = 0.16f,
                                 .attack = 0.005f,
                                 .decay = 0.1f,
                                 .gain = 0.4f},
                                {.wave = Wave::Triangle,
                                 .startHz = 1047,
                                 .endHz = 1047,
                                 .delay = 0.36f,
                                 .seconds = 0.6f,
                                 .attack = 0.005f,
                                 .decay = 0.3f,
                                 .gain = 0.45f,
                                 .vibrato = 0.006f}}));
    // Button: a short soft click.
    e.emplace_back("button", make({{.wave = Wave::Sine,
                                    .startHz = 900,
                                    .endHz = 600,
                                    .seconds = 0.06f,
                                    .attack = 0.001f,
                                    .decay = 0.02f,
                                    .gain = 0.4f}}));
    return e;
  }();
  return all;
}

// Equal temperament around note 69 at 440 Hz: twelve steps up double the frequency, so 81 gives
// 880 Hz and 57 gives 220 Hz.
float hz(int midiNote) { return 440.0f * std::pow(2.0f, static_cast<float>(midiNote - 69) / 12.0f); }

/// The tune: four bars at 137 beats a minute over C, A minor, F and G, with a bouncing bass, a
/// soft mallet arpeggio, a lead on top and a light kit. No note rings past the loop's end, so it
/// joins itself without a click.
engine::SoundClip renderTune() {
  // Four bars of eight eighths make 32 slots, so every start below is counted in eighths and the
  // tempo follows from kTuneSeconds alone. Adding a bar means changing this divisor as well as the
  // loop over the bars.
  constexpr float kEighth = GameAudio::kTuneSeconds / 32;
  std::vector<Voice> v;
  // Takes start and length in eighths and converts them to seconds. A note sounds for 92% of its
  // length, which leaves a small gap before the next one and keeps the last note within the loop:
  // the final lead note starts at slot 30 with length 2 and ends at 30 + 1.84 = 31.84, before 32.
  auto note = [&](Wave wave, int midi, float slot, float slots, float gain, float decay, float vibrato = 0) {
    v.push_back({.wave = wave,
                 .startHz = hz(midi),
                 .endHz = hz(midi),
                 .delay = slot * kEighth,
                 .seconds = slots * kEighth * 0.92f,
                 .attack = 0.006f,
                 .decay = decay,
                 .gain = gain,
                 .vibrato = vibrato,
                 .vibratoHz = 5.5f});
  };
  // One bar of the tune. The chord has exactly three notes because the arpeggio pattern indexes it
  // with 0 to 2.
  struct Bar {
    int root;                               // bass root (MIDI)
    std::array<int, 3> chord;               // arpeggio notes
    std::vector<std::pair<int, int>> lead;  // (note, eighths)
  };
  // The lead lengths of each bar must add up to 8, as in the first: 2 + 1 + 1 + 2 + 1 + 1. Nothing
  // checks this; a longer bar would run into the next one's lead, and in the last bar past the end
  // of the loop.
  const Bar bars[] = {
      {48, {60, 64, 67}, {{79, 2}, {76, 1}, {79, 1}, {84, 2}, {83, 1}, {81, 1}}},
      {45, {57, 60, 64}, {{81, 2}, {76, 1}, {81, 1}, {84, 2}, {83, 1}, {81, 1}}},
      {41, {57, 60, 65}, {{81, 2}, {77, 1}, {81, 1}, {84, 1}, {86, 1}, {84, 2}}},
      {43, {55, 59, 62}, {{83, 2}, {79, 1}, {83, 1}, {86, 1}, {84, 1}, {83, 2}}},
  };
  for (int b = 0; b < 4; ++b) {
    const Bar& bar = bars[b];
    // First slot of the bar, counted from the start of the tune: 0, 8, 16 and 24.
    const float at = static_cast<float>(b * 8);
    // Bass: root, root on the off-beat, the octave, the fifth.
    note(Wave::Triangle, bar.root, at + 0, 1.5f, 0.3f, 0.14f);
    note(Wave::Triangle, bar.root, at + 3, 1, 0.24f, 0.1f);
    // Twelve semitones above the root is the octave and seven is the fifth, so the first bar's
    // root 48 gives 60 here and 55 on the next line.
    note(Wave::Triangle, bar.root + 12, at + 4, 1.5f, 0.26f, 0.12f);
    note(Wave::Triangle, bar.root + 7, at + 6, 1.5f, 0.24f, 0.12f);
    // Mallets: up and down the chord an octave above the bass.
    static constexpr int kArp[] = {0, 1, 2, 1, 0, 1, 2, 1};
    // In the first bar the chord 60, 64, 67 becomes 72, 76, 79, 76 and then the same four again,
    // one note on each eighth.
    for (int i = 0; i < 8; ++i) note(Wave::Sine, bar.chord[kArp[i]] + 12, at + i, 1, 0.1f, 0.07f);
    // The lead keeps its own running position because its notes differ in length; each one starts
    // where the one before it was due to end.
    float slot = at;
    for (const auto& [midi, eighths] : bar.lead) {
      note(Wave::Triangle, midi, slot, static_cast<float>(eighths), 0.16f, 0.3f, 0.004f);
      slot += static_cast<float>(eighths);
    }
    // The kit puts exactly one hit on each eighth: kick on 0 and 4, snare on 2 and 6, hat on the
    // odd ones.
    for (int i = 0; i < 8; ++i) {
      // Drum voices are added directly, not through note, since their lengths are fixed in seconds
      // and do not stretch with the tempo. Only their start is converted from slots.
      const float t = (at + static_cast<float>(i)) * kEighth;
      if (i == 0 || i == 4)  // kick
        v.push_back({.wave = Wave::Sine,
                     .startHz = 150,
                     .endHz = 45,
                     .delay = t,
                     .seconds = 0.14f,
                     .attack = 0.002f,
                     .decay = 0.05f,
                     .gain = 0.42f});
      if (i == 2 || i == 6)  // snare
        v.push_back({.wave = Wave::Noise,
                     .startHz = 2600,
                     .endHz = 1400,
                     .delay = t,
                     .seconds = 0.16f,
                     .attack = 0.001f,
                     .decay = 0.05f,
                     .gain = 0.3f,
                     .lowpass = true});
      // Gives no frequencies and no lowpass, so the hat uses the defaults of Voice for them,
      // unlike the snare.
      if (i % 2 == 1)  // hat
        v.push_back({.wave = Wave::Noise,
                     .delay = t,
                     .seconds = 0.04f,
                     .attack = 0.001f,
                     .decay = 0.012f,
                     .gain = 0.07f});
    }
  }
  // Silent, exactly as long as the loop: the clip ends on the bar line.
  v.push_back({.seconds = GameAudio::kTuneSeconds, .gain = 0});
  // All voices are mixed into a single clip, and the fixed seed is shared by every noise hit in
  // it.
  return engine::synth::render(v, 44100, 23);
}

// Linear search through the short effect list. An unknown name gives 0, which makes Play set a
// deadline no later than the present moment, so the music is not ducked for it.
float effectSeconds(std::string_view name) {
  for (const auto& [n, clip] : effects())
    if (n == name) return clip.seconds();
  return 0;
}

/// Until when (unscaled seconds) the music stays ducked under the effect last played.
double& duckUntil() {
  // Handed out by reference so that Play can extend it and onCreate can clear it. It belongs to
  // the thread, not to a component, and so outlives any one GameAudio.
  static thread_local double until = 0;  // per thread, like the world whose effects play
  return until;
}

}  // namespace

// Kept apart from the effects, so asking for an effect's length never renders the tune. The clip
// is built on the first call and the returned reference stays valid for the rest of the process.
const engine::SoundClip& GameAudio::Tune() {
  static const engine::SoundClip clip = renderTune();
  return clip;
}

void GameAudio::onCreate() {
  // Clears a deadline left by an earlier GameAudio on this thread, which could otherwise keep the
  // new one's music ducked. Both resets come before the test for an open device, so they happen
  // without sound too.
  duckUntil() = 0;
  musicGain_ = kMusicGain;
  engine::AudioSystem& audio = engine::AudioSystem::of(world());
  // Without an open device nothing is rendered or loaded here. On success the clips are loaded
  // under the names that Play and onUpdate use; onUpdate starts no music until "tune" is present.
  if (!audio.open()) return;
  for (const auto& [name, clip] : effects()) audio.load(name, clip);
  audio.load("tune", Tune());
}

// Updates stop with the component, so the loop has to be ended here. After enabling, onUpdate
// finds no loop and starts the tune again.
void GameAudio::onDisable() { engine::AudioSystem::of(world()).stopLoop(); }

// Compares what should be heard with what is playing on every update, so a changed switch takes
// effect at the next one without a notification.
void GameAudio::onUpdate() {
  engine::AudioSystem& audio = engine::AudioSystem::of(world());
  engine::Ref<GameData> data = GameData::instance();
  // The sfx setting silences the music as well as the effects, while the music member silences the
  // tune alone. The data reference is tested before its settings are read.
  const bool wanted = music && data && data->saveData.sfx && audio.has("tune");
  if (!wanted) {
    if (!audio.loop().empty()) audio.stopLoop();
    return;
  }
  // Down at once when an effect starts, back up gently after it.
  const double now = world().time().unscaledTimeAsDouble();
  // Unscaled time matches the clock in which Play stores the deadline, so slowing or pausing game
  // time does not lengthen the ducking.
  const float target = now < duckUntil() ? kDuckedMusicGain : kMusicGain;
  // A drop is taken in one step. A rise closes a share of the remaining gap each frame: at 60
  // frames a second that is 3/60, or 5%. The limit of 1 matters for frames longer than a third of
  // a second, which would otherwise overshoot the target.
  if (target < musicGain_)
    musicGain_ = target;
  else
    musicGain_ += (target - musicGain_) * std::min(1.0f, 3.0f * world().time().unscaledDeltaTime());
  // A loop that is already running only has its gain changed, so ducking does not restart the
  // tune. A new one begins at the current gain, which may be the ducked one.
  if (audio.loop().empty())
    audio.playLoop("tune", musicGain_);
  else
    audio.setLoopGain(musicGain_);
}

// Static, so callers need only the world and not the component. With the setting off, no game data
// or no audio system, it returns before touching the deadline, and the music is ducked only for an
// effect that was requested.
void GameAudio::Play(engine::World& world, std::string_view name) {
  engine::Ref<GameData> data = GameData::instance();
  if (!data || !data->saveData.sfx) return;
  engine::AudioSystem* audio = world.findSystem<engine::AudioSystem>();
  if (!audio) return;
  audio->play(std::string(name));
  // The later deadline wins, so a short effect cannot cut the ducking of a long one. A 0.45 s
  // effect at time 10 sets 10.45; a 0.06 s click at 10.1 would end at 10.16 and leaves 10.45 in
  // place.
  duckUntil() = std::max(duckUntil(), world.time().unscaledTimeAsDouble() + effectSeconds(name));
}

// Follows its own setting, so vibration can stay on with the sound off, and the other way round.
void GameAudio::Vibrate(int milliseconds) {
  engine::Ref<GameData> data = GameData::instance();
  if (!data || !data->saveData.vibration) return;
  engine::Vibrator::vibrate(milliseconds);
}

// Registers the type by name with an empty body, so no field or method is listed for it.
PELMORA_COMPONENT(GameAudio, "GameAudio") {}

}  // namespace pelmora
