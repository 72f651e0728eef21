// The registry of component types: type name, factory, scene-settable fields and named methods.
// Scene and template files are read only through it; invoke-by-name, animation events and
// button bindings call the named methods. Register next to the class, in its .cpp:
//
//   PELMORA_COMPONENT(GameManager, "GameManager") {
//     t.field("moveSpeed", &GameManager::moveSpeed);
//     t.method("OnClickRestart", &GameManager::OnClickRestart);
//   }
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace pelmora {

namespace engine {

class World;
class SceneObject;

/// The argument a named method may take (from an animation event or a scene binding).
struct MethodArg {
  /// Empty when the caller passes nothing; a method taking a float also accepts an int.
  std::variant<std::monostate, float, int, std::string, Object*> value;
};

/// What a field reader needs while a scene or template file is being read.
class LoadContext {
 public:
  /// Reads into `world`; `file` names the scene or template file in error messages.
  LoadContext(World& world, std::string file) : world_(world), file_(std::move(file)) {}
  /// The world the file's objects are created in.
  World& world() const { return world_; }
  /// The file being read, as given to the constructor.
  const std::string& file() const { return file_; }
  /// JSON path of the value being read, for error messages ("/objects/2/components/0/speed").
  std::string path;
  /// The object with the given local id in this file; throws AssetError when there is none.
  SceneObject& object(long long id) const;
  /// Makes `o` the target of {"ref": id} values in this file; a later call with the same id wins.
  void addObject(long long id, SceneObject& o) { ids_[id] = &o; }
  /// An AssetError naming the file and the current JSON path.
  [[noreturn]] void fail(const std::string& message) const;

 private:
  World& world_;
  std::string file_;
  std::unordered_map<long long, SceneObject*> ids_;
};

/// Maps an object of the original tree to its copy (or returns it unchanged if outside).
using RemapFn = std::function<Object*(Object*)>;

/// One scene-settable field of a component type, as registered with TypeBuilder::field.
struct FieldInfo {
  /// The key of the field in scene and template files.
  std::string name;
  /// Reads the JSON value into the component; throws AssetError (through LoadContext::fail) on a bad value.
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
  /// Points the references the field holds at the copies when a tree is instantiated; empty for
  /// fields without references.
  std::function<void(Component&, const RemapFn&)> remap;
  /// For reference fields bound to a member: "name" when `address` is that member, "name[i]"
  /// for its element i, else empty (so a missing reference can name its field).
  std::function<std::string(const Component&, const void* address)> locate;
};

/// A custom reader for one member. Naming the member too lets copies remap the references it
/// holds and lets a missing one name its field.
template <class Owner, class V>
struct MemberReader {
  /// The member the reader fills; its references are remapped on copy.
  V Owner::*member;
  /// Reads the JSON value into the owner; fails through LoadContext::fail on a bad value.
  std::function<void(Owner&, const nlohmann::json&, LoadContext&)> read;
};

using MethodFn = std::function<void(Component&, const MethodArg&)>;

/// Everything the engine knows about one registered component type: name, factory, fields, methods.
struct TypeInfo {
  /// The registered name scene files use ("GameManager").
  std::string name;
  /// The C++ type, for lookups by type.
  std::type_index type = typeid(void);
  /// A registered base type whose fields and methods apply too (TypeBuilder::base).
  std::optional<std::type_index> base;
  /// Makes a default-constructed component; empty for abstract or non-default-constructible types.
  std::function<std::unique_ptr<Component>()> create;
  // A plain function (not a std::function): instantiating calls it once per copied component.
  // The copy is returned raw, for the world to own at once (World::own).
  /// Copies a component of this type (copy constructor); null when the type cannot be copied.
  Component* (*clone)(const Component&) = nullptr;
  /// The hooks the type leaves alone (Component::defaultHooksOf), given to its copies.
  std::uint8_t defaultHooks = 0;
  /// This type's own fields, in registration order (inherited ones live on the base's TypeInfo).
  std::vector<FieldInfo> fields;
  /// This type's own named methods, by name.
  std::map<std::string, MethodFn, std::less<>> methods;

 private:
  // Worked out on first use, once bases are registered; read and written as an atomic, since
  // worlds on several threads copy the same types (the answer is the same on every thread).
  mutable signed char holdsReferences_ = -1;
  bool findReferences() const;

 public:
  /// Own and inherited lookups.
  const FieldInfo* findField(std::string_view field) const;
  /// True when a field (own or inherited) holds references that a copy must remap.
  bool holdsReferences() const {
    const signed char known = __atomic_load_n(&holdsReferences_, __ATOMIC_RELAXED);
    return known >= 0 ? known == 1 : findReferences();
  }
  /// The named method, own or inherited (this type's wins); null when there is none.
  const MethodFn* findMethod(std::string_view method) const;
  /// Calls fn for each field, own first, then each base's.
  void forEachField(const std::function<void(const FieldInfo&)>& fn) const;
  /// The registered base type; null when there is none or it is not registered.
  const TypeInfo* baseInfo() const;
};

/// The process-wide table of registered component types, filled by PELMORA_COMPONENT at start-up.
class TypeRegistry {
 public:
  /// The one registry of the process.
  static TypeRegistry& instance();
  /// Registers a type; a second type under the same name replaces the first.
  void add(TypeInfo info);
  /// The type registered under this name; null when there is none.
  const TypeInfo* find(std::string_view name) const;
  /// The registered info of this C++ type; null when it is not registered.
  const TypeInfo* find(std::type_index type) const;

 private:
  std::map<std::string, TypeInfo, std::less<>> byName_;  // nodes stay put: byType_ points into it
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

// ---- Field codecs: how a C++ field type is read from JSON and remapped on copy ----------------

namespace reflect {

/// Reads an asset by path for a Ref<T> field (templates, materials, ...). Defined with Assets.
Object* loadAssetForField(LoadContext& ctx, const std::string& path, std::type_index type);
/// The component or object a {"ref": id} value names, converted to the field's type.
Object* refTarget(LoadContext& ctx, SceneObject& object, std::type_index type,
                  const std::function<Object*(SceneObject&)>& pick);

// The JSON value itself stays opaque here (only <nlohmann/json_fwd.hpp> is seen), so the many
// files that register components do not compile the JSON library. The codecs below read it
// through these out-of-line helpers (Reflection.cpp); a custom reader that needs the full JSON
// interface includes engine/core/ReflectionJson.h.
bool isNull(const nlohmann::json& j);
bool isArray(const nlohmann::json& j);
std::size_t jsonSize(const nlohmann::json& j);
/// Element i of an array.
const nlohmann::json& jsonAt(const nlohmann::json& j, std::size_t i);
/// Calls fn for each member of an object, in file order; false when j is not an object.
bool forEachMember(const nlohmann::json& j,
                   const std::function<void(const std::string&, const nlohmann::json&)>& fn);

/// A whole number in [min, max]; a range error naming the field otherwise (converting a number
/// outside would be undefined).
std::int64_t readSigned(const nlohmann::json& j, std::int64_t min, std::int64_t max, LoadContext& ctx);
std::uint64_t readUnsigned(const nlohmann::json& j, std::uint64_t max, LoadContext& ctx);
/// A finite number within +-max.
double readFinite(const nlohmann::json& j, double max, LoadContext& ctx);
/// An enumeration value: its number, or one of `names`.
std::int64_t readEnum(const nlohmann::json& j, const std::vector<std::pair<std::string, std::int64_t>>& names,
                      std::int64_t min, std::int64_t max, LoadContext& ctx);
/// {"ref": id} (the object or its component, chosen by pick) or {"asset": path} (checked by
/// isA), or null for an empty reference.
Object* readReference(const nlohmann::json& j, LoadContext& ctx, std::type_index type,
                      Object* (*pick)(SceneObject&), bool (*isA)(Object*));

template <class T, class = void>
struct Codec;

template <class I>
I readInteger(const nlohmann::json& j, LoadContext& ctx) {
  using Limits = std::numeric_limits<I>;
  if constexpr (std::is_signed_v<I>)
    return static_cast<I>(readSigned(j, Limits::min(), Limits::max(), ctx));
  else
    return static_cast<I>(readUnsigned(j, Limits::max(), ctx));
}

/// Numbers must fit their field: floating-point fields take finite values within the type's
/// range, integer fields whole numbers within theirs.
template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  /// Fails through ctx on a value that is not a number or does not fit T.
  static void read(const nlohmann::json& j, T& out, LoadContext& ctx) {
    if constexpr (std::is_floating_point_v<T>)
      out = static_cast<T>(readFinite(j, static_cast<double>(std::numeric_limits<T>::max()), ctx));
    else
      out = readInteger<T>(j, ctx);
  }
};
/// Reads a field of type bool.
template <>
struct Codec<bool> {
  /// Takes true or false only; anything else fails through ctx.
  static void read(const nlohmann::json& j, bool& out, LoadContext& ctx);
};
/// Reads a field of type std::string.
template <>
struct Codec<std::string> {
  /// Takes a JSON string only; anything else fails through ctx.
  static void read(const nlohmann::json& j, std::string& out, LoadContext& ctx);
};
/// An enumeration with underlying type E, by number or (when `names` are given) by name.
template <class E>
E readEnumOf(const nlohmann::json& j, const std::vector<std::pair<std::string, std::int64_t>>& names,
             LoadContext& ctx) {
  using Limits = std::numeric_limits<std::underlying_type_t<E>>;
  const auto max = static_cast<std::int64_t>(std::min<std::uint64_t>(
      static_cast<std::uint64_t>(Limits::max()), std::numeric_limits<std::int64_t>::max()));
  return static_cast<E>(readEnum(j, names, static_cast<std::int64_t>(Limits::min()), max, ctx));
}
/// Reads an enumeration field by number (use TypeBuilder::enumField for names).
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  /// A whole number within the underlying type's range; fails through ctx otherwise.
  static void read(const nlohmann::json& j, E& out, LoadContext& ctx) { out = readEnumOf<E>(j, {}, ctx); }
};

void readFloats(const nlohmann::json& j, float* out, int n, LoadContext& ctx);

/// Reads a Vector2 field as [x, y].
template <>
struct Codec<Vector2> {
  /// Exactly two finite numbers; fails through ctx otherwise.
  static void read(const nlohmann::json& j, Vector2& v, LoadContext& ctx) { readFloats(j, &v.x, 2, ctx); }
};
/// Reads a Vector3 field as [x, y, z].
template <>
struct Codec<Vector3> {
  /// Exactly three finite numbers; fails through ctx otherwise.
  static void read(const nlohmann::json& j, Vector3& v, LoadContext& ctx) { readFloats(j, &v.x, 3, ctx); }
};
/// Reads a Vector4 field as [x, y, z, w].
template <>
struct Codec<Vector4> {
  /// Exactly four finite numbers; fails through ctx otherwise.
  static void read(const nlohmann::json& j, Vector4& v, LoadContext& ctx) { readFloats(j, &v.x, 4, ctx); }
};
/// Reads a Rect field as [x, y, width, height].
template <>
struct Codec<Rect> {
  /// Exactly four finite numbers; fails through ctx otherwise.
  static void read(const nlohmann::json& j, Rect& v, LoadContext& ctx) { readFloats(j, &v.x, 4, ctx); }
};
/// Euler angles in degrees: [x, y, z].
template <>
struct Codec<Quaternion> {
  /// Exactly three finite angles; fails through ctx otherwise.
  static void read(const nlohmann::json& j, Quaternion& q, LoadContext& ctx) {
    Vector3 e;
    readFloats(j, &e.x, 3, ctx);
    q = Quaternion::euler(e);
  }
};
/// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
  /// Fails through ctx on another shape or a malformed "#" string.
  static void read(const nlohmann::json& j, Color& c, LoadContext& ctx);
};

/// Reads a reference field: {"ref": id} for an object of the same file, {"asset": path}, or null.
template <class T>
struct Codec<Ref<T>> {
  /// Fails through ctx when the id is unknown, the object lacks a T, or the asset is not a T.
  static void read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
    Object* target =
        readReference(j, ctx, typeid(T), &pick, [](Object* o) { return dynamic_cast<T*>(o) != nullptr; });
    out = Ref<T>(static_cast<T*>(target));
  }
  /// What {"ref": id} means for a T: the object itself, or its first component of type T (null if none).
  static Object* pick(SceneObject& so);
  /// fn returns the object itself or its copy, which has the same type.
  static void remap(Ref<T>& r, const RemapFn& fn) {
    if (T* p = r.get()) r = Ref<T>(static_cast<T*>(fn(p)));
  }
};

