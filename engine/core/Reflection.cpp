/*
 * Holds the tables of registered component types and turns JSON values into the values of their
 * fields. Registration fills one registry, and lookups by field or method start at a type and
 * climb to its bases through that same registry, so a base that is not registered ends the climb.
 * A field's reader reaches the functions in reflect through its codec; they check a value's kind
 * and range before converting it and report a bad one through LoadContext::fail, which relies on
 * the caller having set the path. The same field tables let the error for a missing reference name
 * the field that holds it.
 */
#include "engine/core/Reflection.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/JsonExcerpt.h"
#include "engine/core/ReflectionJson.h"
#include "engine/core/SceneObject.h"

namespace pelmora {

namespace engine {

SceneObject& LoadContext::object(long long id) const {
  auto it = ids_.find(id);
  // fail() throws, so the iterator below is never the end one.
  if (it == ids_.end()) fail("no object with id " + std::to_string(id) + " in this file");
  return *it->second;
}

void LoadContext::fail(const std::string& message) const {
  throw AssetError(file_ + ": " + (path.empty() ? "/" : path) + ": " + message);
}

TypeRegistry& TypeRegistry::instance() {
  // Built on the first call, so registrars that run as static objects in other .cpp files can use
  // it whatever order they start in.
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::add(TypeInfo info) {
  // Both keys are copied out first, so neither is read from info after the move.
  const std::type_index type = info.type;
  std::string name = info.name;
  TypeInfo& stored = byName_[name] = std::move(info);
  byType_[type] = &stored;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeInfo::baseInfo() const { return base ? TypeRegistry::instance().find(*base) : nullptr; }

const FieldInfo* TypeInfo::findField(std::string_view field) const {
  // Own fields come before the base's, so a field hides an inherited one of the same name.
  for (const TypeInfo* t = this; t; t = t->baseInfo())
    for (const FieldInfo& f : t->fields)
      if (f.name == field) return &f;
  return nullptr;
}

bool TypeInfo::findReferences() const {
  bool any = false;
  // forEachField cannot stop early; once a field with a remap is found, the rest only pass through
  // the short-circuit.
  forEachField([&](const FieldInfo& f) { any = any || static_cast<bool>(f.remap); });
  // Relaxed order is enough: the byte is the whole answer and no other data is published through
  // it. Threads that get here together store the same value.
  __atomic_store_n(&holdsReferences_, static_cast<signed char>(any ? 1 : 0), __ATOMIC_RELAXED);
  return any;
}

const MethodFn* TypeInfo::findMethod(std::string_view method) const {
  for (const TypeInfo* t = this; t; t = t->baseInfo()) {
    auto it = t->methods.find(method);
    if (it != t->methods.end()) return &it->second;
  }
  return nullptr;
}

void TypeInfo::forEachField(const std::function<void(const FieldInfo&)>& fn) const {
  // Nothing is hidden here, unlike in findField: a name used by both a type and its base is
  // visited twice.
  for (const TypeInfo* t = this; t; t = t->baseInfo())
    for (const FieldInfo& f : t->fields) fn(f);
}

namespace detail {

void throwMissingReference(const void* ref, ObjectHandle handle) {
  // Off the fast path: find the component field that holds this reference, if one does.
  std::string where;
  // The components that could hold it live in this thread's current world.
  for (const Slot& slot : currentSlotTable().slots) {
    // A slot without an object gives null here and is skipped, as are objects that are not
    // components.
    const auto* c = dynamic_cast<const Component*>(slot.object);
    const TypeInfo* info = c ? c->typeInfo() : nullptr;
    if (!info) continue;
    info->forEachField([&](const FieldInfo& f) {
      // The search is by the address of the Ref itself, not by what it referred to. The first
      // match is kept, giving text such as "Chaser.targets[2] on 'Wolf'"; a Ref in a local
      // variable matches no field and leaves `where` empty.
      if (where.empty() && f.locate) {
        std::string field = f.locate(*c, ref);
        if (!field.empty()) where = info->name + "." + field + " on '" + c->sceneObject().name() + "'";
      }
    });
    if (!where.empty()) break;
  }
  // A default handle has generation 0, while slots start at 1, which tells an empty reference from
  // one whose object is gone.
  if (handle.generation == 0)
    throw MissingReferenceError(where.empty()
                                    ? "The reference is empty (it was never assigned)."
                                    : "The reference " + where + " is empty (it was never assigned).");
  throw MissingReferenceError(
      where.empty() ? "The object of this reference has been destroyed but you are still trying to access it."
                    : "The object of the reference " + where +
                          " has been destroyed but you are still trying to access it.");
}

}  // namespace detail

namespace reflect {

bool isNull(const nlohmann::json& j) { return j.is_null(); }
bool isArray(const nlohmann::json& j) { return j.is_array(); }
std::size_t jsonSize(const nlohmann::json& j) { return j.size(); }
// The const operator[] does not check the index, so i must be below jsonSize(j).
const nlohmann::json& jsonAt(const nlohmann::json& j, std::size_t i) { return j[i]; }

bool forEachMember(const nlohmann::json& j,
                   const std::function<void(const std::string&, const nlohmann::json&)>& fn) {
  // False means fn was not called at all; an empty object gives true, also without a call.
  if (!j.is_object()) return false;
  for (auto it = j.begin(); it != j.end(); ++it) fn(it.key(), it.value());
  return true;
}

namespace {
/// A whole double within [min, max]; both bounds are exact doubles for the integer types (min is
/// zero or a power of two, and so is max + 1).
double wholeDouble(const nlohmann::json& j, double min, double maxPlusOne, LoadContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a whole number");
  const double v = j.get<double>();
  // 3.0 and 1e3 count as whole, 2.5 does not.
  if (v != std::trunc(v)) ctx.fail("expected a whole number, got " + j.dump());
  if (!(v >= min && v < maxPlusOne)) ctx.fail(j.dump() + " is out of range for this field");
  return v;
}
}  // namespace

std::int64_t readSigned(const nlohmann::json& j, std::int64_t min, std::int64_t max, LoadContext& ctx) {
  // Must come before the is_number_integer test, which is true for unsigned values as well. The
  // comparison is made unsigned because a value such as 2^63 would turn negative if cast first.
  // min is not tested, so it must not be above zero.
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(max)) ctx.fail(j.dump() + " is out of range for this field");
    return static_cast<std::int64_t>(v);
  }
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v < min || v > max) ctx.fail(j.dump() + " is out of range for this field");
    return v;
  }
  // The exclusive bound max + 1 is built from halves, since adding 1 to the largest int64 would
  // overflow and that maximum has no exact double. For int8, 127 / 2 + 1 = 64, doubled to 128:
  // 127.0 passes and 128.0 fails.
  return static_cast<std::int64_t>(
      wholeDouble(j, static_cast<double>(min), 2.0 * static_cast<double>(max / 2 + 1), ctx));
}

std::uint64_t readUnsigned(const nlohmann::json& j, std::uint64_t max, LoadContext& ctx) {
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v > max) ctx.fail(j.dump() + " is out of range for this field");
    return v;
  }
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    // The sign is tested before the cast, which would turn -1 into the largest uint64.
    if (v < 0 || static_cast<std::uint64_t>(v) > max) ctx.fail(j.dump() + " is out of range for this field");
    return static_cast<std::uint64_t>(v);
  }
  // For uint8 the bound is 2 * (255 / 2 + 1) = 256; for uint64 it is 2^64, where max + 1 would
  // wrap to 0.
  return static_cast<std::uint64_t>(wholeDouble(j, 0.0, 2.0 * static_cast<double>(max / 2 + 1), ctx));
}

