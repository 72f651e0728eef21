// The world's sound service: named clips played once, through the platform's audio backend. The
// device opens on first use; without one the game runs silent after one info line, and every
// call stays valid. The device closes with the world.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/core/System.h"

namespace pelmora {

namespace engine {

class World;

class AudioSystem final : public System {
 public:
  using BackendFactory = std::function<std::unique_ptr<AudioBackend>()>;

  AudioSystem();
  ~AudioSystem() override;

  /// The world's sound service, made on first use.
  static AudioSystem& of(World& world);
  /// Replaces how later services make their backend (tests, platforms); empty restores OpenAL.
  static void setBackendFactory(BackendFactory factory);

  /// Opens the device if not yet tried; true when sound can be heard.
  bool open();
  /// Never opens a device (headless runs, tools): every call stays valid and silent, unlogged.
  void keepSilent() {
    close();
    tried_ = true;
  }
  bool available() const { return backend_ != nullptr; }
  /// When the device opened (the start of what it has played).
  std::chrono::steady_clock::time_point openedAt() const { return openedAt_; }

  /// Keeps `clip` under `name` (replacing an earlier one), ready to play.
  void load(const std::string& name, const SoundClip& clip);
  bool has(const std::string& name) const { return clips_.count(name) != 0; }
  /// Plays the clip named `name` once; unknown names and a silent service do nothing.
  void play(const std::string& name, float gain = 1.0f);
  /// Loops the clip named `name` (the music) until stopLoop, replacing a loop already playing.
  void playLoop(const std::string& name, float gain = 1.0f);
  /// The loop's gain from now on (ducking under effects).
  void setLoopGain(float gain);
  void stopLoop();
  /// The name of the clip looping, empty when none.
  const std::string& loop() const { return loop_; }
  /// Releases the device; a later open() tries again.
  void close();

 private:
  std::unique_ptr<AudioBackend> backend_;
  bool tried_ = false;
  std::chrono::steady_clock::time_point openedAt_{};
  std::map<std::string, int, std::less<>> clips_;
  std::string loop_;
};

}  // namespace engine

}  // namespace pelmora
