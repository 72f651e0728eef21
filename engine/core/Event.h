// Multicast callback. Listeners are added and removed by identity (object + member function, or
// the token add() returned) and run synchronously, in the order they were added, over the list
// as it stood when the event was raised.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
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
  void clear() { listeners_.clear(); }
  bool empty() const { return listeners_.empty(); }
  std::size_t size() const { return listeners_.size(); }

  void operator()(Args... args) const { invoke(args...); }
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