double readFinite(const nlohmann::json& j, double max, LoadContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a number");
  const double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > max)
    ctx.fail(j.dump() + " is out of range (a finite number is needed)");
  return v;
}

std::int64_t readEnum(const nlohmann::json& j, const std::vector<std::pair<std::string, std::int64_t>>& names,
                      std::int64_t min, std::int64_t max, LoadContext& ctx) {
  // A number only has to fit the range; it is not compared with names. 1.0 is not an integer to
  // the JSON library and ends in one of the errors below.
  if (j.is_number_integer()) return readSigned(j, min, max, ctx);
  if (names.empty()) ctx.fail("expected an integer enumeration value");
  if (j.is_string())
    for (auto& [n, v] : names)
      if (n == j.get_ref<const std::string&>()) return v;
  ctx.fail("unknown value " + jsonExcerpt(j));
}

Object* readReference(const nlohmann::json& j, LoadContext& ctx, std::type_index type,
                      Object* (*pick)(SceneObject&), bool (*isA)(Object*)) {
  if (j.is_null()) return nullptr;
  // When both keys are present, "ref" wins and "asset" is not looked at.
  if (j.is_object() && j.contains("ref")) {
    if (!j["ref"].is_number_integer()) ctx.fail("\"ref\" must be an object id");
    SceneObject& o = ctx.object(j["ref"].get<long long>());
    return refTarget(ctx, o, type, pick);
  }
  if (j.is_object() && j.contains("asset")) {
    if (!j["asset"].is_string()) ctx.fail("\"asset\" must be a path");
    Object* a = loadAssetForField(ctx, j["asset"].get<std::string>(), type);
    // Codec<Ref<T>> casts the result to T without a check of its own, so an object of another type
    // must not get past here.
    if (!a || !isA(a)) ctx.fail("asset \"" + j["asset"].get<std::string>() + "\" is not of the field's type");
    return a;
  }
  ctx.fail("expected null, {\"ref\": id} or {\"asset\": path}");
}

