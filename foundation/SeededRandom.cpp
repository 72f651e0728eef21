// Deterministic pseudo-random generator. All table arithmetic is 32-bit two's complement with
// wrap-around, done through unsigned values so that it is defined behaviour in C++.
#include "foundation/SeededRandom.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace {

// Expands a seed into a table of 55 numbers, then draws by subtracting one entry from another and
// writing the result back, so each draw alters later ones. Sample and both Next overloads go
// through InternalSample and share one sequence: adding, dropping or reordering a call shifts
// every result after it.
constexpr int32_t kMBig = 2147483647;
constexpr int32_t kMSeed = 161803398;
constexpr double kSampleScale = 1.0 / kMBig;
static_assert(kSampleScale == 4.656612875245797e-10, "the scale must be the double nearest 1/MBIG");

constexpr int32_t wrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t tickCountMs() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  // A tick count wraps like a 32-bit counter would.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(ms)));
}

}  // namespace

SeededRandom::SeededRandom() : SeededRandom(tickCountMs()) {}

SeededRandom::SeededRandom(int32_t Seed) {
  // INT32_MIN is handled apart because std::abs of it is undefined.
  int32_t sub = Seed == INT32_MIN ? kMBig : std::abs(Seed);
  int32_t mj = wrapSub(kMSeed, sub);
  seeds[55] = mj;
  int32_t mk = 1;
  for (int i = 1; i < 55; ++i) {
    // 21 and 55 share no factor, so i = 1 to 54 fills each of the slots 1 to 54 once, in the order
    // 21, 42, 8 and so on.
    int ii = (21 * i) % 55;
    seeds[ii] = mk;
    mk = wrapSub(mj, mk);
    if (mk < 0) mk = wrapAdd(mk, kMBig);
    mj = seeds[ii];
  }
  for (int pass = 0; pass < 4; ++pass) {
    for (int i = 1; i < 56; ++i) {
      // The partner index stays within 1 to 55: i = 1 uses 32, i = 24 uses 55, i = 25 uses 1.
      // Entries change in place, so from i = 25 on the partner already holds this pass's value.
      int32_t v = wrapSub(seeds[i], seeds[1 + (i + 30) % 55]);
      if (v < 0) v = wrapAdd(v, kMBig);
      seeds[i] = v;
    }
  }
  // Draws advance both indices first, so the first one uses entries 1 and 22.
  inext = 0;
  inextp = 21;
}

int32_t SeededRandom::InternalSample() {
  if (++inext >= 56) inext = 1;
  if (++inextp >= 56) inextp = 1;
  int32_t r = wrapSub(seeds[inext], seeds[inextp]);
  // Lowering this one value keeps Sample below 1. A negative difference wraps instead: 5 - 8 gives
  // 2147483644.
  if (r == kMBig) {
    r = kMBig - 1;
  } else if (r < 0) {
    r = wrapAdd(r, kMBig);
  }
  seeds[inext] = r;
  return r;
}

double SeededRandom::Sample() { return static_cast<double>(InternalSample()) * kSampleScale; }

int32_t SeededRandom::Next(int32_t minValue, int32_t maxValue) {
  if (minValue > maxValue) {
    throw engine::ArgumentOutOfRangeError("SeededRandom.Next: minValue (" + std::to_string(minValue) +
                                          ") must not be greater than maxValue (" + std::to_string(maxValue) +
                                          ")");
  }
  // The subtraction is done in 64 bits because -2000000000 to 2000000000 spans more than an
  // int32_t holds.
  int64_t range = static_cast<int64_t>(maxValue) - minValue;
  if (range <= kMBig) {
    // For Next(10, 20), a sample of 0.37 gives 3.7, cut to 3, and returns 13.
    return static_cast<int32_t>(Sample() * static_cast<double>(range)) + minValue;
  }
  // A range wider than one draw can cover: a second draw picks the sign of the first.
  int32_t a = InternalSample();
  int32_t b = InternalSample();
  if (b % 2 == 0) a = -a;
  // The signed draw lies within 2147483646 of zero, so the shift makes it 0 to 4294967292 and the
  // quotient stays below 1.
  double d = (a + 2147483646.0) / 4294967293.0;
  int64_t scaled = static_cast<int64_t>(d * static_cast<double>(range));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(scaled + minValue)));
}

int32_t SeededRandom::Next(int32_t maxValue) {
  if (maxValue < 0) {
    throw engine::ArgumentOutOfRangeError("SeededRandom.Next: maxValue (" + std::to_string(maxValue) +
                                          ") must not be negative");
  }
  return static_cast<int32_t>(Sample() * static_cast<double>(maxValue));
}

}  // namespace pelmora
