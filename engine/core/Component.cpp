// Component members: its object, its switch, its type's registered name, and the sequences and
// delayed calls it starts through its world.
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace pelmora {

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

const std::string& Component::objectName() const {
  static const std::string none = "(detached)";
  return owner_ ? owner_->name() : none;
}

void Component::setEnabled(bool value) {
  if (!owner_) {
    enabled_ = value;
    return;
  }
  world().onEnabledChanged(*this, value);
}

const TypeInfo* Component::lookUpType() const {
  // Registration is finished before main, so what the registry says about a type never changes.
  typeInfo_ = TypeRegistry::instance().find(std::type_index(typeid(*this)));
  typeLooked_ = true;
  return typeInfo_;
}

std::string_view Component::typeName() const {
  if (const TypeInfo* info = typeInfo()) return info->name;
  // One demangled name per type, kept for the process: a view of it stays valid whatever is
  // asked next (map nodes never move).
  static std::mutex lock;
  static std::unordered_map<std::type_index, std::string> names;
  std::lock_guard<std::mutex> guard(lock);
  auto [it, added] = names.try_emplace(std::type_index(typeid(*this)));
  if (added) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    it->second = status == 0 && name ? name : typeid(*this).name();
    std::free(name);
    // The library's own namespace is no part of the name ("GameManager", "engine::Animator").
    if (it->second.starts_with("pelmora::")) it->second.erase(0, 9);
  }
  return it->second;
}

CoroutineId Component::startCoroutine(Coroutine routine) {
  return world().startCoroutine(*this, std::move(routine));
}
void Component::stopCoroutine(CoroutineId id) { world().stopCoroutine(*this, id); }
void Component::stopAllCoroutines() { world().stopAllCoroutines(*this); }
void Component::invoke(std::string_view method, float delay) {
  world().addInvoke(*this, std::string(method), delay, 0, false);
}
void Component::invokeRepeating(std::string_view method, float first, float interval) {
  world().addInvoke(*this, std::string(method), first, interval, true);
}
void Component::cancelInvoke() { world().cancelInvoke(*this, {}); }
void Component::cancelInvoke(std::string_view method) {
  if (!method.empty()) world().cancelInvoke(*this, method);
}
bool Component::isInvoking(std::string_view method) const { return world().isInvoking(*this, method); }

void Component::callMethod(std::string_view method) {
  const TypeInfo* info = typeInfo();
  const MethodFn* fn = info ? info->findMethod(method) : nullptr;
  if (!fn)
    throw ArgumentError("The component " + std::string(typeName()) + " has no method named '" +
                        std::string(method) + "'.");
  (*fn)(*this, MethodArg{});
}

}  // namespace engine

}  // namespace pelmora