void Codec<bool>::read(const nlohmann::json& j, bool& out, LoadContext& ctx) {
  // Testing the kind first gives an AssetError with file and path, where get() would throw the
  // library's own exception.
  if (!j.is_boolean()) ctx.fail("expected true or false");
  out = j.get<bool>();
}

void Codec<std::string>::read(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
  if (!j.is_string()) ctx.fail("expected a string");
  out = j.get<std::string>();
}

// Writes n floats in a row from `out`; callers pass the address of a first member such as &v.x, so
// the members must stay adjacent floats in list order. Elements before a bad one are already
// written when this fails: [1, "a", 3] leaves out[0] at 1.
void readFloats(const nlohmann::json& j, float* out, int n, LoadContext& ctx) {
  if (!j.is_array() || static_cast<int>(j.size()) != n)
    ctx.fail("expected a list of " + std::to_string(n) + " numbers");
  for (int i = 0; i < n; ++i) {
    const nlohmann::json& e = j[static_cast<std::size_t>(i)];
    if (!e.is_number()) ctx.fail("expected a list of " + std::to_string(n) + " numbers");
    const double v = e.get<double>();
    // Checked as a double, before the cast: converting a value beyond float's range, such as 1e39,
    // is undefined.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
      ctx.fail(e.dump() + " is out of range (a finite number is needed)");
    out[i] = static_cast<float>(v);
  }
}

Object* refTarget(LoadContext& ctx, SceneObject& object, std::type_index type,
                  const std::function<Object*(SceneObject&)>& pick) {
  Object* target = pick(object);
  if (!target) {
    // The type serves only the message; one that is not registered has no name to show, hence the
    // general wording.
    const TypeInfo* info = TypeRegistry::instance().find(type);
    ctx.fail("object '" + object.name() + "' has no " +
             (info ? info->name : std::string("component of the field's type")));
  }
  return target;
}

}  // namespace reflect

void reflect::Codec<Color>::read(const nlohmann::json& j, Color& c, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // Alpha starts at 255, so the six-digit form gives an opaque colour: "#ff8800" becomes about
    // (1, 0.533, 0, 1).
    unsigned r = 0, g = 0, b = 0, a = 255;
    int n = 0;
    // The length picks the format, because sscanf would accept fewer digits and ignore trailing
    // text. Any other length leaves n at 0 and fails below.
    if (s.size() == 7 && s[0] == '#')
      n = std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b);
    else if (s.size() == 9 && s[0] == '#')
      n = std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a);
    if (n < 3) ctx.fail("expected a colour like \"#ff8800\" or [r, g, b, a]");
    c = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (j.is_array() && j.size() == 3) {
    readFloats(j, &c.r, 3, ctx);
    // Without this the field would keep the alpha it had before the read.
    c.a = 1;
    return;
  }
  // Every remaining shape lands here, so an object or a list of two is reported as needing 4
  // numbers.
  readFloats(j, &c.r, 4, ctx);
}

}  // namespace engine

}  // namespace pelmora