/// Reads a list field, element by element with the element type's codec.
template <class T>
struct Codec<std::vector<T>> {
  /// Fails through ctx when j is not a list or an element is bad (the path names the element); `out`
  /// is left untouched then.
  static void read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
    if (!isArray(j)) ctx.fail("expected a list");
    std::vector<T> values(jsonSize(j));
    std::string base = ctx.path;
    for (std::size_t i = 0; i < values.size(); ++i) {
      ctx.path = base + "/" + std::to_string(i);
      Codec<T>::read(jsonAt(j, i), values[i], ctx);
    }
    ctx.path = base;
    out = std::move(values);
  }
};

/// Reads an optional field: null empties it, any other value is read as a T.
template <class T>
struct Codec<std::optional<T>> {
  /// Fails through ctx when the value is not null and not a valid T.
  static void read(const nlohmann::json& j, std::optional<T>& out, LoadContext& ctx) {
    if (isNull(j)) {
      out.reset();
      return;
    }
    T v{};
    Codec<T>::read(j, v, ctx);
    out = std::move(v);
  }
};

/// Records that list their members for the JSON serializer (a `pelmoraJsonFields` found by
/// argument-dependent lookup; see engine/platform/JsonRecord.h) are scene-file fields too:
/// {"member": value, ...} (absent members keep their value) or the member values in order as a
/// list ([3, 4] for a grid cell). Lower layers describe their value types this way without
/// depending on the engine.
template <class T>
concept FieldRecord = std::is_class_v<T> && requires {
  pelmoraJsonFields(static_cast<const T*>(nullptr));
};

