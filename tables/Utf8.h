// UTF-8 helpers for table texts: reading one character, the white-space set, trimming.
// Table files come from editors and spreadsheets, so any byte string must be readable: a byte
// that does not start a valid character is read as a unit of its own that matches nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelmora {

namespace Table::utf8 {

/// One character read from the front of a text.
struct Decoded {
  /// The character; meaningful only when `valid`.
  char32_t codePoint;
  /// Bytes taken: 1 to 4 when valid, 1 for a byte that does not decode.
  unsigned length;
  /// False for a malformed or cut-short sequence, an overlong form, a surrogate or a value past
  /// U+10FFFF.
  bool valid;
};

namespace detail {
inline bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace detail

/// Reads the character at the front of `text`, which must not be empty. Overlong forms,
/// surrogates and values past U+10FFFF are invalid; so is a sequence cut short.
inline Decoded decode(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char b0 = p[0];
  if (b0 < 0x80) return {b0, 1, true};
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (n >= 2 && detail::isContinuation(p[1])) return {char32_t((b0 & 0x1F) << 6 | (p[1] & 0x3F)), 2, true};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    // The second byte's range excludes overlong forms (after E0) and surrogates (after ED).
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    if (n >= 3 && p[1] >= lo && p[1] <= hi && detail::isContinuation(p[2]))
      return {char32_t((b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)), 3, true};
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (n >= 4 && p[1] >= lo && p[1] <= hi && detail::isContinuation(p[2]) && detail::isContinuation(p[3]))
      return {char32_t((b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F)), 4,
              true};
  }
  return {0, 1, false};
}

/// Bytes at the front of `text` (not empty) that agree with a well-formed character: its whole
/// length when it is complete, else how far it got before a byte that cannot continue it (or the
/// end of the text); 0 when the first byte cannot start a character at all. A shortfall that
/// reaches the end of the text is a character cut short by a chunk boundary, not yet an error.
inline unsigned wellFormedPrefix(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char b0 = p[0];
  unsigned need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 3;
    lo = b0 == 0xE0 ? 0xA0 : 0x80;
    hi = b0 == 0xED ? 0x9F : 0xBF;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 4;
    lo = b0 == 0xF0 ? 0x90 : 0x80;
    hi = b0 == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (n < 2 || p[1] < lo || p[1] > hi) return 1;
  unsigned k = 2;
  while (k < need && k < n && detail::isContinuation(p[k])) ++k;
  return k;
}

/// The Unicode white-space set: tab, LF, VT, FF, CR, space, U+0085, U+00A0 and the space, line
/// and paragraph separators (U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
constexpr bool isWhiteSpace(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

/// True when `c` is a Unicode scalar value (not a surrogate, not past U+10FFFF).
constexpr bool isScalarValue(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

/// Appends the UTF-8 form of `c`. Returns false and appends nothing when `c` is no scalar value.
bool encode(char32_t c, std::string& out);

/// The UTF-8 form of `c`, or the empty text when `c` is no scalar value.
std::string encode(char32_t c);

/// `text` without the white space (see isWhiteSpace) at its start and end.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace Table::utf8

}  // namespace pelmora
