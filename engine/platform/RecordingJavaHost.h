// The desktop stand-in for the Android Java host: a tiny in-process model of Java classes,
// objects, static fields and methods that records every method call and static field read, and
// counts live references, so tests can see exactly what was asked of "Java" and that nothing
// leaked. It starts with the Android objects the library reaches: the host player class with its
// current activity, the activity's "vibrator" service and the vibrator's methods.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace pelmora {

namespace engine {

/// An object argument that is neither a string nor a long array, seen by its class.
struct JavaRecordedObject {
  std::string className;
  bool operator==(const JavaRecordedObject&) const = default;
};

/// One argument as the stand-in decoded it: null, int, long, long array, string or other object.
using JavaRecordedValue = std::variant<std::monostate, std::int32_t, std::int64_t, std::vector<std::int64_t>,
                                       std::string, JavaRecordedObject>;

struct JavaCall {
  enum class Kind { Method, StaticField };
  Kind kind = Kind::Method;
  /// Dotted name of the class that declares the method or field.
  std::string className;
  std::string name;
  std::string signature;
  std::vector<JavaRecordedValue> args;
};

class RecordingJavaHost final : public JavaHost {
 public:
  /// An object of the model; 0 is null.
  using ObjectId = std::size_t;
  /// What a modelled method does; returns the result object (0 for none or null). May throw
  /// JavaError to act as a Java exception.
  using Method = std::function<ObjectId(const std::vector<JavaRecordedValue>& args)>;

  static constexpr std::string_view kActivityClass = "android.app.Activity";
  static constexpr std::string_view kVibratorClass = "android.os.Vibrator";

  /// A host with the Android model in place.
  RecordingJavaHost();

  // Modelling ------------------------------------------------------------------------------------
  /// Defines a class (dotted name) if it is not defined yet.
  void defineClass(std::string_view name);
  ObjectId newObject(std::string_view className);
  /// Defines or replaces a method; without a handler it does nothing and returns null.
  void defineMethod(std::string_view className, std::string name, std::string signature, Method handler = {});
  void setStaticField(std::string_view className, std::string name, std::string signature, ObjectId value);

  ObjectId activity() const { return activity_; }
  ObjectId vibrator() const { return vibrator_; }

  // What happened -------------------------------------------------------------------------------
  const std::vector<JavaCall>& calls() const { return calls_; }
  /// The method calls only, without static field reads.
  std::vector<JavaCall> methodCalls() const;
  void clearCalls() { calls_.clear(); }
  std::size_t liveLocalRefs() const;
  std::size_t liveGlobalRefs() const;

  // JavaHost -------------------------------------------------------------------------------------
  JavaRef findClass(std::string_view name) override;
  JavaRef getObjectClass(JavaRef object) override;
  JavaRef getStaticObjectField(JavaRef cls, std::string_view name, std::string_view signature) override;
  JavaMethodId getMethodId(JavaRef cls, std::string_view name, std::string_view signature) override;
  void callVoidMethod(JavaRef object, JavaMethodId method, std::span<const JavaValue> args) override;
  JavaRef callObjectMethod(JavaRef object, JavaMethodId method, std::span<const JavaValue> args) override;
  JavaRef newString(std::string_view utf8) override;
  JavaRef newLongArray(std::span<const std::int64_t> values) override;
  JavaRef newGlobalRef(JavaRef ref) override;
  void deleteLocalRef(JavaRef ref) override;
  void deleteGlobalRef(JavaRef ref) override;

 private:
  struct ObjectData {
    enum class Kind { Plain, Class, String, LongArray };
    Kind kind = Kind::Plain;
    /// The object's class, or for a class object the class it stands for.
    std::string className;
    std::string text;
    std::vector<std::int64_t> longs;
  };
  struct StaticField {
    std::string signature;
    ObjectId value = 0;
  };
  struct MethodEntry {
    std::string className, name, signature;
    Method handler;
  };
  struct ClassData {
    ObjectId classObject = 0;
    std::map<std::string, StaticField, std::less<>> fields;
    std::map<std::string, JavaMethodId, std::less<>> methods;  // by name + signature
  };
  struct Reference {
    ObjectId object = 0;
    bool global = false;
  };

  ObjectId add(ObjectData data);
  JavaRef newRef(ObjectId object, bool global);
  ObjectId objectOf(JavaRef ref, std::string_view operation) const;
  const ClassData& classOf(JavaRef cls, std::string_view operation, std::string* name) const;
  std::vector<JavaRecordedValue> decode(std::span<const JavaValue> args) const;
  ObjectId invoke(JavaRef object, JavaMethodId method, std::span<const JavaValue> args);
  void deleteRef(JavaRef ref, bool global);

  std::vector<ObjectData> objects_;  // id - 1
  std::map<std::string, ClassData, std::less<>> classes_;
  std::vector<MethodEntry> methodTable_;  // id - 1
  std::map<JavaRef, Reference> refs_;
  JavaRef nextRef_ = 1;
  std::vector<JavaCall> calls_;
  ObjectId activity_ = 0, vibrator_ = 0;
};

}  // namespace engine

}  // namespace pelmora
