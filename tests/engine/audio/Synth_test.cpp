// Synthesised effects: as long as their voices, free of clicks at both ends, loud enough to hear,
// never past the 16-bit range however many voices overlap, and the same on every run.
#include "engine/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"

using namespace pelmora;

namespace pelmora::engine::test {
namespace {

using synth::Voice;
using synth::Wave;

int peak(const SoundClip& c, std::size_t from, std::size_t to) {
  int m = 0;
  for (std::size_t i = from; i < std::min(to, c.samples.size()); ++i)
    m = std::max(m, std::abs(int{c.samples[i]}));
  return m;
}

TEST(Synth, VoicesMixIntoOneClickFreeClipOfTheirLength) {
  for (Wave w : {Wave::Sine, Wave::Triangle, Wave::Square, Wave::Noise}) {
    SCOPED_TRACE(static_cast<int>(w));
    const std::vector<Voice> voices = {
        {.wave = w, .startHz = 300, .endHz = 900, .seconds = 0.2f, .gain = 0.6f},
        {.wave = w, .delay = 0.25f, .seconds = 0.1f, .decay = 0.03f, .gain = 0.6f}};
    const SoundClip c = synth::render(voices, 8000);
    EXPECT_EQ(c.samples.size(), 2800u);    // the later voice ends at 0.35 s
    EXPECT_LT(peak(c, 0, 2), 2000);        // rises from silence
    EXPECT_LT(peak(c, 2795, 2800), 2000);  // and falls back to it
    EXPECT_GT(peak(c, 400, 1200), 8000);   // heard in between
    EXPECT_EQ(peak(c, 1640, 1990), 0);     // the gap between the voices is silent
  }
}

TEST(Synth, OverlappingLoudVoicesStayInRangeAndRenderTheSameEachTime) {
  std::vector<Voice> loud(
      8, Voice{.wave = Wave::Square, .startHz = 200, .endHz = 200, .seconds = 0.1f, .gain = 1});
  loud.push_back({.wave = Wave::Noise, .seconds = 0.1f, .gain = 1});
  const SoundClip a = synth::render(loud, 8000, 3), b = synth::render(loud, 8000, 3);
  EXPECT_LE(peak(a, 0, a.samples.size()), 32000);
  EXPECT_GT(peak(a, 0, a.samples.size()), 25000);
  EXPECT_EQ(a.samples, b.samples);
}

/// A backend that records what the service asks of it.
struct RecordingBackend final : AudioBackend {
  bool opens = true;
  std::vector<std::pair<int, float>>* plays;
  explicit RecordingBackend(std::vector<std::pair<int, float>>* p, bool canOpen) : opens(canOpen), plays(p) {}
  bool open(std::string& error) override {
    if (!opens) error = "test device missing";
    return opens;
  }
  void close() override {}
  int createBuffer(const SoundClip&) override { return buffers++; }
  void play(int buffer, float gain) override { plays->emplace_back(buffer, gain); }
  std::string deviceName() const override { return "recorder"; }
  int buffers = 0;
};

// The service plays clips by name through the backend; without a device it says so once and every
// call goes on working, silently.
TEST(AudioSystem, PlaysByNameAndWithoutADeviceRunsSilentAfterOneInfoLine) {
  for (bool device : {true, false}) {
    SCOPED_TRACE(device ? "device" : "no device");
    std::vector<std::pair<int, float>> plays;
    AudioSystem::setBackendFactory([&] { return std::make_unique<RecordingBackend>(&plays, device); });
    LogCapture logs;
    {
      World world;
      AudioSystem& audio = AudioSystem::of(world);
      audio.load("a", synth::render(std::vector<Voice>{{}}, 8000));
      audio.load("b", synth::render(std::vector<Voice>{{}}, 8000));
      audio.play("b", 2.0f);
      audio.play("unknown");
      audio.play("a", 0.5f);
      EXPECT_EQ(audio.available(), device);
      EXPECT_EQ(audio.has("a"), device);
    }
    AudioSystem::setBackendFactory({});
    if (device) {
      EXPECT_EQ(plays, (std::vector<std::pair<int, float>>{{1, 1.0f}, {0, 0.5f}}));  // gain clamped
      EXPECT_TRUE(logs.texts(LogLevel::Info).empty());
    } else {
      EXPECT_TRUE(plays.empty());
      EXPECT_EQ(logs.texts(LogLevel::Info), std::vector<std::string>{"Sound is off: test device missing."});
    }
  }
}

// Closing releases the device and its clips; a later open() opens a new one (not so once the
// service is kept silent).
TEST(AudioSystem, OpensAgainAfterCloseButNeverWhenKeptSilent) {
  std::vector<std::pair<int, float>> plays;
  int made = 0;
  AudioSystem::setBackendFactory([&] {
    ++made;
    return std::make_unique<RecordingBackend>(&plays, true);
  });
  AudioSystem audio;
  ASSERT_TRUE(audio.open());
  audio.load("a", synth::render(std::vector<Voice>{{}}, 8000));
  audio.close();
  EXPECT_FALSE(audio.available());
  EXPECT_FALSE(audio.has("a"));
  audio.play("a");

  EXPECT_TRUE(audio.open());
  audio.load("a", synth::render(std::vector<Voice>{{}}, 8000));
  audio.play("a");
  EXPECT_EQ(made, 2);
  EXPECT_EQ(plays, (std::vector<std::pair<int, float>>{{0, 1.0f}}));

  audio.keepSilent();
  EXPECT_FALSE(audio.open());
  EXPECT_EQ(made, 2);
  AudioSystem::setBackendFactory({});
}

}  // namespace
}  // namespace pelmora::engine::test
