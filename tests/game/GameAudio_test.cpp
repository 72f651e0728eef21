// The game's sound, heard through OpenAL Soft's wave-file writer instead of a device: the writer
// mixes in real time, so a sample's index tells when it was played. Each test process writes
// its own file; OpenAL reads its configuration once per process, so these tests run one per
// process (as ctest runs them) and skip when an earlier test of the process set OpenAL up.
#include "game/GameAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/RecordingJavaHost.h"
#include "game/StagePieces.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

namespace {

using Clock = std::chrono::steady_clock;

/// Peak levels (0 to 1) of a wave file, one per sample frame.
struct Recording {
  int rate = 0;
  std::vector<float> peak;

  /// The loudest sample between two times (seconds from the start of the file).
  float loudest(double from, double to) const {
    float m = 0;
    const auto a = static_cast<std::size_t>(std::max(0.0, from) * rate);
    const auto b = std::min(peak.size(), static_cast<std::size_t>(std::max(0.0, to) * rate));
    for (std::size_t i = a; i < b; ++i) m = std::max(m, peak[i]);
    return m;
  }
  double seconds() const { return rate ? static_cast<double>(peak.size()) / rate : 0; }
};

Recording readWave(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Recording r;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return r;
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  int channels = 1, bits = 16;
  bool isFloat = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id(bytes.data() + at, 4);
    std::size_t size = u32(at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt ") {
      const unsigned tag = u16(body);
      channels = static_cast<int>(u16(body + 2));
      r.rate = static_cast<int>(u32(body + 4));
      bits = static_cast<int>(u16(body + 14));
      isFloat = tag == 3 || (tag == 0xFFFE && u16(body + 24) == 3);
    } else if (id == "data") {
      // A writer stopped early leaves the size unset: the data runs to the end of the file.
      if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
      const std::size_t frame = static_cast<std::size_t>(channels * bits / 8);
      for (std::size_t f = body; frame && f + frame <= body + size; f += frame) {
        float p = 0;
        for (int c = 0; c < channels; ++c) {
          const std::size_t s = f + static_cast<std::size_t>(c * bits / 8);
          float v = 0;
          if (isFloat && bits == 32) {
            std::memcpy(&v, bytes.data() + s, 4);
          } else if (bits == 16) {
            v = static_cast<float>(static_cast<std::int16_t>(u16(s))) / 32768.0f;
          } else if (bits == 8) {
            v = (static_cast<float>(static_cast<unsigned char>(bytes[s])) - 128) / 128.0f;
          }
          p = std::max(p, std::abs(v));
        }
        r.peak.push_back(p);
      }
      break;
    }
    at = body + size + (size & 1);
  }
  return r;
}

using GameScene_Vibration = gametest::GameScene;

class GameSound : public gametest::GameScene {
 protected:
  static constexpr float kSilent = 0.002f, kHeard = 0.05f;
  /// The writer mixes one period ahead of the clock, so a sound may land this early in the file.
  static constexpr double kAhead = 0.06;

  void SetUp() override {
    const std::string base =
        (std::filesystem::temp_directory_path() / ("pelmora-audio-" + std::to_string(::getpid()))).string();
    wave_ = base + ".wav";
    conf_ = base + ".conf";
    std::filesystem::remove(wave_);
    std::ofstream(conf_) << "[general]\nchannels = mono\nsample-type = int16\nfrequency = 44100\n"
                         << "[wave]\nfile = " << wave_.string() << "\n";
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    ::setenv("ALSOFT_CONF", conf_.c_str(), 1);
    GameAudio::music = false;  // these tests time one effect by what they hear
    GameScene::SetUp();
  }
  void TearDown() override {
    GameScene::TearDown();
    GameAudio::music = true;
    std::error_code ec;
    std::filesystem::remove(wave_, ec);
    std::filesystem::remove(conf_, ec);
  }

