// CsvParser's rules as a resumable state machine: every decision that CsvParser makes by looking
// at the next character is kept as a pending state here, so a chunk may end anywhere.
//
// Two shortcuts keep it equal to CsvParser while not mirroring its steps: at a field start a CR
// is skipped as white space, and the LF of a CRLF then ends the line there as it would have
// ended it after the CR; inside quotes a CRLF goes into the field as a CR and then an LF.
#include "tables/CsvStreamParser.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/base/Errors.h"
#include "tables/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Table {

namespace {

bool isLineEnd(char32_t c) { return c == U'\n' || c == U'\r'; }

/// Finds the next of three bytes, 16 at a time: most fields are short, and a table lookup per
/// byte costs more than one compare per byte and byte value in a vector register.
class RunFinder {
 public:
  RunFinder(char a, char b, char c)
      : a_(a),
        b_(b),
        c_(c)
#if defined(__SSE2__)
        ,
        va_(_mm_set1_epi8(a)),
        vb_(_mm_set1_epi8(b)),
        vc_(_mm_set1_epi8(c))
#endif
  {
  }

  /// First `a`, `b` or `c` at or after `p`; `end` when there is none.
  const char* find(const char* p, const char* end) const {
#if defined(__SSE2__)
    while (end - p >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hit =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va_), _mm_cmpeq_epi8(x, vb_)), _mm_cmpeq_epi8(x, vc_));
      if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
      p += 16;
    }
#endif
    while (p != end && *p != a_ && *p != b_ && *p != c_) ++p;
    return p;
  }

 private:
  char a_, b_, c_;
#if defined(__SSE2__)
  __m128i va_, vb_, vc_;
#endif
};

}  // namespace

CsvStreamParser::CsvStreamParser(Sink& sink, char32_t delimiter, char32_t qualifier)
    : sink_(sink),
      delimiter_(delimiter),
      qualifier_(qualifier),
      ascii_(delimiter < 0x80 && qualifier < 0x80) {
  if (isLineEnd(delimiter) || isLineEnd(qualifier))
    throw engine::ArgumentError("A CSV delimiter or qualifier cannot be a line end");
  if (delimiter == qualifier) throw engine::ArgumentError("The CSV delimiter and qualifier must differ");
}

void CsvStreamParser::consume(std::string_view text, bool last) {
  if (finished_) return;
  if (!started_) {
    // A byte-order mark is encoding metadata left by some editors, never table data; its three
    // bytes may come in more than one chunk.
    const std::size_t k = std::min<std::size_t>(3 - carry_.size(), text.size());
    carry_.append(text.data(), k);
    text.remove_prefix(k);
    if (carry_.size() < 3 && !last) return;
    started_ = true;
    if (carry_.starts_with("\xEF\xBB\xBF")) carry_.clear();
  }
  if (!carry_.empty()) {
    // Every character that starts in the carry ends within the next 4 bytes.
    std::string joined = carry_;
    const std::size_t k = std::min<std::size_t>(4, text.size());
    joined.append(text.data(), k);
    const std::size_t n = run(joined.data(), joined.data() + joined.size(), last && k == text.size());
    if (n < carry_.size()) {  // still cut off, and all of `text` is in `joined`
      carry_ = joined.substr(n);
      return;
    }
    text.remove_prefix(n - carry_.size());
    carry_.clear();
  }
  const std::size_t n = run(text.data(), text.data() + text.size(), last);
  carry_.assign(text.data() + n, text.size() - n);
  if (last) finish();
}

// Field text is held back by one piece, so that a field that comes in one piece (most do) is
// handed on with its end in one call. What is held points into the bytes being read, so it is
// handed on before a run returns.
inline void CsvStreamParser::text(const char* bytes, std::size_t length) {
  beginIfNeeded();
  hasText_ = true;
  while (length > 0) {
    handOnHeld();
    const std::size_t take = std::min(length, kMaxPiece);
    held_ = std::string_view(bytes, take);
    bytes += take;
    length -= take;
  }
}

inline void CsvStreamParser::handOnHeld() {
  if (held_.empty()) return;
  sink_.fieldText(held_);
  held_ = {};
}

inline void CsvStreamParser::beginIfNeeded() {
  if (inRecord_) return;
  inRecord_ = true;
  sink_.beginRecord(lineStart_);
}

inline void CsvStreamParser::endField() {
  beginIfNeeded();
  sink_.endField(std::exchange(held_, {}));
  hasText_ = false;
}

inline void CsvStreamParser::lineEnd() {
  if (inRecord_) {
    endField();
    sink_.endRecord();
    inRecord_ = false;
  }
  state_ = State::Start;
  hasText_ = false;
  lineStart_ = lines_;
}

std::size_t CsvStreamParser::run(const char* begin, const char* end, bool last) {
  const std::size_t n = ascii_ ? runAscii(begin, end, last) : runDecoding(begin, end, last);
  handOnHeld();  // it points into [begin, end)
  return n;
}

std::size_t CsvStreamParser::runDecoding(const char* const begin, const char* const end, bool last) {
  const char* p = begin;
  while (p != end) {
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    const utf8::Decoded c = utf8::decode(rest);
    if (!c.valid && !last && utf8::wellFormedPrefix(rest) == rest.size()) break;  // continued later
    unit(p, c.length, c.codePoint, c.valid);
    p += c.length;
  }
  return static_cast<std::size_t>(p - begin);
}

