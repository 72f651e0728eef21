// Timed sequences as C++20 coroutines. A function returning Coroutine can co_await
// waitSeconds(s), nextFrame(), waitEndOfFrame(), waitUntil(pred) or another Coroutine (nested).
// Started with Component::startCoroutine, which runs it at once up to its first wait; the
// world resumes it once per frame after onUpdate (end-of-frame waits after rendering). It stops
// when its owner's object is deactivated or the owner is destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

class Component;
class World;
struct Routine;

class Coroutine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    Routine* routine = nullptr;            // the started sequence this frame belongs to
    std::coroutine_handle<> continuation;  // the coroutine awaiting this one, if nested
    std::exception_ptr error;

    Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Coroutine() = default;
  explicit Coroutine(Handle h) : handle_(h) {}
  Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  /// Gives up ownership of the frame (the world takes it when the coroutine is started).
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a Coroutine runs it as a nested sequence; the awaiter continues when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume();

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// Identifies a started sequence, for stopCoroutine.
struct CoroutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const CoroutineId&) const = default;
};

enum class WaitKind : std::uint8_t { NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until };

/// What a started sequence keeps beside its frames; owned by the world. Only starting and
/// stopping, the slower waits and failures read it: the per-frame pass reads its RoutineSlot.
struct Routine {
  Coroutine::Handle root;
  Component* owner = nullptr;
  World* world = nullptr;  // kept here so a wait does not have to go through the owner
  std::uint32_t slot = 0;  // index of its RoutineSlot in the world's list, kept current
  double wakeAt = 0;
  CoroutineId id;
  std::function<bool()> until;
  Routine* prevOfOwner = nullptr;  // the owner's list of running sequences
  Routine* nextOfOwner = nullptr;
};

/// What the resume pass reads and writes for one started sequence. The world keeps these side by
/// side in start order, so deciding who wakes is a walk along one array, two to a cache line.
struct RoutineSlot {
  std::coroutine_handle<> leaf;  // innermost running frame, resumed on wake-up
  std::uint64_t waitFrame = 0;   // frame in which it last ran, so in which any wait began
  std::unique_ptr<Routine> record;
  // The world sets NextFrame before each resume, so the commonest wait has nothing to record.
  WaitKind wait = WaitKind::NextFrame;
  bool finished = false;
  bool stopped = false;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  float seconds = 0;
  bool await_ready() const noexcept { return false; }
  // Waiting for the next frame is what most sequences do every frame: the world expects it
  // (and stamped the frame) when it resumed the sequence, so only the other waits record anything.
  void await_suspend(Coroutine::Handle h) noexcept {
    if (kind != WaitKind::NextFrame) suspendSlow(h);
  }
  void await_resume() const noexcept {}
  void suspendSlow(Coroutine::Handle h) noexcept;
};
struct UntilAwaiter {
  std::function<bool()> until;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Coroutine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes on the first frame at least `seconds` of scaled game time later.
inline detail::WaitAwaiter waitSeconds(float seconds) { return {WaitKind::Seconds, seconds}; }
/// Like waitSeconds, in unscaled time.
inline detail::WaitAwaiter waitSecondsRealtime(float seconds) { return {WaitKind::SecondsRealtime, seconds}; }
/// Resumes in the next frame's coroutine phase.
inline detail::WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0}; }
/// Resumes after this frame has been rendered.
inline detail::WaitAwaiter waitEndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
/// Resumes on the first frame on which `pred` is true (checked once per frame).
inline detail::UntilAwaiter waitUntil(std::function<bool()> pred) { return {std::move(pred)}; }

}  // namespace engine
