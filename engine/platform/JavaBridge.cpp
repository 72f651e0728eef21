// Java handles, argument conversion and signature checks over the installed JavaHost.
#include "engine/platform/JavaBridge.h"

#include <utility>

#include "engine/platform/RecordingJavaHost.h"

namespace pelmora {

namespace engine {

namespace {

// Empty until a host is set. It is returned by reference so that setHost and ScopedJavaHost can
// replace the pointer in place.
std::shared_ptr<JavaHost>& installed() {
  static std::shared_ptr<JavaHost> host;
  return host;
}

std::shared_ptr<JavaHost>& defaultHost() {
  // Android would install its native host at start-up; everywhere else the stand-in answers.
  static std::shared_ptr<JavaHost> host = std::make_shared<RecordingJavaHost>();
  return host;
}

/// A local reference released when the scope ends, also when a call throws.
class LocalRef {
 public:
  // Takes over `ref`; 0 stands for no reference and is not released.
  LocalRef(JavaHost& host, JavaRef ref) : host_(host), ref_(ref) {}
  ~LocalRef() {
    if (ref_ != 0) host_.deleteLocalRef(ref_);
  }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  JavaRef get() const { return ref_; }
  JavaRef release() { return std::exchange(ref_, 0); }

 private:
  JavaHost& host_;
  JavaRef ref_;
};

/// The parameter descriptors and the return descriptor of a JNI method signature.
struct Signature {
  // Views into the signature text given to parseSignature, so they are valid only while that text
  // lives.
  std::vector<std::string_view> parameters;
  std::string_view result;
};

std::string describe(std::string_view name, std::string_view signature) {
  return std::string(name) + std::string(signature);
}

/// Length of the one type descriptor at the start of `s`, or 0 when there is none.
std::size_t descriptorLength(std::string_view s, bool allowVoid) {
  // Leading brackets count towards the length: "[[I)V" gives 3, and "Ljava/lang/String;I" gives
  // 18, leaving the "I" for the next call.
  std::size_t i = 0;
  while (i < s.size() && s[i] == '[') ++i;
  // Brackets alone name no element type.
  if (i == s.size()) return 0;
  const bool array = i > 0;
  switch (s[i]) {
    case 'Z':
    case 'B':
    case 'C':
    case 'S':
    case 'I':
    case 'J':
    case 'F':
    case 'D':
      return i + 1;
    case 'V':
      // Void is a result only, and there is no array of it, so "[V" gives 0 even where void is
      // allowed.
      return allowVoid && !array ? i + 1 : 0;
    case 'L': {
      // A class name needs its closing semicolon and at least one character before it, so "L;" is
      // refused.
      const std::size_t end = s.find(';', i);
      return end == std::string_view::npos || end == i + 1 ? 0 : end + 1;
    }
    default:
      return 0;
  }
}

// Cuts the signature from the front, one descriptor at a time. "(I[J)V" yields the parameters "I"
// and "[J" and the result "V".
Signature parseSignature(std::string_view name, std::string_view signature) {
  auto bad = [&] {
    return ArgumentError("Java signature \"" + std::string(signature) + "\" of method " + std::string(name) +
                         " is not a valid method signature");
  };
  if (signature.empty() || signature.front() != '(') throw bad();
  Signature out;
  std::string_view rest = signature.substr(1);
  while (!rest.empty() && rest.front() != ')') {
    const std::size_t n = descriptorLength(rest, false);
    if (n == 0) throw bad();
    out.parameters.push_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  // The text ran out before a closing parenthesis.
  if (rest.empty()) throw bad();
  rest.remove_prefix(1);
  const std::size_t n = descriptorLength(rest, true);
  // Exactly one descriptor must remain: in "()VV" the first takes 1 character of 2, so the
  // signature is refused.
  if (n == 0 || n != rest.size()) throw bad();
  out.result = rest;
  return out;
}

// Numbers must match exactly, with no widening: an Int is refused for "J" as well as for "Z" or
// "S". A String also fits the two wider types that java.lang.String can be assigned to.
bool accepts(std::string_view descriptor, JavaArgument::Kind kind) {
  switch (kind) {
    case JavaArgument::Kind::Int:
      return descriptor == "I";
    case JavaArgument::Kind::Long:
      return descriptor == "J";
    case JavaArgument::Kind::LongArray:
      return descriptor == "[J";
    case JavaArgument::Kind::String:
      return descriptor == "Ljava/lang/String;" || descriptor == "Ljava/lang/CharSequence;" ||
             descriptor == "Ljava/lang/Object;";
    case JavaArgument::Kind::Object:
      // Only tells references from primitives; the class itself is not compared. front() is valid
      // because parseSignature stores no empty descriptor.
      return descriptor.front() == 'L' || descriptor.front() == '[';
  }
  return false;
}

const char* kindName(JavaArgument::Kind kind) {
  switch (kind) {
    case JavaArgument::Kind::Int:
      return "an int";
    case JavaArgument::Kind::Long:
      return "a long";
    case JavaArgument::Kind::LongArray:
      return "a long array";
    case JavaArgument::Kind::String:
      return "a string";
    case JavaArgument::Kind::Object:
      return "an object";
  }
  return "?";
}

void checkArguments(std::string_view name, std::string_view signature, const Signature& parsed,
                    std::initializer_list<JavaArgument> args) {
  const std::string method = describe(name, signature);
  // The counts are compared first, which keeps the index into parsed.parameters below in range.
  if (parsed.parameters.size() != args.size())
    throw ArgumentError("Java method " + method + " takes " + std::to_string(parsed.parameters.size()) +
                        " argument(s), " + std::to_string(args.size()) + " given");
  std::size_t i = 0;
  for (const JavaArgument& a : args) {
    if (!accepts(parsed.parameters[i], a.kind()))
      throw ArgumentError("Java method " + method + ": argument " + std::to_string(i + 1) + " is " +
                          kindName(a.kind()) + ", the signature asks for " +
                          std::string(parsed.parameters[i]));
    ++i;
  }
}

/// Looks the method up on the object's class, converts the arguments into temporaries, makes the
/// call through `invoke` and releases every temporary, whether the call succeeds or not.
template <typename Invoke>
auto callMethod(JavaHost& host, JavaRef object, std::string_view name, std::string_view signature,
                std::initializer_list<JavaArgument> args, Invoke invoke) {
  // Held in a LocalRef so that a failed method lookup or conversion still releases the class
  // reference.
  LocalRef cls(host, host.getObjectClass(object));
  const JavaMethodId method = host.getMethodId(cls.get(), name, signature);
  // LocalRef can be neither copied nor moved, so the vector holds pointers to them and can still
  // grow.
  std::vector<std::unique_ptr<LocalRef>> temporaries;
  std::vector<JavaValue> values;
  values.reserve(args.size());
  for (const JavaArgument& a : args) {
    JavaValue v;
    switch (a.kind()) {
      case JavaArgument::Kind::Int:
        v.kind = JavaValue::Kind::Int;
        v.number = a.number();
        break;
      case JavaArgument::Kind::Long:
        v.kind = JavaValue::Kind::Long;
        v.number = a.number();
        break;
      case JavaArgument::Kind::LongArray:
        v.kind = JavaValue::Kind::Object;
        temporaries.push_back(std::make_unique<LocalRef>(host, host.newLongArray(a.longs())));
        // The value only borrows the reference; `temporaries` owns it until the call has returned.
        v.object = temporaries.back()->get();
        break;
      case JavaArgument::Kind::String:
        v.kind = JavaValue::Kind::Object;
        temporaries.push_back(std::make_unique<LocalRef>(host, host.newString(a.text())));
        v.object = temporaries.back()->get();
        break;
      case JavaArgument::Kind::Object:
        v.kind = JavaValue::Kind::Object;
        // This reference belongs to the caller's JavaObject, so it stays out of `temporaries` and
        // is not released here.
        v.object = a.object();
        break;
    }
    values.push_back(v);
  }
  // The result is computed before the locals are destroyed, so every converted argument is still
  // alive during the call.
  return invoke(method, std::span<const JavaValue>(values));
}

}  // namespace

// ---- Host -------------------------------------------------------------------------------------

std::shared_ptr<JavaHost> JavaBridge::sharedHost() {
  // Looked up afresh on each call, so a newly installed host takes effect at once. The default
  // host is created only when it is first needed.
  if (installed()) return installed();
  return defaultHost();
}

// The temporary pointer goes at once, but the static one still owns the host: the reference holds
// until that host is replaced.
JavaHost& JavaBridge::host() { return *sharedHost(); }

// A null host brings the default one back. Handles made by the replaced host then test false.
void JavaBridge::setHost(std::shared_ptr<JavaHost> host) { installed() = std::move(host); }

// The old host is saved in the initializer, before the body overwrites it.
ScopedJavaHost::ScopedJavaHost(std::shared_ptr<JavaHost> host) : previous_(installed()) {
  installed() = std::move(host);
}
// Puts back what was installed before, possibly nothing, which means the default host. Nested
// scopes must therefore end in reverse order.
ScopedJavaHost::~ScopedJavaHost() { installed() = std::move(previous_); }

// ---- Arguments --------------------------------------------------------------------------------

JavaArgument JavaArgument::Int(std::int32_t value) {
  JavaArgument a;
  a.kind_ = Kind::Int;
  a.number_ = value;
  return a;
}

JavaArgument JavaArgument::Long(std::int64_t value) {
  JavaArgument a;
  a.kind_ = Kind::Long;
  a.number_ = value;
  return a;
}

JavaArgument JavaArgument::LongArray(std::vector<std::int64_t> values) {
  JavaArgument a;
  a.kind_ = Kind::LongArray;
  a.longs_ = std::move(values);
  return a;
}

JavaArgument JavaArgument::String(std::string text) {
  JavaArgument a;
  a.kind_ = Kind::String;
  a.text_ = std::move(text);
  return a;
}

JavaArgument JavaArgument::Object(const JavaObject& object) {
  JavaArgument a;
  a.kind_ = Kind::Object;
  // Keeps the bare reference without taking one of its own, so `object` must outlive the call the
  // argument is used in. An empty handle, or one from a host not in use now, is passed as 0.
  a.object_ = object ? object.ref() : 0;
  return a;
}

// ---- Objects ----------------------------------------------------------------------------------

JavaObject JavaObject::adoptLocal(JavaRef local) {
  JavaObject out;
  if (local == 0) return out;
  std::shared_ptr<JavaHost> host = JavaBridge::sharedHost();
  LocalRef guard(*host, local);
  out.ref_ = host->newGlobalRef(local);
  out.host_ = host;
  return out;
}

JavaObject::JavaObject(const JavaObject& other) : host_(other.host_) {
  // Each copy takes its own global reference, so each handle deletes only its own. Once the host
  // is gone there is nothing to copy.
  if (auto host = host_.lock(); host && other.ref_ != 0) ref_ = host->newGlobalRef(other.ref_);
}

JavaObject& JavaObject::operator=(const JavaObject& other) {
  if (this != &other) {
    // The copy is made first: if the new reference cannot be made, this object keeps its old one.
    JavaObject copy(other);
    *this = std::move(copy);
  }
  return *this;
}

JavaObject::JavaObject(JavaObject&& other) noexcept
    : host_(std::move(other.host_)), ref_(std::exchange(other.ref_, 0)) {}

JavaObject& JavaObject::operator=(JavaObject&& other) noexcept {
  if (this != &other) {
    // Releases the current reference before taking over the other; without it that one would leak.
    reset();
    host_ = std::move(other.host_);
    ref_ = std::exchange(other.ref_, 0);
  }
  return *this;
}

JavaObject::~JavaObject() { reset(); }

void JavaObject::reset() {
  // A handle that outlives its host has nothing left to release.
  if (auto host = host_.lock(); host && ref_ != 0) {
    // The destructor and the noexcept move assignment come through here, where an escaping
    // exception would end the program.
    try {
      host->deleteGlobalRef(ref_);
    } catch (const JavaError&) {
    }
  }
  ref_ = 0;
  host_.reset();
}

// Being non-null is not enough: the host that made the reference must be alive and be the one in
// use now. A handle made before a ScopedJavaHost swaps the host tests false inside that scope and
// true again after it.
JavaObject::operator bool() const {
  if (ref_ == 0) return false;
  auto host = host_.lock();
  return host && host.get() == &JavaBridge::host();
}

// Compares with the given host, whether or not it is the one in use.
bool JavaObject::isFrom(const JavaHost& host) const {
  auto mine = host_.lock();
  return mine && mine.get() == &host;
}

JavaHost& JavaObject::liveHost(std::string_view what) const {
  // The bool test also covers a change of host, so a reference is not handed to a host that did
  // not make it.
  if (!*this) throw MissingReferenceError("Cannot " + std::string(what) + ": the Java object is null");
  return JavaBridge::host();
}

void JavaObject::call(std::string_view name, std::string_view signature,
                      std::initializer_list<JavaArgument> args) const {
  // The signature and arguments are checked before the object, so a wrong call is reported even on
  // a null handle and without reaching the host.
  const Signature parsed = parseSignature(name, signature);
  if (parsed.result != "V")
    throw ArgumentError("Java method " + describe(name, signature) +
                        " has a result; it cannot be called as void");
  checkArguments(name, signature, parsed, args);
  JavaHost& host = liveHost("call " + describe(name, signature));
  callMethod(host, ref_, name, signature, args, [&](JavaMethodId method, std::span<const JavaValue> values) {
    host.callVoidMethod(ref_, method, values);
  });
}

JavaObject JavaObject::callObject(std::string_view name, std::string_view signature,
                                  std::initializer_list<JavaArgument> args) const {
  const Signature parsed = parseSignature(name, signature);
  // Arrays count as objects here; a void or primitive result is refused.
  if (parsed.result.front() != 'L' && parsed.result.front() != '[')
    throw ArgumentError("Java method " + describe(name, signature) + " does not return an object");
  checkArguments(name, signature, parsed, args);
  JavaHost& host = liveHost("call " + describe(name, signature));
  const JavaRef local = callMethod(host, ref_, name, signature, args,
                                   [&](JavaMethodId method, std::span<const JavaValue> values) {
                                     return host.callObjectMethod(ref_, method, values);
                                   });
  // The host's result is a local reference; it becomes a global one so that the returned handle
  // can be kept.
  return adoptLocal(local);
}

// ---- Classes ----------------------------------------------------------------------------------

JavaClass::JavaClass(std::string_view name) : name_(name) {
  // A class reference is held like any other object, so a lookup that yields 0 shows up as an
  // empty handle.
  JavaObject found = adoptLocal(JavaBridge::host().findClass(name));
  if (!found) throw JavaError("java.lang.NoClassDefFoundError: " + name_);
  // Moves only the base part, leaving name_ as it was set.
  static_cast<JavaObject&>(*this) = std::move(found);
}

JavaObject JavaClass::getStaticObject(std::string_view name, std::string_view signature) const {
  // The empty case needs its own test: descriptorLength gives 0 for it, which would equal its
  // size, and front() needs a character.
  if (signature.empty() || descriptorLength(signature, false) != signature.size() ||
      (signature.front() != 'L' && signature.front() != '['))
    throw ArgumentError("Java field signature \"" + std::string(signature) + "\" of " + name_ + "." +
                        std::string(name) + " is not an object type");
  JavaHost& host = liveHost("read the static field " + std::string(name));
  // For a static field, ref_ is the class itself. A field that holds null gives an empty
  // JavaObject, not an error.
  return adoptLocal(host.getStaticObjectField(ref_, name, signature));
}

}  // namespace engine

}  // namespace pelmora