/// Reads a FieldRecord field, as an object of its members or a list of their values in order.
template <FieldRecord T>
struct Codec<T> {
  /// Fails through ctx on an unknown member, a list of the wrong length or a bad member value; `out`
  /// is left untouched then.
  static void read(const nlohmann::json& j, T& out, LoadContext& ctx) {
    const auto fields = pelmoraJsonFields(static_cast<const T*>(nullptr));
    constexpr std::size_t n = std::tuple_size_v<std::remove_const_t<decltype(fields)>>;
    T value = out;
    const std::string base = ctx.path;
    if (isArray(j)) {
      if (jsonSize(j) != n) ctx.fail("expected a list of " + std::to_string(n) + " values");
      std::size_t i = 0;
      auto next = [&](auto& member) {
        readMember(jsonAt(j, i), member, base + "/" + std::to_string(i), ctx);
        ++i;
      };
      std::apply([&](const auto&... f) { (next(value.*(f.member)), ...); }, fields);
    } else if (!forEachMember(j, [&](const std::string& key, const nlohmann::json& member) {
                 bool known = false;
                 auto match = [&](const auto& f) {
                   if (known || key != f.name) return;
                   readMember(member, value.*(f.member), base + "/" + key, ctx);
                   known = true;
                 };
                 std::apply([&](const auto&... f) { (match(f), ...); }, fields);
                 if (!known) {
                   ctx.path = base + "/" + key;
                   ctx.fail("unknown member \"" + key + "\"");
                 }
               })) {
      ctx.fail("expected an object or a list of " + std::to_string(n) + " values");
    }
    ctx.path = base;
    out = std::move(value);
  }
  /// Reads one member with its own codec, with ctx.path set to `path` for error messages.
  template <class M>
  static void readMember(const nlohmann::json& j, M& out, std::string path, LoadContext& ctx) {
    ctx.path = std::move(path);
    Codec<M>::read(j, out, ctx);
  }
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsRef<std::vector<Ref<T>>> : std::true_type {};

template <class V>
std::string locateIn(const V& v, const void* address, const std::string& name) {
  if (static_cast<const void*>(&v) == address) return name;
  if constexpr (requires {
                  v.size();
                  v[0];
                } &&
                !std::is_same_v<V, std::string>)
    for (std::size_t i = 0; i < v.size(); ++i)
      if (static_cast<const void*>(&v[i]) == address) return name + "[" + std::to_string(i) + "]";
  return {};
}

template <class T>
void remapValue(T& v, const RemapFn& fn) {
  if constexpr (requires { Codec<T>::remap(v, fn); }) {
    Codec<T>::remap(v, fn);
  } else if constexpr (requires {
                         v.begin();
                         typename T::value_type;
                       } &&
                       !std::is_same_v<T, std::string>) {
    for (auto& e : v) remapValue(e, fn);
  }
}

}  // namespace reflect

