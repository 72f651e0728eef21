// The seam between the engine's sound service and a platform's audio library: open and close a
// device, turn a clip into a buffer, play a buffer once. OpenAL (OpenAL Soft on desktops,
// emscripten's in the browser) fills it; tests may fill it with a recorder. Nothing above the
// engine sees the library's headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelmora {

namespace engine {

/// Mono 16-bit samples at a sample rate.
struct SoundClip {
  int sampleRate = 44100;
  std::vector<std::int16_t> samples;

  float seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Opens the default output device. False, with `error` saying why, when there is none.
  virtual bool open(std::string& error) = 0;
  /// Stops all sound and releases the device and every buffer.
  virtual void close() = 0;
  /// A buffer holding `clip`; a negative id when the device refuses it.
  virtual int createBuffer(const SoundClip& clip) = 0;
  /// Starts `buffer` once at `gain` (0 to 1), beside whatever is playing.
  virtual void play(int buffer, float gain) = 0;
  /// Starts `buffer` looping at `gain` on a channel of its own (one loop at a time: the music),
  /// in place of the loop playing there. A backend without loops plays nothing.
  virtual void playLoop(int buffer, float gain) {
    (void)buffer;
    (void)gain;
  }
  /// Changes the playing loop's gain (0 to 1) at once.
  virtual void setLoopGain(float gain) { (void)gain; }
  virtual void stopLoop() {}
  /// A name for the log ("OpenAL Soft").
  virtual std::string deviceName() const = 0;
};

/// The platform's backend (OpenAL).
std::unique_ptr<AudioBackend> makeDefaultAudioBackend();

}  // namespace engine

}  // namespace pelmora
