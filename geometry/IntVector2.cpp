// IntVector2's checked operations: division and comparison with a value of unknown type.
#include "geometry/IntVector2.h"

#include "engine/base/Errors.h"

namespace pelmora {

IntVector2 operator/(IntVector2 a, int32_t d) {
  if (d == 0) throw engine::ArgumentError("IntVector2: division by zero");
  // The one quotient that does not fit in 32 bits; negate through unsigned to wrap.
  if (d == -1) return {IntVector2::sub(0, a.x), IntVector2::sub(0, a.y)};
  return {a.x / d, a.y / d};
}

bool IntVector2::Equals(const std::any& other) const {
  if (!other.has_value()) throw engine::MissingReferenceError("IntVector2.Equals: no value to compare with");
  const auto* v = std::any_cast<IntVector2>(&other);
  if (!v) {
    throw engine::InvalidCastError("IntVector2.Equals: the value compared with is not an IntVector2");
  }
  return *this == *v;
}

}  // namespace pelmora