  /// Loads the scene; false when OpenAL writes elsewhere (set up earlier in this process).
  bool startRecording() {
    start();
    return engine::AudioSystem::of(*world).available() && std::filesystem::exists(wave_);
  }
  double since(Clock::time_point t) const {
    return std::chrono::duration<double>(t - engine::AudioSystem::of(*world).openedAt()).count();
  }
  static void wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

  /// Puts the live swimmer just before the first coin near the surface; steps until it is
  /// collected and returns the time right after the contact frame.
  Clock::time_point collectACoin() {
    engine::SceneObject* coin = nullptr;
    for (engine::Transform* t : manager().laneRoot->transform().children())
      if (t->sceneObject().getComponent<Cash>()) {
        coin = &t->sceneObject();
        break;
      }
    EXPECT_NE(coin, nullptr) << "the stage has no coin near the surface";
    if (!coin) return Clock::now();
    const engine::Vector3 at = coin->transform().position();
    player().transform().setPosition({at.x, at.y, at.z - 0.3f});
    engine::Ref<engine::SceneObject> alive(coin);
    for (int i = 0; i < 30 && alive && alive->activeSelf(); ++i) {
      const int before = manager().laneRoot->transform().childCount();
      step();
      if (manager().laneRoot->transform().childCount() < before || !alive) return Clock::now();
    }
    ADD_FAILURE() << "the swimmer did not reach the coin";
    return Clock::now();
  }
  /// Closes the device (which finishes the file) and reads what it wrote.
  Recording finish() {
    world.reset();
    return readWave(wave_);
  }

  std::filesystem::path wave_, conf_;
};

TEST_F(GameSound, CoinPickupIsHeardWithinAQuarterSecondOfTheContactFrame) {
  if (!startRecording()) GTEST_SKIP() << "OpenAL was set up earlier in this process; run this test alone";
  manager().SetGameStep(GameStep::PlayGame);
  wait(1.0);  // the start splash dies away
  const double contact = since(collectACoin());
  wait(0.4);
  const Recording r = finish();
  ASSERT_GT(r.seconds(), contact + 0.3);
  EXPECT_LT(r.loudest(contact - 0.35, contact - kAhead), kSilent) << "sound before the contact";
  EXPECT_GT(r.loudest(contact - kAhead, contact + 0.25), kHeard) << "no coin sound after the contact";
}

TEST_F(GameSound, SoundSwitchedOffInTheRecordGivesSilence) {
  gametest::store().setString(GameData::key(), R"({"level":0,"cash":0,"sfx":false,"vibration":true})");
  if (!startRecording()) GTEST_SKIP() << "OpenAL was set up earlier in this process; run this test alone";
  manager().SetGameStep(GameStep::PlayGame);
  wait(0.3);
  collectACoin();
  wait(0.3);
  const Recording r = finish();
  ASSERT_GT(r.seconds(), 0.5);  // the device did run and write
  EXPECT_LT(r.loudest(0, r.seconds()), kSilent);
}

TEST_F(GameSound, StartSplashIsHeardWhenTheRunStarts) {
  if (!startRecording()) GTEST_SKIP() << "OpenAL was set up earlier in this process; run this test alone";
  wait(0.3);
  const double started = since(Clock::now());
  manager().SetGameStep(GameStep::PlayGame);
  step();
  wait(0.5);
  const Recording r = finish();
  EXPECT_LT(r.loudest(0, started - kAhead), kSilent) << "sound while waiting on the Ready panel";
  EXPECT_GT(r.loudest(started - kAhead, started + 0.25), kHeard) << "no splash after the start";
}

TEST_F(GameSound, WithoutADeviceTheGameRunsSilentAfterOneInfoLine) {
  ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  engine::LogCapture logs;
  start();
  if (std::filesystem::exists(wave_)) GTEST_SKIP() << "OpenAL was set up earlier in this process";
  EXPECT_FALSE(engine::AudioSystem::of(*world).available());
  manager().SetGameStep(GameStep::PlayGame);
  step(120);
  EXPECT_GT(player().transform().position().z, 5.0f);
  std::size_t lines = 0;
  for (const std::string& line : logs.texts(engine::LogLevel::Info))
    if (line.rfind("Sound is off", 0) == 0) ++lines;
  EXPECT_EQ(lines, 1u);
  EXPECT_TRUE(logs.texts(engine::LogLevel::Error).empty());
}

