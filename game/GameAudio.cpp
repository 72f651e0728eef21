// Effect designs and the switches' gate.
#include "game/GameAudio.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Synth.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/platform/Vibrator.h"
#include "game/GameData.h"

using engine::synth::Voice;
using engine::synth::Wave;

namespace {

using Effect = std::pair<std::string, engine::SoundClip>;

/// Every effect, rendered once per process: the samples never change.
const std::vector<Effect>& effects() {
  // The lambda runs on the first call to effects() and its result fills the static vector; later
  // calls skip the rendering and reach the return at once. The language guards this
  // initialisation, so two threads arriving together still render the set once. If a render
  // throws, the static stays uninitialised and the next call tries again from the start.
  static const std::vector<Effect> all = [] {
    // Builds one clip from a list of voices that sound together, each starting after its own
    // delay. A voice names the members it needs, in the order Voice declares them, and the rest
    // keep Voice's defaults. The designs with a noise voice pass their own seed (7, 11, 13, 17);
    // those made of tones alone leave it at 1. A fixed seed goes in on every run, so nothing here
    // varies from one start to the next.
    auto make = [](std::initializer_list<Voice> voices, std::uint32_t seed = 1) {
      // The list is copied into a vector because an initializer_list only refers to a temporary
      // array that ends with the calling expression.
      return engine::synth::render(std::vector<Voice>(voices), 44100, seed);
    };
    // Each entry pairs a name with its clip, and that name is the one Play must be given, so
    // renaming an entry means changing its callers too. Delays are counted from the start of the
    // clip, not from the previous voice. In "win" the notes begin at 0, 0.12, 0.24 and 0.36 s and
    // the first three last 0.16 s, so neighbours overlap by 0.04 s and the held note ends at 0.36
    // + 0.6 = 0.96 s.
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
  // Handing out a reference avoids copying the sample data. It stays valid for the rest of the run
  // because the vector is static, and const keeps callers from altering the shared clips.
  return all;
}

}  // namespace

void GameAudio::onCreate() {
  engine::AudioSystem& audio = engine::AudioSystem::of(world());
  // The device is opened before effects() is touched, so a device that will not open costs no
  // rendering time. The component is still created, and the game goes on with no effects loaded.
  if (!audio.open()) return;
  // Loading is repeated for each component created, since the audio system is reached through the
  // world, while the rendered clips are shared by the whole process. A second creation therefore
  // pays for the loads but not for the synthesis.
  for (const auto& [name, clip] : effects()) audio.load(name, clip);
}

// Static, so callers need a world and a name but no GameAudio object. The switch is read on every
// call, which lets a change in the settings take effect from the next effect without reloading. It
// gates only the start of a sound: one already playing is not stopped here.
void GameAudio::Play(engine::World& world, std::string_view name) {
  engine::Ref<GameData> data = GameData::instance();
  // The null test must come first, as the switch is read through data. With no GameData instance
  // the effect is dropped, just as if sound were off.
  if (!data || !data->saveData.sfx) return;
  // Unlike onCreate, which takes a reference, this lookup gives a pointer that can be null, so a
  // world without an audio system stays silent instead of failing.
  engine::AudioSystem* audio = world.findSystem<engine::AudioSystem>();
  if (audio) audio->play(std::string(name));
}

// Takes no world because the vibrator is reached through a static call. The duration is passed on
// unchanged, with no range check here.
void GameAudio::Vibrate(int milliseconds) {
  engine::Ref<GameData> data = GameData::instance();
  // This switch is independent of sfx, so a muted game can still vibrate.
  if (!data || !data->saveData.vibration) return;
  engine::Vibrator::vibrate(milliseconds);
}

// The body is empty because the component has no fields for a scene to set.
PELMORA_COMPONENT(GameAudio, "GameAudio") {}
