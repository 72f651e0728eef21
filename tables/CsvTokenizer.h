// The CSV rules, written once. A resumable state machine over bytes that may arrive in chunks;
// CsvParser, CsvStreamParser and CsvViewParser all read through it. What it finds goes to a sink
// given as a template argument, so each reader pays only for what it does with the fields.
//
// The rules, in short: a record ends at an LF or CRLF outside quotes (a lone CR is no line end);
// empty and blank records are skipped; at the start of a field white space is skipped and a
// qualifier opens quoting; inside quotes a doubled qualifier stands for one and line ends are
// kept; text after a closing qualifier joins the same field; trailing white space stays. Bytes
// that are not valid UTF-8 pass through as ordinary characters.
//
// With ASCII separators (neither a line end, the two different) field text is passed on in whole
// runs, undecoded: only line ends, separators and white space at a field start ever act, UTF-8
// never uses ASCII bytes inside a multi-byte character, and the only non-ASCII characters that
// act are white space at a field start. Any other separators go through a full decode, one
// character at a time, in the order the rules are written.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "tables/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelmora {

namespace Table {

namespace csv_detail {

/// Finds the next of two bytes, 16 at a time: fields are short, so this beats a call to memchr,
/// and looking for both bytes at once saves a pass.
class ByteFinder {
 public:
  /// A finder of the bytes `a` and `b` (the same byte twice finds one).
  ByteFinder(char a, char b)
      : a_(a),
        b_(b)
#if defined(__SSE2__)
        ,
        va_(_mm_set1_epi8(a)),
        vb_(_mm_set1_epi8(b))
#endif
  {
  }

  /// First `a` or `b` at or after `p`; `end` when there is none.
  const char* find(const char* p, const char* end) const {
#if defined(__SSE2__)
    while (end - p >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(x, va_), _mm_cmpeq_epi8(x, vb_));
      if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
      p += 16;
    }
#endif
    while (p != end && *p != a_ && *p != b_) ++p;
    return p;
  }

  /// First `a` at or after `p`, `end` when there is none; the `b`s passed on the way are added to
  /// `count`. Rare `b`s cost a well-predicted branch rather than a stop each.
  [[gnu::always_inline]] const char* findCounting(const char* p, const char* end, std::int64_t& count) const {
#if defined(__SSE2__)
    while (end - p >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const auto ma = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, va_)));
      auto mb = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, vb_)));
      if (ma != 0) {
        const unsigned at = static_cast<unsigned>(__builtin_ctz(ma));
        mb &= (1u << at) - 1;
        if (mb != 0) [[unlikely]]
          count += std::popcount(mb);
        return p + at;
      }
      if (mb != 0) [[unlikely]]
        count += std::popcount(mb);
      p += 16;
    }
#endif
    for (; p != end && *p != a_; ++p) count += *p == b_ ? 1 : 0;
    return p;
  }

 private:
  char a_, b_;
#if defined(__SSE2__)
  __m128i va_, vb_;
#endif
};

/// ASCII white space skipped at a field start: a lone CR is white space there (the LF of a CRLF
/// then ends the line as it would have after the CR).
constexpr bool isStartSpace(unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r' && b != '\n'); }

}  // namespace csv_detail

/// The state machine. A sink has these members (all called inline):
///   void beginRecord(std::int64_t line);       // line of the record's start, counted from 0
///   void text(const char* bytes, std::size_t n); // more of the current field's value, n > 0
///   void endField(const char* at);              // `at`: the byte that ended it, nullptr at the end
///   bool endRecord(const char* at);             // `at`: its LF, nullptr at the end; true stops run()
/// Text pieces point into the bytes given to run(); only a lone CR kept over the end of a chunk
/// (never when `last` is set) comes from static storage.
class CsvTokenizer {
 public:
  /// Whether two separators take the byte-wise path.
  static bool asciiSeparators(char32_t delimiter, char32_t qualifier) {
    const auto plain = [](char32_t c) { return c < 0x80 && c != U'\n' && c != U'\r'; };
    return plain(delimiter) && plain(qualifier) && delimiter != qualifier;
  }