// A trap hit vibrates briefly on a phone when the record's vibration switch is on: the game's call
// goes through the engine's vibrate seam, which the Android bridge fills, to the Java vibrator.
TEST_F(GameScene_Vibration, TrapHitVibratesBrieflyOnlyWithTheSwitchOn) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "vibration on" : "vibration off");
    auto host = std::make_shared<engine::RecordingJavaHost>();
    engine::ScopedJavaHost installed{host};
    engine::ScopedPlatform android{engine::RuntimePlatform::Android};
    gametest::store().deleteAll();
    TearDown();
    SetUp();
    if (!on)
      gametest::store().setString(GameData::key(), R"({"level":0,"cash":0,"sfx":true,"vibration":false})");
    start();
    manager().SetGameStep(GameStep::PlayGame);
    engine::SceneObject* trap = nullptr;
    for (engine::Transform* t : manager().laneRoot->transform().children())
      if (t->sceneObject().getComponent<Trap>()) {
        trap = &t->sceneObject();
        break;
      }
    ASSERT_NE(trap, nullptr);
    const engine::Vector3 at = trap->transform().position();
    player().transform().setPosition({at.x, at.y, at.z - 0.6f});
    ASSERT_TRUE(stepUntil([&] { return !player().live(); }, 30)) << "the swimmer did not reach the trap";
    std::vector<std::int64_t> vibrations;
    for (const engine::JavaCall& c : host->methodCalls())
      if (c.className == engine::RecordingJavaHost::kVibratorClass && c.name == "vibrate")
        vibrations.push_back(std::get<std::int64_t>(c.args.at(0)));
    EXPECT_EQ(vibrations,
              on ? std::vector<std::int64_t>{GameAudio::kHitVibrationMs} : std::vector<std::int64_t>{});
  }
}

// A collected coin and a win each give a light tick, through the same switch as a trap hit.
TEST_F(GameScene_Vibration, CoinAndWinTickLightlyOnlyWithTheSwitchOn) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "vibration on" : "vibration off");
    auto host = std::make_shared<engine::RecordingJavaHost>();
    engine::ScopedJavaHost installed{host};
    engine::ScopedPlatform android{engine::RuntimePlatform::Android};
    gametest::store().deleteAll();
    TearDown();
    SetUp();
    if (!on)
      gametest::store().setString(GameData::key(), R"({"level":0,"cash":0,"sfx":true,"vibration":false})");
    start();
    manager().SetGameStep(GameStep::PlayGame);
    auto vibrations = [&] {
      std::vector<std::int64_t> out;
      for (const engine::JavaCall& c : host->methodCalls())
        if (c.className == engine::RecordingJavaHost::kVibratorClass && c.name == "vibrate")
          out.push_back(std::get<std::int64_t>(c.args.at(0)));
      return out;
    };
    const StageLayout stage = lane(0);
    ASSERT_FALSE(stage.cash.empty());
    const engine::Vector3 coin = stage.cash.front();
    player().transform().setPosition({coin.x, coin.y, coin.z - 0.6f});
    ASSERT_TRUE(stepUntil([&] { return data().saveData.cash == 1; }, 30)) << "no coin collected";
    const std::int64_t tick = GameAudio::kTickVibrationMs;
    EXPECT_EQ(vibrations(), on ? std::vector<std::int64_t>{tick} : std::vector<std::int64_t>{});
    ASSERT_TRUE(stage.goal);
    player().transform().setPosition({0, 0, *stage.goal - 26.0f});
    ASSERT_TRUE(stepUntil([&] { return find("WinStar").activeSelf(); }, 400)) << "the goal was not reached";
    const std::vector<std::int64_t> twoTicks = {tick, tick};
    EXPECT_EQ(vibrations(), on ? twoTicks : std::vector<std::int64_t>{});
  }
}

}  // namespace
