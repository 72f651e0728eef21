// The looping tune: heard under the SOUND switch, ducked while an effect plays, one loop that
// joins itself without a click. The device is a recorder of what the game asks of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioSystem.h"
#include "game/GameAudio.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

namespace {

struct Device {
  std::vector<float> clipSeconds;  // by buffer
  int loopBuffer = -1;
  float loopGain = -1;
  int effects = 0;
};

class RecordingBackend final : public engine::AudioBackend {
 public:
  explicit RecordingBackend(Device& d) : d_(d) {}
  bool open(std::string&) override { return true; }
  void close() override { d_.loopBuffer = -1; }
  int createBuffer(const engine::SoundClip& clip) override {
    d_.clipSeconds.push_back(clip.seconds());
    return static_cast<int>(d_.clipSeconds.size()) - 1;
  }
  void play(int, float) override { ++d_.effects; }
  void playLoop(int buffer, float gain) override {
    d_.loopBuffer = buffer;
    d_.loopGain = gain;
  }
  void setLoopGain(float gain) override { d_.loopGain = gain; }
  void stopLoop() override { d_.loopBuffer = -1; }
  std::string deviceName() const override { return "recorder"; }

 private:
  Device& d_;
};

class GameMusic : public gametest::GameScene {
 protected:
  void SetUp() override {
    engine::AudioSystem::setBackendFactory([this] { return std::make_unique<RecordingBackend>(device); });
    GameScene::SetUp();
  }
  void TearDown() override {
    GameScene::TearDown();
    engine::AudioSystem::setBackendFactory({});
  }
  bool tuneLooping() const {
    return device.loopBuffer >= 0 &&
           device.clipSeconds[static_cast<std::size_t>(device.loopBuffer)] == GameAudio::kTuneSeconds;
  }
  Device device;
};

TEST_F(GameMusic, LoopsUnderTheSoundSwitchAndDucksWhileAnEffectPlays) {
  start();
  step(2);
  ASSERT_TRUE(tuneLooping());
  EXPECT_FLOAT_EQ(device.loopGain, GameAudio::kMusicGain);

  GameAudio::Play(*world, "coin");
  step(3);
  EXPECT_LT(device.loopGain, GameAudio::kDuckedMusicGain * 1.2f) << "not ducked under the coin";
  step(90);
  EXPECT_GT(device.loopGain, GameAudio::kMusicGain * 0.9f) << "not back up after the coin";

  data().saveData.sfx = false;
  step();
  EXPECT_FALSE(tuneLooping());
  data().saveData.sfx = true;
  step();
  EXPECT_TRUE(tuneLooping());
  // Pausing the run keeps the tune going: it is the game's, not the run's.
}

TEST(GameTune, IsOneLoopOfWholeBarsThatJoinsItselfWithHeadroom) {
  const engine::SoundClip& tune = GameAudio::Tune();
  ASSERT_EQ(tune.samples.size(), static_cast<std::size_t>(GameAudio::kTuneSeconds * tune.sampleRate));
  int peak = 0;
  for (std::int16_t s : tune.samples) peak = std::max(peak, std::abs(int{s}));
  EXPECT_LT(peak, 32767 * 0.8) << "too hot: the limiter would colour it";
  EXPECT_GT(peak, 32767 * 0.3) << "too quiet to carry";
  // The end meets the start: no step at the seam.
  EXPECT_LT(std::abs(tune.samples.back() - tune.samples.front()), 400);
}

}  // namespace