/// Describes one component type; handed to the PELMORA_COMPONENT body as `t`.
template <class T>
class TypeBuilder {
 public:
  /// Adds what it is told to `info`, which must outlive the builder.
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A member read with its type's Codec; reference members are remapped on copy.
  template <class V>
  TypeBuilder& field(std::string name, V T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      reflect::Codec<V>::read(j, static_cast<T&>(c).*member, ctx);
    };
    bindMember(f, member);
    info_.fields.push_back(std::move(f));
    return *this;
  }
  /// A member read through a custom function; references it holds are remapped like those of
  /// a plain member field.
  template <class V>
  TypeBuilder& field(std::string name, V T::*member,
                     std::function<void(T&, const nlohmann::json&, LoadContext&)> reader) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [reader](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      reader(static_cast<T&>(c), j, ctx);
    };
    bindMember(f, member);
    info_.fields.push_back(std::move(f));
    return *this;
  }
  /// The same as the member-and-function overload, with both held in one MemberReader.
  template <class V>
  TypeBuilder& field(std::string name, MemberReader<T, V> reader) {
    return field(std::move(name), reader.member, std::move(reader.read));
  }
  /// A field read through a custom function (enumerations by name, setters). It must hold no
  /// reference: copies could not remap it (use the member overloads for those).
  TypeBuilder& field(std::string name, std::function<void(T&, const nlohmann::json&, LoadContext&)> reader) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [reader](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      reader(static_cast<T&>(c), j, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  /// An enumeration field written in files by value name.
  template <class E>
  TypeBuilder& enumField(std::string name, E T::*member, std::vector<std::pair<std::string, E>> names) {
    std::vector<std::pair<std::string, std::int64_t>> values;
    for (auto& [n, v] : names) values.emplace_back(std::move(n), static_cast<std::int64_t>(v));
    return field(name, [member, values = std::move(values)](T& c, const nlohmann::json& j, LoadContext& ctx) {
      c.*member = reflect::readEnumOf<E>(j, values, ctx);
    });
  }
  /// A method callable by name (invoke, animation events, button bindings); any argument is ignored.
  TypeBuilder& method(std::string name, void (T::*fn)()) {
    info_.methods[std::move(name)] = [fn](Component& c, const MethodArg&) { (static_cast<T&>(c).*fn)(); };
    return *this;
  }
  /// A method taking one argument; a call with an argument of another type throws ArgumentError (an
  /// int is accepted for a float).
  template <class A>
  TypeBuilder& method(std::string name, void (T::*fn)(A)) {
    using Arg = std::decay_t<A>;
    info_.methods[name] = [fn, name](Component& c, const MethodArg& a) {
      if (const Arg* v = std::get_if<Arg>(&a.value)) {
        (static_cast<T&>(c).*fn)(*v);
      } else if constexpr (std::is_same_v<Arg, float>) {
        if (const int* i = std::get_if<int>(&a.value))
          (static_cast<T&>(c).*fn)(static_cast<float>(*i));
        else
          throw ArgumentError("Method '" + name + "' needs a number argument.");
      } else {
        throw ArgumentError("Method '" + name + "' was called with an argument of the wrong type.");
      }
    };
    return *this;
  }
  /// Declares B, a registered base class of T, whose fields and methods then apply to T as well.
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = std::type_index(typeid(B));
    return *this;
  }

 private:
  template <class V>
  static void bindMember(FieldInfo& f, V T::*member) {
    if constexpr (reflect::IsRef<V>::value) {
      f.remap = [member](Component& c, const RemapFn& fn) {
        reflect::remapValue(static_cast<T&>(c).*member, fn);
      };
      f.locate = [member, name = f.name](const Component& c, const void* address) {
        return reflect::locateIn(static_cast<const T&>(c).*member, address, name);
      };
    }
  }

  TypeInfo& info_;
};

