// Checked, non-owning reference to an engine object. A Ref is "missing" when it is empty or the
// object behind it has been destroyed; using a missing Ref throws MissingReferenceError.
#pragma once

#include <string>
#include <type_traits>

#include "engine/base/Errors.h"
#include "engine/core/Object.h"

namespace pelmora {

namespace engine {

namespace detail {
/// Throws the MissingReferenceError for the Ref at `ref`, naming the component field that holds
/// it when a registered field does (defined with the type registry).
[[noreturn]] void throwMissingReference(const void* ref, ObjectHandle handle);
}  // namespace detail

/// A checked, non-owning reference to an engine object: empty, or missing once the object is
/// destroyed; using a missing one throws MissingReferenceError. Cheap to copy.
template <class T>
class Ref {
 public:
  Ref() = default;
  /// An empty reference.
  Ref(std::nullptr_t) {}
  /// Refers to `object` (empty for null).
  Ref(T* object) : ptr_(object), handle_(object ? object->handle() : ObjectHandle{}) {}
  /// Refers to `object`.
  Ref(T& object) : Ref(&object) {}
  /// From a reference to a derived type; empty when `other` is missing.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The object, or nullptr when missing.
  T* get() const { return Object::isAlive(handle_) ? ptr_ : nullptr; }
  /// True while the object is alive.
  explicit operator bool() const { return Object::isAlive(handle_); }

  /// The object; throws MissingReferenceError (naming the field that holds this, if any) when missing.
  T& operator*() const { return *checked(); }
  /// The object; throws MissingReferenceError when missing.
  T* operator->() const { return checked(); }

  /// Compares identity; two missing refs are equal, like two nulls.
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return get() == o.get();
  }
  /// True when missing.
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  /// True when this resolves to `p` (a missing ref equals only null).
  bool operator==(const T* p) const { return get() == p; }

  /// Downcast; empty when the object is not a U.
  template <class U>
  Ref<U> as() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  /// The handle of the object referred to, even once that is gone.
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

}  // namespace pelmora
