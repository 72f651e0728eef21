// Scene-file fields for settings kept behind accessors: the value is read with the field type's
// codec and handed to the component's setter, so the setter's checks apply to files too.
#pragma once

#include <functional>
#include <type_traits>

#include "engine/core/Reflection.h"

namespace pelmora {

namespace engine {

template <class T, class V>
std::function<void(T&, const nlohmann::json&, LoadContext&)> viaSetter(void (T::*set)(V)) {
  return [set](T& component, const nlohmann::json& j, LoadContext& ctx) {
    std::decay_t<V> value{};
    reflect::Codec<std::decay_t<V>>::read(j, value, ctx);
    (component.*set)(value);
  };
}

}  // namespace engine

}  // namespace pelmora