  /// `decodeAll` takes the character-by-character path whatever the separators (to check the
  /// byte-wise path against).
  CsvTokenizer(char32_t delimiter, char32_t qualifier, bool decodeAll = false)
      : delimiter_(delimiter),
        qualifier_(qualifier),
        ascii_(!decodeAll && asciiSeparators(delimiter, qualifier)),
        runEnd_(static_cast<char>(delimiter), '\n'),
        quoteEnd_(static_cast<char>(qualifier), '\n') {
    if (!ascii_) return;
    // Later entries take precedence: the qualifier, then the delimiter, then LF act first.
    startClass_.fill(StartClass::Text);
    for (unsigned char b : {0xC2, 0xE1, 0xE2, 0xE3}) startClass_[b] = StartClass::MaybeSpace;
    for (unsigned char b : {' ', '\t', '\v', '\f', '\r'}) startClass_[b] = StartClass::Space;
    startClass_['\n'] = StartClass::Lf;
    startClass_[static_cast<unsigned char>(delimiter)] = StartClass::Delimiter;
    startClass_[static_cast<unsigned char>(qualifier)] = StartClass::Open;
  }

  /// Reads from `begin`; gives the number of bytes taken. Stops early after a record whose
  /// endRecord returned true, or (unless `last`) before bytes whose meaning depends on what comes
  /// next (at most 7): the caller hands them in again with more.
  template <class Sink>
  std::size_t run(const char* begin, const char* end, bool last, Sink& sink) {
    return static_cast<std::size_t>(
        (ascii_ ? runAscii(begin, end, last, sink) : runDecoding(begin, end, last, sink)) - begin);
  }

  /// The content ends: whatever is open is closed as a last field and record.
  template <class Sink>
  void finish(Sink& sink) {
    Machine& m = machine_;
    if (m.pendingQuote) {  // the last character closed the quotes
      m.pendingQuote = false;
      m.state = m.hasText ? State::Unquoted : State::Start;
    }
    if (m.pendingCr) {
      m.pendingCr = false;
      addText(m, sink, "\r", 1);
    }
    if (m.state == State::Quoted) unterminatedQuoteLine_ = quoteLine_;
    if (m.inRecord) {
      endField(m, sink, nullptr);
      m.inRecord = false;
      sink.endRecord(nullptr);
    }
    m.state = State::Start;
    m.hasText = false;
  }

  /// After finish: the line of the qualifier that opened a quoted field the content never closed.
  std::optional<std::int64_t> unterminatedQuoteLine() const { return unterminatedQuoteLine_; }

  /// Whether both separators are ASCII, so the byte-wise path reads the text.
  bool ascii() const { return ascii_; }
  /// The code point that separates fields.
  char32_t delimiter() const { return delimiter_; }
  /// The code point that quotes fields.
  char32_t qualifier() const { return qualifier_; }

 private:
  enum class State : std::uint8_t { Start, Unquoted, Quoted };
  // What a byte does at a field start (byte-wise path).
  enum class StartClass : std::uint8_t { Text, Open, Delimiter, Lf, Space, MaybeSpace };

  // What the machine knows between calls, in one value: run() works on a copy in locals, which
  // the compiler keeps in registers even while the sink writes bytes. What is seldom written
  // (once a record or a quoted field) stays in members, so as not to take registers.
  struct Machine {
    State state = State::Start;
    bool pendingCr = false;     // Unquoted: a CR at the end of a chunk, a line end if an LF follows
    bool pendingQuote = false;  // Quoted: a qualifier at the end of a chunk, doubled or closing
    bool inRecord = false;
    bool hasText = false;    // the current field has text
    std::int64_t lines = 0;  // LFs read
  };

  template <class Sink>
  __attribute__((always_inline)) void begin(Machine& m, Sink& sink) {
    if (m.inRecord) return;
    m.inRecord = true;
    sink.beginRecord(lineStart_);
  }

  template <class Sink>
  __attribute__((always_inline)) void addText(Machine& m, Sink& sink, const char* bytes, std::size_t n) {
    begin(m, sink);
    m.hasText = true;
    sink.text(bytes, n);
  }

  template <class Sink>
  __attribute__((always_inline)) void endField(Machine& m, Sink& sink, const char* at) {
    begin(m, sink);
    m.hasText = false;
    sink.endField(at);
  }

