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

namespace pelmora {

namespace engine {

class Component;
class World;
struct Routine;

/// The return type of a timed sequence: owns the coroutine frame until the world takes it.
class Coroutine {
 public:
  struct promise_type;
  /// The typed handle of the frame this owns.
  using Handle = std::coroutine_handle<promise_type>;

  /// Where a finished frame goes: back to the coroutine awaiting it, or marked finished for the world.
  struct FinalAwaiter {
    /// Always suspends, so the frame stays alive until its owner destroys it.
    bool await_ready() noexcept { return false; }
    /// The awaiting coroutine to run next, or a no-op handle at the end of the outermost sequence.
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    /// Never reached: a finished frame is not resumed.
    void await_resume() noexcept {}
  };

  /// The compiler's hook for Coroutine functions; also carries the frame's link to its sequence.
  struct promise_type {
    /// The started sequence this frame belongs to (null until started or awaited).
    Routine* routine = nullptr;
    /// The coroutine awaiting this one, if nested; resumed when this one ends.
    std::coroutine_handle<> continuation;
    /// An exception the body let out, rethrown to the awaiter or reported by the world.
    std::exception_ptr error;

    /// Hands the new frame to the Coroutine the function returns.
    Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
    /// Starts suspended: nothing runs until it is started or awaited.
    std::suspend_always initial_suspend() noexcept { return {}; }
    /// Stays suspended at the end; see FinalAwaiter.
    FinalAwaiter final_suspend() noexcept { return {}; }
    /// A sequence returns no value.
    void return_void() noexcept {}
    /// Keeps the exception in `error` instead of letting it out of the resume.
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Coroutine() = default;
  /// Takes ownership of the frame h.
  explicit Coroutine(Handle h) : handle_(h) {}
  /// Takes o's frame; o is left empty.
  Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  /// Destroys the frame this holds, then takes o's; o is left empty.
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

  /// True while this owns a frame (not moved from, released or default-made).
  bool valid() const { return static_cast<bool>(handle_); }
  /// Gives up ownership of the frame (the world takes it when the coroutine is started).
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a Coroutine runs it as a nested sequence; the awaiter continues when it ends.
  /// True when there is nothing to run (empty or already finished), so the awaiter goes on at once.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  /// Runs this frame as part of the parent's sequence; the parent resumes when it ends.
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  /// Rethrows an exception that the nested sequence let out.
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
  /// Zero for no sequence; otherwise unique within the world that started it.
  std::uint64_t value = 0;
  /// True when it names a started sequence (which may have ended since).
  explicit operator bool() const { return value != 0; }
  /// Same value, same sequence.
  bool operator==(const CoroutineId&) const = default;
};

enum class WaitKind : std::uint8_t { NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until };

/// What a started sequence keeps beside its frames; owned by the world. Only starting and
/// stopping, the slower waits and failures read it: the per-frame pass reads its RoutineSlot.
struct Routine {
  /// The outermost frame, destroyed when the sequence ends or is stopped.
  Coroutine::Handle root;
  /// The component that started it; the sequence stops with it.
  Component* owner = nullptr;
  /// The world that resumes it; kept here so a wait does not have to go through the owner.
  World* world = nullptr;
  /// Index of its RoutineSlot in the world's list, kept current as sequences end.
  std::uint32_t slot = 0;
  /// For the timed waits: the game time (or unscaled time) in seconds at which it wakes.
  double wakeAt = 0;
  /// What Component::startCoroutine returned for it.
  CoroutineId id;
  /// For waitUntil: the condition checked once per frame.
  std::function<bool()> until;
  /// Links in the owner's list of running sequences, so stopping them costs only the owner's.
  Routine* prevOfOwner = nullptr;
  /// See prevOfOwner.
  Routine* nextOfOwner = nullptr;
};

/// What the resume pass reads and writes for one started sequence. The world keeps these side by
/// side in start order, so deciding who wakes is a walk along one array, two to a cache line.
struct RoutineSlot {
  /// The innermost running frame, resumed on wake-up.
  std::coroutine_handle<> leaf;
  /// The frame in which it last ran, so in which any wait began.
  std::uint64_t waitFrame = 0;
  /// The rest of what the world keeps for it.
  std::unique_ptr<Routine> record;
  // The world sets NextFrame before each resume, so the commonest wait has nothing to record.
  /// What it waits for now.
  WaitKind wait = WaitKind::NextFrame;
  /// The outermost frame has ended; the world drops the sequence.
  bool finished = false;
  /// Stopped by stopCoroutine or with its owner; dropped without running again.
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

}  // namespace pelmora