// With ASCII separators only ASCII bytes act inside a field, so field text is handed on in whole
// runs, undecoded; only a non-ASCII character at a field start is decoded (it may be white space).
std::size_t CsvStreamParser::runAscii(const char* const begin, const char* const end, bool last) {
  const char* p = begin;
  const char d = static_cast<char>(delimiter_), q = static_cast<char>(qualifier_);
  const RunFinder runEnd(d, '\n', '\r');
  while (p != end) {
    switch (state_) {
      case State::Start: {
        const auto b = static_cast<unsigned char>(*p);
        if (b == static_cast<unsigned char>(q)) {
          state_ = State::Quoted;
          quoteLine_ = lines_;
          ++p;
        } else if (b == static_cast<unsigned char>(d)) {
          endField();
          ++p;
        } else if (b == '\n') {
          ++lines_;
          lineEnd();
          ++p;
        } else if (b == ' ' || (b >= '\t' && b <= '\r')) {
          ++p;  // white space, a lone CR included (the LF of a CRLF ends the line next)
        } else {
          if (b >= 0x80) {
            const std::string_view rest(p, static_cast<std::size_t>(end - p));
            const utf8::Decoded c = utf8::decode(rest);
            if (!c.valid && !last && utf8::wellFormedPrefix(rest) == rest.size())
              return std::size_t(p - begin);
            if (c.valid && utf8::isWhiteSpace(c.codePoint)) {
              p += c.length;
              break;
            }
          }
          // The field's text starts here: the run below takes it.
          beginIfNeeded();
          hasText_ = true;
          state_ = State::Unquoted;
        }
        break;
      }
      case State::Unquoted: {
        if (pendingCr_) {
          pendingCr_ = false;
          if (*p == '\n') {
            ++lines_;
            lineEnd();
            ++p;
            break;
          }
          text("\r", 1);  // a lone CR stays in the field
        }
        const char* s = runEnd.find(p, end);
        if (s != p) text(p, static_cast<std::size_t>(s - p));
        p = s;
        if (p == end) break;
        if (*p == d) {
          endField();
          state_ = State::Start;
        } else if (*p == '\n') {
          ++lines_;
          lineEnd();
        } else {
          pendingCr_ = true;
        }
        ++p;
        break;
      }
      case State::Quoted: {
        if (pendingQuote_) {
          pendingQuote_ = false;
          if (*p == q) {  // a doubled qualifier stands for one
            text(p, 1);
            ++p;
          } else {
            state_ = hasText_ ? State::Unquoted : State::Start;
          }
          break;
        }
        const auto* s = static_cast<const char*>(std::memchr(p, q, static_cast<std::size_t>(end - p)));
        if (s == nullptr) s = end;
        if (s != p) {
          lines_ += std::count(p, s, '\n');
          text(p, static_cast<std::size_t>(s - p));
        }
        p = s;
        if (p == end) break;
        pendingQuote_ = true;
        ++p;
        break;
      }
    }
  }
  return static_cast<std::size_t>(p - begin);
}

inline void CsvStreamParser::unit(const char* bytes, std::size_t length, char32_t codePoint, bool valid) {
  const auto is = [&](char32_t v) { return valid && codePoint == v; };
  if (pendingQuote_) {
    pendingQuote_ = false;
    if (is(qualifier_)) {  // a doubled qualifier stands for one
      text(bytes, length);
      return;
    }
    state_ = hasText_ ? State::Unquoted : State::Start;  // the quotes closed before this one
  }
  if (pendingCr_) {
    pendingCr_ = false;
    if (is(U'\n')) {
      ++lines_;
      lineEnd();
      return;
    }
    text("\r", 1);  // a lone CR stays in the field
  }
  switch (state_) {
    case State::Start:
      if (is(U'\n')) {
        ++lines_;
        lineEnd();
      } else if (is(qualifier_)) {
        state_ = State::Quoted;
        quoteLine_ = lines_;
      } else if (is(delimiter_)) {
        endField();
      } else if (!(valid && utf8::isWhiteSpace(codePoint))) {
        text(bytes, length);
        state_ = State::Unquoted;
      }
      return;
    case State::Unquoted:
      if (is(U'\n')) {
        ++lines_;
        lineEnd();
      } else if (is(U'\r')) {
        pendingCr_ = true;
      } else if (is(delimiter_)) {
        endField();
        state_ = State::Start;
      } else {
        text(bytes, length);
      }
      return;
    case State::Quoted:
      if (is(qualifier_)) {
        pendingQuote_ = true;
        return;
      }
      if (is(U'\n')) ++lines_;
      text(bytes, length);
      return;
  }
}

void CsvStreamParser::finish() {
  finished_ = true;
  if (pendingQuote_) {  // the last character closed the quotes
    pendingQuote_ = false;
    state_ = hasText_ ? State::Unquoted : State::Start;
  }
  if (pendingCr_) {
    pendingCr_ = false;
    text("\r", 1);
  }
  if (state_ == State::Quoted) unterminatedQuoteLine_ = quoteLine_;
  if (inRecord_) {
    endField();
    sink_.endRecord();
    inRecord_ = false;
  }
}

}  // namespace Table
