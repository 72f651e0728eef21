// Checked, non-owning reference to an engine object. A Ref is "missing" when it is empty or the
// object behind it has been destroyed; using a missing Ref throws MissingReferenceError.
#pragma once

#include <string>
#include <type_traits>

#include "engine/base/Errors.h"
#include "engine/core/Object.h"

namespace engine {

namespace detail {
/// Throws the MissingReferenceError for the Ref at `ref`, naming the component field that holds
/// it when a registered field does (defined with the type registry).
[[noreturn]] void throwMissingReference(const void* ref, ObjectHandle handle);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object), handle_(object ? object->handle() : ObjectHandle{}) {}
  Ref(T& object) : Ref(&object) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The object, or nullptr when missing.
  T* get() const { return Object::isAlive(handle_) ? ptr_ : nullptr; }
  explicit operator bool() const { return Object::isAlive(handle_); }

  T& operator*() const { return *checked(); }
  T* operator->() const { return checked(); }

  /// Compares identity; two missing refs are equal, like two nulls.
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

  /// Downcast; empty when the object is not a U.
  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  ObjectHandle handle() const { return handle_; }

 private:
  T* checked() const {
    if (!Object::isAlive(handle_)) detail::throwMissingReference(this, handle_);
    return ptr_;
  }

  T* ptr_ = nullptr;
  ObjectHandle handle_;
};

}  // namespace engine