/// Registers T when constructed; PELMORA_COMPONENT makes one as a static object.
template <class T>
struct TypeRegistrar {
  /// Fills factory, copier and hooks from T itself, lets `describe` add fields and methods, then adds
  /// the type to TypeRegistry under `name`.
  TypeRegistrar(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo info;
    info.name = name;
    info.type = typeid(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info.create = [] { return std::make_unique<T>(); };
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
      info.clone = [](const Component& c) -> Component* { return new T(static_cast<const T&>(c)); };
    info.defaultHooks = Component::defaultHooksOf<T>();
    TypeBuilder<T> b(info);
    describe(b);
    TypeRegistry::instance().add(std::move(info));
  }
};

template <class T>
Object* reflect::Codec<Ref<T>>::pick(SceneObject& so) {
  if constexpr (std::is_same_v<T, SceneObject> || std::is_same_v<T, Object>) {
    return &so;
  } else if constexpr (std::is_base_of_v<Component, T>) {
    return so.getComponent<T>();
  } else {
    return nullptr;
  }
}

}  // namespace engine

#define PELMORA_REFLECT_CAT_(a, b) a##b
#define PELMORA_REFLECT_CAT(a, b) PELMORA_REFLECT_CAT_(a, b)
#define PELMORA_COMPONENT_IMPL(Type, Name, Id)                                                     \
  static void PELMORA_REFLECT_CAT(pelmoraDescribe_, Id)(::pelmora::engine::TypeBuilder<Type> & t); \
  static const ::pelmora::engine::TypeRegistrar<Type> PELMORA_REFLECT_CAT(pelmoraRegistrar_, Id)(  \
      Name, &PELMORA_REFLECT_CAT(pelmoraDescribe_, Id));                                           \
  static void PELMORA_REFLECT_CAT(pelmoraDescribe_,                                                \
                                  Id)([[maybe_unused]] ::pelmora::engine::TypeBuilder<Type> & t)
/// Registers a component type under a name; the braces that follow describe fields and methods.
#define PELMORA_COMPONENT(Type, Name) PELMORA_COMPONENT_IMPL(Type, Name, __COUNTER__)

}  // namespace pelmora
