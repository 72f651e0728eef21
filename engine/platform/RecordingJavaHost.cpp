// The in-process Java model behind the bridge on desktops.
#include "engine/platform/RecordingJavaHost.h"

#include <algorithm>
#include <utility>

namespace pelmora {

namespace engine {

namespace {

// Class names are stored under dotted keys, so "android/os/Vibrator" and "android.os.Vibrator"
// find the same class.
std::string dotted(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '/', '.');
  return out;
}

// The signature is part of the key, which keeps overloads apart: "vibrate(J)V" and "vibrate([JI)V"
// are two methods.
std::string methodKey(std::string_view name, std::string_view signature) {
  return std::string(name) + std::string(signature);
}

}  // namespace

// Builds the model in dependency order: newObject throws for an undefined class, so the classes
// come first, and the activity must exist before the static field can point to it. getObjectClass
// looks up "java.lang.Class" without a check and relies on its definition here.
RecordingJavaHost::RecordingJavaHost() {
  const std::string player(JavaBridge::kHostPlayerClass);
  defineClass("java.lang.Class");
  defineClass(player);
  defineClass(kActivityClass);
  defineClass(kVibratorClass);
  activity_ = newObject(kActivityClass);
  vibrator_ = newObject(kVibratorClass);
  setStaticField(player, "currentActivity", "Landroid/app/Activity;", activity_);
  // The handler answers with an object id, not a reference; callObjectMethod wraps it afterwards.
  // Any service name other than "vibrator", or a null argument, gives 0 and so a null result.
  defineMethod(kActivityClass, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;",
               [this](const std::vector<JavaRecordedValue>& args) -> ObjectId {
                 const auto* name = std::get_if<std::string>(&args.at(0));
                 return name != nullptr && *name == "vibrator" ? vibrator_ : 0;
               });
  defineMethod(kVibratorClass, "vibrate", "(J)V");
  defineMethod(
      kVibratorClass, "vibrate", "([JI)V", [](const std::vector<JavaRecordedValue>& args) -> ObjectId {
        // Android refuses a repeat index outside the pattern the same way.
        const auto* pattern = std::get_if<std::vector<std::int64_t>>(&args.at(0));
        // A null argument is decoded as std::monostate, so std::get_if finds no vector and the
        // null case ends here.
        if (pattern == nullptr) throw JavaError("java.lang.NullPointerException: vibrate pattern is null");
        const std::int32_t repeat = std::get<std::int32_t>(args.at(1));
        // A pattern of 4 entries accepts -1 to 3, where -1 means no repeat. An empty pattern
        // accepts only -1.
        if (repeat < -1 || repeat >= static_cast<std::int32_t>(pattern->size()))
          throw JavaError("java.lang.ArrayIndexOutOfBoundsException: repeat index " + std::to_string(repeat) +
                          " for a pattern of " + std::to_string(pattern->size()));
        return 0;
      });
  defineMethod(kVibratorClass, "cancel", "()V");
}

// ---- Modelling --------------------------------------------------------------------------------

RecordingJavaHost::ObjectId RecordingJavaHost::add(ObjectData data) {
  // Ids are one-based positions in objects_: the first object gets id 1 and sits at index 0. This
  // leaves 0 free for null and is why lookups subtract 1.
  objects_.push_back(std::move(data));
  return objects_.size();
}

void RecordingJavaHost::defineClass(std::string_view name) {
  const std::string key = dotted(name);
  // Defining a class again keeps the existing entry with its methods and fields, so callers can
  // ask for a class without checking first.
  if (classes_.contains(key)) return;
  ClassData data;
  // The className of a Class object is the class it represents, not "java.lang.Class". classOf
  // uses it to get from a class reference back to the ClassData.
  data.classObject = add({ObjectData::Kind::Class, key, {}, {}});
  classes_.emplace(key, std::move(data));
}

RecordingJavaHost::ObjectId RecordingJavaHost::newObject(std::string_view className) {
  const std::string key = dotted(className);
  if (!classes_.contains(key)) throw JavaError("java.lang.NoClassDefFoundError: " + key);
  return add({ObjectData::Kind::Plain, key, {}, {}});
}

void RecordingJavaHost::defineMethod(std::string_view className, std::string name, std::string signature,
                                     Method handler) {
  // Creates the class when needed, so the unchecked find below always has an entry to return.
  defineClass(className);
  const std::string cls = dotted(className);
  ClassData& data = classes_.find(cls)->second;
  const std::string key = methodKey(name, signature);
  // A redefinition swaps the handler inside the existing table slot, so method ids that callers
  // already hold stay valid and reach the new handler.
  if (auto it = data.methods.find(key); it != data.methods.end()) {
    methodTable_[it->second - 1].handler = std::move(handler);
    return;
  }
  methodTable_.push_back({cls, std::move(name), std::move(signature), std::move(handler)});
  // The size after the push is the one-based position of the new entry, so the first method gets
  // id 1 and 0 stays "none".
  data.methods.emplace(key, methodTable_.size());
}

void RecordingJavaHost::setStaticField(std::string_view className, std::string name, std::string signature,
                                       ObjectId value) {
  defineClass(className);
  // Setting the same field name again replaces both its signature and its value; unlike methods,
  // fields are keyed by name alone.
  classes_.find(dotted(className))->second.fields[std::move(name)] = {std::move(signature), value};
}

std::vector<JavaCall> RecordingJavaHost::methodCalls() const {
  std::vector<JavaCall> out;
  for (const JavaCall& c : calls_)
    if (c.kind == JavaCall::Kind::Method) out.push_back(c);
  return out;
}

std::size_t RecordingJavaHost::liveLocalRefs() const {
  return static_cast<std::size_t>(
      std::count_if(refs_.begin(), refs_.end(), [](const auto& r) { return !r.second.global; }));
}

// Every entry in refs_ is either local or global, so the globals are what remains after the locals
// are counted.
std::size_t RecordingJavaHost::liveGlobalRefs() const { return refs_.size() - liveLocalRefs(); }

// ---- References -------------------------------------------------------------------------------

JavaRef RecordingJavaHost::newRef(ObjectId object, bool global) {
  // A null object gets no table entry, so there is nothing to release for it. Any other object
  // gets a new number on each call, even when it is already referenced, and each of those
  // references needs its own release.
  if (object == 0) return 0;
  const JavaRef ref = nextRef_++;
  refs_[ref] = {object, global};
  return ref;
}

// Turns a reference into an object id and is the check for stale references: once deleteRef has
// erased a number, using it throws with the name of the operation.
RecordingJavaHost::ObjectId RecordingJavaHost::objectOf(JavaRef ref, std::string_view operation) const {
  auto it = refs_.find(ref);
  if (it == refs_.end())
    throw JavaError(std::string(operation) + ": reference " + std::to_string(ref) + " is not live");
  return it->second.object;
}

const RecordingJavaHost::ClassData& RecordingJavaHost::classOf(JavaRef cls, std::string_view operation,
                                                               std::string* name) const {
  const ObjectData& data = objects_[objectOf(cls, operation) - 1];
  // Only references to Class objects pass; an ordinary instance must go through getObjectClass
  // first.
  if (data.kind != ObjectData::Kind::Class)
    throw JavaError(std::string(operation) + ": reference " + std::to_string(cls) + " is not a class");
  if (name) *name = data.className;
  return classes_.find(data.className)->second;
}

void RecordingJavaHost::deleteRef(JavaRef ref, bool global) {
  auto it = refs_.find(ref);
  // Releasing through the wrong function throws and leaves the reference live, as does a second
  // release. Only the reference is erased; the object stays in objects_, so ids held by fields or
  // other references keep working.
  if (it == refs_.end() || it->second.global != global)
    throw JavaError(std::string(global ? "deleteGlobalRef" : "deleteLocalRef") + ": reference " +
                    std::to_string(ref) + " is not a live " + (global ? "global" : "local") + " reference");
  refs_.erase(it);
}

// The given reference stays live, so a caller who wants only the global one must still release the
// local one.
JavaRef RecordingJavaHost::newGlobalRef(JavaRef ref) { return newRef(objectOf(ref, "newGlobalRef"), true); }
void RecordingJavaHost::deleteLocalRef(JavaRef ref) { deleteRef(ref, false); }
void RecordingJavaHost::deleteGlobalRef(JavaRef ref) { deleteRef(ref, true); }

// ---- Lookups and calls ------------------------------------------------------------------------

JavaRef RecordingJavaHost::findClass(std::string_view name) {
  auto it = classes_.find(dotted(name));
  if (it == classes_.end()) throw JavaError("java.lang.NoClassDefFoundError: " + dotted(name));
  return newRef(it->second.classObject, false);
}

JavaRef RecordingJavaHost::getObjectClass(JavaRef object) {
  const ObjectData& data = objects_[objectOf(object, "getObjectClass") - 1];
  // A Class object carries the name of the class it represents, so the general lookup below would
  // return that same class instead of java.lang.Class.
  if (data.kind == ObjectData::Kind::Class)
    return newRef(classes_.find("java.lang.Class")->second.classObject, false);
  return newRef(classes_.find(data.className)->second.classObject, false);
}

JavaRef RecordingJavaHost::getStaticObjectField(JavaRef cls, std::string_view name,
                                                std::string_view signature) {
  std::string className;
  const ClassData& data = classOf(cls, "getStaticObjectField", &className);
  auto it = data.fields.find(name);
  // The field type is compared as exact text: asking for "currentActivity" as "Ljava/lang/Object;"
  // fails, because it was defined as "Landroid/app/Activity;".
  if (it == data.fields.end() || it->second.signature != signature)
    throw JavaError("java.lang.NoSuchFieldError: no static field " + std::string(name) + " of type " +
                    std::string(signature) + " in " + className);
  // Recorded only after the lookup succeeded, so a failed access leaves no entry in calls_.
  calls_.push_back({JavaCall::Kind::StaticField, className, std::string(name), std::string(signature), {}});
  return newRef(it->second.value, false);
}

JavaMethodId RecordingJavaHost::getMethodId(JavaRef cls, std::string_view name, std::string_view signature) {
  std::string className;
  const ClassData& data = classOf(cls, "getMethodId", &className);
  auto it = data.methods.find(methodKey(name, signature));
  if (it == data.methods.end())
    throw JavaError("java.lang.NoSuchMethodError: no method " + methodKey(name, signature) + " in " +
                    className);
  // The id is an index into the table shared by all classes, so invoke has to check that it
  // belongs to the receiver's class.
  return it->second;
}

// Copies the arguments out as plain values, so a recorded call can still be read after the caller
// has released its strings and arrays.
std::vector<JavaRecordedValue> RecordingJavaHost::decode(std::span<const JavaValue> args) const {
  std::vector<JavaRecordedValue> out;
  for (const JavaValue& v : args) {
    switch (v.kind) {
      case JavaValue::Kind::Int:
        // Int arguments travel in a 64-bit number and are narrowed here, so handlers must ask for
        // std::int32_t, as the vibrate handler does for its repeat index.
        out.emplace_back(static_cast<std::int32_t>(v.number));
        break;
      case JavaValue::Kind::Long:
        out.emplace_back(static_cast<std::int64_t>(v.number));
        break;
      case JavaValue::Kind::Object: {
        if (v.object == 0) {
          out.emplace_back(std::monostate{});
          break;
        }
        const ObjectData& data = objects_[objectOf(v.object, "call argument") - 1];
        if (data.kind == ObjectData::Kind::String)
          out.emplace_back(data.text);
        else if (data.kind == ObjectData::Kind::LongArray)
          out.emplace_back(data.longs);
        else
          out.emplace_back(JavaRecordedObject{data.className});
        break;
      }
    }
  }
  return out;
}

RecordingJavaHost::ObjectId RecordingJavaHost::invoke(JavaRef object, JavaMethodId method,
                                                      std::span<const JavaValue> args) {
  const ObjectData& self = objects_[objectOf(object, "call") - 1];
  if (method == 0 || method > methodTable_.size())
    throw JavaError("call: method id " + std::to_string(method) + " is not valid");
  const MethodEntry& entry = methodTable_[method - 1];
  // The class names must be equal; inheritance is not modelled, so a method defined on a base
  // class cannot be called on an object of another class.
  if (self.className != entry.className)
    throw JavaError("call: " + entry.name + entry.signature + " of " + entry.className + " called on a " +
                    self.className);
  std::vector<JavaRecordedValue> decoded = decode(args);
  // Recorded before the handler runs, so a call that the handler refuses, such as a bad repeat
  // index, still shows up in calls_.
  calls_.push_back({JavaCall::Kind::Method, entry.className, entry.name, entry.signature, decoded});
  // A method defined without a handler, such as "cancel", is only recorded and gives a null
  // result.
  if (!entry.handler) return 0;
  const Method handler = entry.handler;  // the handler may redefine methods
  return handler(decoded);
}

void RecordingJavaHost::callVoidMethod(JavaRef object, JavaMethodId method, std::span<const JavaValue> args) {
  // The returned object id is dropped before any reference is made for it, so a void call leaves
  // nothing to release.
  invoke(object, method, args);
}

JavaRef RecordingJavaHost::callObjectMethod(JavaRef object, JavaMethodId method,
                                            std::span<const JavaValue> args) {
  return newRef(invoke(object, method, args), false);
}

JavaRef RecordingJavaHost::newString(std::string_view utf8) {
  // Defines the class on first use, because getObjectClass on the new string looks it up without a
  // check.
  defineClass("java.lang.String");
  return newRef(add({ObjectData::Kind::String, "java.lang.String", std::string(utf8), {}}), false);
}

JavaRef RecordingJavaHost::newLongArray(std::span<const std::int64_t> values) {
  // "[J" is the JNI name of long[]; the class is defined here for the same reason as in newString.
  defineClass("[J");
  return newRef(add({ObjectData::Kind::LongArray, "[J", {}, {values.begin(), values.end()}}), false);
}

}  // namespace engine

}  // namespace pelmora
