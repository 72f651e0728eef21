// The sound service and its one info line when there is no device.
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace pelmora {

namespace engine {
namespace {
// A function-local static is built on first use, so a factory can be set even during static
// initialization.
AudioSystem::BackendFactory& factory() {
  static AudioSystem::BackendFactory f;
  return f;
}
}  // namespace

AudioSystem::AudioSystem() = default;
AudioSystem::~AudioSystem() { close(); }

AudioSystem& AudioSystem::of(World& world) { return world.system<AudioSystem>(); }

void AudioSystem::setBackendFactory(BackendFactory f) { factory() = std::move(f); }

bool AudioSystem::open() {
  // A failed attempt is remembered too, so repeated load() calls neither retry the device nor log
  // again until close() resets tried_.
  if (backend_ || tried_) return backend_ != nullptr;
  tried_ = true;
  std::unique_ptr<AudioBackend> backend = factory() ? factory()() : makeDefaultAudioBackend();
  std::string error;
  if (!backend || !backend->open(error)) {
    // error stays empty when no backend was created, hence the fallback text.
    log::info("Sound is off: " + (error.empty() ? std::string("no audio backend") : error) + ".");
    return false;
  }
  backend_ = std::move(backend);
  openedAt_ = std::chrono::steady_clock::now();
  return true;
}

void AudioSystem::load(const std::string& name, const SoundClip& clip) {
  if (!open()) return;
  const int buffer = backend_->createBuffer(clip);
  if (buffer < 0) {
    log::warning("Sound '" + name + "' could not be loaded into the audio device.");
    return;
  }
  clips_[name] = buffer;
}

void AudioSystem::play(const std::string& name, float gain) {
  // Playing does not open the device; load() does that, and an unknown name is silently ignored.
  if (!backend_) return;
  auto it = clips_.find(name);
  if (it == clips_.end()) return;
  backend_->play(it->second, std::clamp(gain, 0.0f, 1.0f));
}

void AudioSystem::playLoop(const std::string& name, float gain) {
  if (!backend_) return;
  auto it = clips_.find(name);
  if (it == clips_.end()) return;
  backend_->playLoop(it->second, std::clamp(gain, 0.0f, 1.0f));
  // Set only after a loop was handed to the backend; setLoopGain() and stopLoop() do nothing while
  // it is empty.
  loop_ = name;
}

void AudioSystem::setLoopGain(float gain) {
  if (backend_ && !loop_.empty()) backend_->setLoopGain(std::clamp(gain, 0.0f, 1.0f));
}

void AudioSystem::stopLoop() {
  if (backend_ && !loop_.empty()) backend_->stopLoop();
  loop_.clear();
}

// Buffer ids belong to the device being closed, so clips_ is emptied with it and sounds must be
// loaded again after reopening. Calling this twice is harmless, as the destructor may do after an
// explicit close.
void AudioSystem::close() {
  clips_.clear();
  loop_.clear();
  if (backend_) backend_->close();
  backend_.reset();
  tried_ = false;
}

}  // namespace engine

}  // namespace pelmora
