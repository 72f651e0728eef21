// AudioBackend on OpenAL: one context on the default device, a small pool of sources reused for
// one-shots (a new sound takes a finished source, or the oldest when all are busy), and one more
// source of its own for the looping music.
#include <AL/al.h>
#include <AL/alc.h>
#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include <array>
#include <cstdlib>

#include "engine/audio/AudioBackend.h"

namespace pelmora {

namespace engine {
namespace {

// On a machine without sound hardware the ALSA library and OpenAL Soft each print several error
// lines while looking for a device; the service's one info line says the same. Quiet both unless
// the user asked OpenAL for a log level (ALSOFT_LOGLEVEL) to see why.
// The browser's OpenAL has neither ALSA nor a device search to quiet.
#if defined(__EMSCRIPTEN__)
void quietDeviceSearch() {}
#else
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietDeviceSearch() {
  if (std::getenv("ALSOFT_LOGLEVEL")) return;
  ::setenv("ALSOFT_LOGLEVEL", "0", 0);
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  if (void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
    if (auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler")))
      set(&silentAlsaError);
    // Left open: OpenAL Soft loads the same library and keeps the handler.
  }
}
#endif

class OpenAlBackend final : public AudioBackend {
 public:
  ~OpenAlBackend() override { close(); }

  bool open(std::string& error) override {
    if (device_) return true;
    quietDeviceSearch();
    device_ = alcOpenDevice(nullptr);
    if (!device_) {
      error = "no audio output device could be opened";
      return false;
    }
    context_ = alcCreateContext(device_, nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) {
      error = "the audio device gave no usable context";
      close();
      return false;
    }
    alGenSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    alGenSources(1, &loop_);
    if (alGetError() != AL_NO_ERROR) {
      error = "the audio device gave no sources";
      close();
      return false;
    }
    return true;
  }

  void close() override {
    if (context_) {
      alcMakeContextCurrent(context_);
      if (sources_[0] != 0) {
        alSourceStopv(static_cast<ALsizei>(sources_.size()), sources_.data());
        alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
        sources_.fill(0);
      }
      if (loop_ != 0) {
        alSourceStop(loop_);
        alDeleteSources(1, &loop_);
        loop_ = 0;
      }
      if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
      buffers_.clear();
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
      context_ = nullptr;
    }
    if (device_) {
      alcCloseDevice(device_);
      device_ = nullptr;
    }
  }

  int createBuffer(const SoundClip& clip) override {
    if (!context_ || clip.samples.empty()) return -1;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      return -1;
    }
    buffers_.push_back(buffer);
    return static_cast<int>(buffers_.size() - 1);
  }

  void play(int buffer, float gain) override {
    if (!context_ || buffer < 0 || buffer >= static_cast<int>(buffers_.size())) return;
    ALuint source = sources_[next_];
    for (std::size_t i = 0; i < sources_.size(); ++i) {
      ALint state = AL_STOPPED;
      alGetSourcei(sources_[i], AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING) {
        source = sources_[i];
        break;
      }
    }
    next_ = (next_ + 1) % sources_.size();
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers_[static_cast<std::size_t>(buffer)]));
    alSourcef(source, AL_GAIN, gain);
    alSourcePlay(source);
  }

  void playLoop(int buffer, float gain) override {
    if (!context_ || loop_ == 0 || buffer < 0 || buffer >= static_cast<int>(buffers_.size())) return;
    alSourceStop(loop_);
    alSourcei(loop_, AL_BUFFER, static_cast<ALint>(buffers_[static_cast<std::size_t>(buffer)]));
    alSourcei(loop_, AL_LOOPING, AL_TRUE);
    alSourcef(loop_, AL_GAIN, gain);
    alSourcePlay(loop_);
  }

  void setLoopGain(float gain) override {
    if (context_ && loop_ != 0) alSourcef(loop_, AL_GAIN, gain);
  }

  void stopLoop() override {
    if (context_ && loop_ != 0) alSourceStop(loop_);
  }

  std::string deviceName() const override {
    const ALCchar* name = device_ ? alcGetString(device_, ALC_DEVICE_SPECIFIER) : nullptr;
    return name ? name : "none";
  }

 private:
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::array<ALuint, 12> sources_{};
  ALuint loop_ = 0;
  std::vector<ALuint> buffers_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> makeDefaultAudioBackend() { return std::make_unique<OpenAlBackend>(); }

}  // namespace engine

}  // namespace pelmora
