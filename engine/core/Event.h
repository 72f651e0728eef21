// Multicast callback. Listeners are added and removed by identity (object + member function, or
// the token add() returned) and run synchronously, in the order they were added, over the list
// as it stood when the event was raised.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace pelmora {

namespace engine {

/// A multicast callback: listeners run synchronously in the order added, over the list as it stood
/// when the event was raised (so a listener may add or remove others safely).
template <class... Args>
class Event {
 public:
  /// Names one added free listener, for remove(); never 0.
  using Token = std::uint64_t;

  /// Adds a free listener; keep the token to remove it.
  Token add(std::function<void(Args...)> fn) {
    Token t = nextToken_++;
    listeners_.push_back({t, nullptr, {}, std::move(fn)});
    return t;
  }
  /// Adds obj->fn; the pair is its identity for remove().
  template <class C>
  void add(C* obj, void (C::*fn)(Args...)) {
    listeners_.push_back({nextToken_++, obj, key(fn), [obj, fn](Args... a) { (obj->*fn)(a...); }});
  }
  /// Removes the listener added with this token; an unknown token is ignored.
  void remove(Token t) {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
      if (it->token == t) {
        listeners_.erase(std::next(it).base());
        return;
      }
  }
  /// Removes the most recently added matching listener, as a delegate removal does.
  template <class C>
  void remove(C* obj, void (C::*fn)(Args...)) {
    auto k = key(fn);
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
      if (it->object == obj && it->method == k) {
        listeners_.erase(std::next(it).base());
        return;
      }
  }
  /// Removes every listener.
  void clear() { listeners_.clear(); }
  /// True when no listener is added.
  bool empty() const { return listeners_.empty(); }
  /// The number of listeners.
  std::size_t size() const { return listeners_.size(); }

  /// The same as invoke.
  void operator()(Args... args) const { invoke(args...); }
  /// Calls every listener with `args`; an exception from one stops the rest and reaches the caller.
  void invoke(Args... args) const {
    if (listeners_.empty()) return;
    auto snapshot = listeners_;
    for (auto& l : snapshot) l.fn(args...);
  }

 private:
  using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
  template <class F>
  static MethodKey key(F fn) {
    static_assert(sizeof(F) <= sizeof(MethodKey));
    MethodKey k{};
    std::memcpy(k.data(), &fn, sizeof(F));
    return k;
  }
  struct Listener {
    Token token;
    const void* object;
    MethodKey method;
    std::function<void(Args...)> fn;
  };
  std::vector<Listener> listeners_;
  Token nextToken_ = 1;
};

}  // namespace engine

}  // namespace pelmora
