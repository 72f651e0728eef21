// Type names for singleton holder objects.
#include "foundation/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>

namespace pelmora {

namespace singleton_detail {

std::string fullTypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  // The library's own namespace is no part of the name: "(singleton) GameData".
  if (out.starts_with("pelmora::")) out.erase(0, 9);
  return out;
}

}  // namespace singleton_detail

}  // namespace pelmora
