// One shared instance per plain (non-component) class T, made with T's default constructor on
// first use and kept for the rest of the run. Main thread only: there is no lock.
#pragma once

#include <memory>

namespace pelmora {

/// Base of a plain (non-component) class T with one shared instance per thread, made on first use.
template <class T>
class SingletonN {
 public:
  /// The instance, made with T's default constructor on first use and kept for the rest of the run.
  static T& instance() {
    if (!_instance) _instance = std::make_unique<T>();
    return *_instance;
  }
  /// True once instance() has made the object.
  static bool CheckInstance() { return _instance != nullptr; }

 protected:
  SingletonN() = default;

 private:
  // One per thread, like the world it lives in.
  static inline thread_local std::unique_ptr<T> _instance;
};

}  // namespace pelmora