  /// endField in a record known to have begun.
  template <class Sink>
  __attribute__((always_inline)) void endOpenField(Machine& m, Sink& sink, const char* at) {
    m.hasText = false;
    sink.endField(at);
  }

  /// An LF outside quotes (already counted). True when the sink asks to stop.
  template <class Sink>
  __attribute__((always_inline)) bool lineEnd(Machine& m, Sink& sink, const char* at) {
    m.state = State::Start;
    lineStart_ = m.lines;
    if (!m.inRecord) return false;  // an empty line
    endField(m, sink, at);
    m.inRecord = false;
    return sink.endRecord(at);
  }

  // The state lives in where the code is, as labels, and is written back only on leaving: a
  // loop over a switch on a state variable costs a dispatch and its branches per field, which
  // is most of what a short field costs.
  template <class Sink>
  const char* runAscii(const char* p, const char* const end, bool last, Sink& sink) {
    const char d = static_cast<char>(delimiter_), q = static_cast<char>(qualifier_);
    const csv_detail::ByteFinder &runEnd = runEnd_, &quoteEnd = quoteEnd_;
    Machine m = machine_;
    const auto leave = [&](const char* at, State state) {
      m.state = state;
      machine_ = m;
      return at;
    };
    const char* s;  // the byte that ends a run
    StartClass cls;

    if (p == end) return leave(p, m.state);
    // What was left pending is settled here; set again only on leaving, the flags take no
    // register in the loop.
    const bool pendingCr = m.pendingCr, pendingQuote = m.pendingQuote;
    m.pendingCr = m.pendingQuote = false;
    if (m.state == State::Quoted) {
      if (!pendingQuote) goto quoted;
      if (*p == q) {  // a doubled qualifier stands for one
        addText(m, sink, p++, 1);
        goto quoted;
      }
      if (m.hasText) goto unquoted;
      goto start;
    }
    if (m.state == State::Unquoted) {
      if (!pendingCr) goto unquoted;
      if (*p == '\n') goto lf;
      sink.text("\r", 1);  // a lone CR stays in the field
      goto unquoted;
    }

  start:  // outside quotes, at a field start
    if (p == end) return leave(p, State::Start);
    // Tests ordered by how common each case is (a jump table here mispredicts badly).
    cls = startClass_[static_cast<unsigned char>(*p)];
    if (cls != StartClass::Text) [[unlikely]] {
      if (cls == StartClass::Open) {
        quoteLine_ = m.lines;
        ++p;
        goto quoted;
      }
      if (cls == StartClass::Delimiter) {
        endField(m, sink, p++);
        goto start;
      }
      if (cls == StartClass::Lf) goto lf;
      if (cls == StartClass::Space) {
        ++p;
        goto start;
      }
      // The lead byte of a non-ASCII white-space character, or of some other one.
      const std::string_view rest(p, static_cast<std::size_t>(end - p));
      const utf8::Decoded c = utf8::decode(rest);
      if (!c.valid && !last && utf8::wellFormedPrefix(rest) == rest.size())
        return leave(p, State::Start);  // continued later
      if (c.valid && utf8::isWhiteSpace(c.codePoint)) {
        p += c.length;
        goto start;
      }
    }
    begin(m, sink);  // the field's text starts here: the run below takes it
    m.hasText = true;

  unquoted:  // outside quotes, in a field's text (so the record has begun); p != end
    s = runEnd.find(p, end);
    if (s == end) [[unlikely]] {
      std::size_t n = static_cast<std::size_t>(s - p);
      if (!last && n > 0 && s[-1] == '\r') {  // a CRLF may be cut here
        m.pendingCr = true;
        --n;
      }
      if (n > 0) sink.text(p, n);
      return leave(end, State::Unquoted);
    }
    if (*s == d) [[likely]] {
      if (s != p) sink.text(p, static_cast<std::size_t>(s - p));
      endOpenField(m, sink, s);
      p = s + 1;
      goto start;
    }
    {
      // LF; a CR just before it, inside the run, makes a CRLF (a lone CR stays in the field).
      const char* e = s > p && s[-1] == '\r' ? s - 1 : s;
      if (e != p) sink.text(p, static_cast<std::size_t>(e - p));
      p = s;
    }

  lf:  // p at an LF outside quotes
    ++m.lines;
    if (lineEnd(m, sink, p++)) return leave(p, State::Start);
    goto start;

  quoted:  // inside quotes: the text runs to the next qualifier, its LFs counted on the way
    s = quoteEnd.findCounting(p, end, m.lines);
    if (s != p) addText(m, sink, p, static_cast<std::size_t>(s - p));
    if (s == end) return leave(end, State::Quoted);
    p = s + 1;
    if (p == end) {
      m.pendingQuote = true;
      return leave(end, State::Quoted);
    }
    if (*p == q) {
      addText(m, sink, p++, 1);
      goto quoted;
    }
    // Closing qualifier. Usually a delimiter follows: take it here rather than by a run.
    if (*p == d) {
      endField(m, sink, p++);
      goto start;
    }
    if (m.hasText) goto unquoted;
    goto start;
  }

