// A small bridge to Java objects on the Android host: class and object handles, calls by method
// name and JNI signature, argument conversion and the release of every temporary reference. The
// work is done by a JavaHost: on Android the native interface, on desktops an in-process stand-in
// (RecordingJavaHost) that models the few Android objects we reach and records every call.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

/// A Java exception thrown by a call, or a class, field or method that could not be found.
class JavaError : public Error {
 public:
  using Error::Error;
};

/// A reference handed out by the host (a jobject / jclass); 0 is null.
using JavaRef = std::uint64_t;
/// A method looked up by name and signature (a jmethodID); 0 is none.
using JavaMethodId = std::uint64_t;

/// One converted argument, as the native call takes it (a jvalue).
struct JavaValue {
  enum class Kind { Int, Long, Object };
  Kind kind = Kind::Int;
  /// Int and Long.
  std::int64_t number = 0;
  /// Object: a string, an array or any other object; 0 is null.
  JavaRef object = 0;
};

/// The host side: the handful of native-interface operations the bridge needs. Every reference a
/// host returns is a local one the caller must release, unless it comes from newGlobalRef.
/// Failures throw JavaError (the host clears the pending Java exception first).
class JavaHost {
 public:
  virtual ~JavaHost() = default;

  /// A class by its dotted name ("android.os.Vibrator").
  virtual JavaRef findClass(std::string_view name) = 0;
  virtual JavaRef getObjectClass(JavaRef object) = 0;
  virtual JavaRef getStaticObjectField(JavaRef cls, std::string_view name, std::string_view signature) = 0;
  virtual JavaMethodId getMethodId(JavaRef cls, std::string_view name, std::string_view signature) = 0;
  virtual void callVoidMethod(JavaRef object, JavaMethodId method, std::span<const JavaValue> args) = 0;
  /// Returns a local reference to the result, or 0 for a null result.
  virtual JavaRef callObjectMethod(JavaRef object, JavaMethodId method, std::span<const JavaValue> args) = 0;
  virtual JavaRef newString(std::string_view utf8) = 0;
  virtual JavaRef newLongArray(std::span<const std::int64_t> values) = 0;
  virtual JavaRef newGlobalRef(JavaRef ref) = 0;
  virtual void deleteLocalRef(JavaRef ref) = 0;
  virtual void deleteGlobalRef(JavaRef ref) = 0;
};

class JavaBridge {
 public:
  /// The dotted name of the host player's class; its static field "currentActivity" holds the
  /// running activity.
  static constexpr std::string_view kHostPlayerClass = "org.pelmora.player.PelmoraPlayer";

  /// The installed host. Desktops start with a RecordingJavaHost, which stands in for Android.
  static JavaHost& host();
  static std::shared_ptr<JavaHost> sharedHost();
  /// Installs a host; nullptr restores the default one.
  static void setHost(std::shared_ptr<JavaHost> host);
};

/// Installs a host while alive; restores the previous one afterwards.
class ScopedJavaHost {
 public:
  explicit ScopedJavaHost(std::shared_ptr<JavaHost> host);
  ~ScopedJavaHost();
  ScopedJavaHost(const ScopedJavaHost&) = delete;
  ScopedJavaHost& operator=(const ScopedJavaHost&) = delete;

 private:
  std::shared_ptr<JavaHost> previous_;
};

class JavaObject;

/// One argument of a call, named after its Java type so the conversion is never a guess.
class JavaArgument {
 public:
  enum class Kind { Int, Long, LongArray, String, Object };

  static JavaArgument Int(std::int32_t value);
  static JavaArgument Long(std::int64_t value);
  static JavaArgument LongArray(std::vector<std::int64_t> values);
  static JavaArgument String(std::string text);
  /// An object argument; a null handle passes null.
  static JavaArgument Object(const JavaObject& object);

  Kind kind() const { return kind_; }
  std::int64_t number() const { return number_; }
  const std::vector<std::int64_t>& longs() const { return longs_; }
  const std::string& text() const { return text_; }
  JavaRef object() const { return object_; }

 private:
  Kind kind_ = Kind::Int;
  std::int64_t number_ = 0;
  std::vector<std::int64_t> longs_;
  std::string text_;
  JavaRef object_ = 0;
};

/// A handle to a Java object: holds a global reference of the host that made it and releases it
/// when dropped. A handle is falsy when null or when its host is no longer installed.
class JavaObject {
 public:
  JavaObject() = default;
  /// Takes over `local` (a local reference of the installed host): keeps a global reference to
  /// the same object and releases the local one. 0 gives a null handle.
  static JavaObject adoptLocal(JavaRef local);

  JavaObject(const JavaObject& other);
  JavaObject& operator=(const JavaObject& other);
  JavaObject(JavaObject&& other) noexcept;
  JavaObject& operator=(JavaObject&& other) noexcept;
  ~JavaObject();

  explicit operator bool() const;
  /// The global reference (0 when null).
  JavaRef ref() const { return ref_; }
  /// True when this handle was made by `host`.
  bool isFrom(const JavaHost& host) const;
  void reset();

  /// Calls the instance method `name` with JNI `signature` ("(J)V") and no result. The arguments
  /// must match the signature's parameter types. Throws MissingReferenceError on a null handle,
  /// ArgumentError on a mismatch, JavaError when the call fails.
  void call(std::string_view name, std::string_view signature,
            std::initializer_list<JavaArgument> args = {}) const;
  /// Like call(), for a method with an object result (a null result gives a null handle).
  JavaObject callObject(std::string_view name, std::string_view signature,
                        std::initializer_list<JavaArgument> args = {}) const;

 protected:
  JavaHost& liveHost(std::string_view what) const;

  std::weak_ptr<JavaHost> host_;
  JavaRef ref_ = 0;
};

/// A handle to a Java class.
class JavaClass : public JavaObject {
 public:
  JavaClass() = default;
  /// Finds the class by dotted name on the installed host. Throws JavaError when there is none.
  explicit JavaClass(std::string_view name);

  const std::string& className() const { return name_; }
  /// The static object field `name` (field signature, e.g. "Landroid/app/Activity;").
  JavaObject getStaticObject(std::string_view name, std::string_view signature = "Ljava/lang/Object;") const;

 private:
  std::string name_;
};

}  // namespace engine

}  // namespace pelmora