  template <class Sink>
  const char* runDecoding(const char* p, const char* const end, bool last, Sink& sink) {
    Machine& m = machine_;
    const auto is = [](const utf8::Decoded& c, char32_t v) { return c.valid && c.codePoint == v; };
    // Decodes the character at `at`; false when it may continue in a later chunk.
    const auto read = [&](const char* at, utf8::Decoded& c) {
      const std::string_view rest(at, static_cast<std::size_t>(end - at));
      c = utf8::decode(rest);
      return c.valid || last || utf8::wellFormedPrefix(rest) != rest.size();
    };
    while (p != end) {
      utf8::Decoded c;
      if (!read(p, c)) return p;
      const char* next = p + c.length;

      // 1. Line end: LF, or CR followed by LF.
      bool crlf = false;
      if (is(c, U'\r')) {
        if (next == end && !last) return p;
        crlf = next != end && *next == '\n';
      }
      if (crlf || is(c, U'\n')) {
        const char* lf = crlf ? next : p;
        ++m.lines;
        if (m.state == State::Quoted) {
          addText(m, sink, p, static_cast<std::size_t>(lf + 1 - p));
          p = lf + 1;
          continue;
        }
        p = lf + 1;
        if (lineEnd(m, sink, lf)) return p;
        continue;
      }
      // 2. Field start.
      if (m.state != State::Quoted && !m.hasText) {
        if (is(c, qualifier_)) {
          m.state = State::Quoted;
          quoteLine_ = m.lines;
        } else if (is(c, delimiter_)) {
          endField(m, sink, p);
        } else if (!(c.valid && utf8::isWhiteSpace(c.codePoint))) {
          addText(m, sink, p, c.length);
          m.state = State::Unquoted;
        }
        p = next;
        continue;
      }
      // 3. Inside a field.
      if (is(c, delimiter_)) {
        if (m.state == State::Quoted) {
          addText(m, sink, p, c.length);
        } else {
          endField(m, sink, p);
          m.state = State::Start;
        }
      } else if (is(c, qualifier_) && m.state == State::Quoted) {
        if (next == end && !last) return p;
        utf8::Decoded n{};
        if (next != end && !read(next, n)) return p;
        if (next != end && is(n, qualifier_)) {
          addText(m, sink, p, c.length);
          next += n.length;
        } else {
          m.state = m.hasText ? State::Unquoted : State::Start;
        }
      } else {
        addText(m, sink, p, c.length);
      }
      p = next;
    }
    return p;
  }

  char32_t delimiter_, qualifier_;
  bool ascii_;
  std::array<StartClass, 256> startClass_;
  // Byte-wise path. Members rather than locals of a run: a local's broadcast vectors do not
  // survive the sink's calls in registers, and the compiler rebuilds them at every search.
  csv_detail::ByteFinder runEnd_;    // the delimiter or an LF
  csv_detail::ByteFinder quoteEnd_;  // the qualifier or an LF
  Machine machine_;
  std::int64_t lineStart_ = 0;  // Machine::lines at the last line end outside quotes
  std::int64_t quoteLine_ = 0;  // Machine::lines when the open quote opened
  std::optional<std::int64_t> unterminatedQuoteLine_;
};

}  // namespace Table

}  // namespace pelmora
