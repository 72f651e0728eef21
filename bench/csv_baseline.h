// The in-memory CSV parser as it was before it read through CsvTokenizer (two hand-written
// paths), kept unchanged as the measure the benchmark compares today's readers against.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tables/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace pelmora;

namespace csv_baseline {

class BaselineCsvParser {
 public:
  BaselineCsvParser(std::string content, char32_t delimiter = U',', char32_t qualifier = U'"');

  BaselineCsvParser(const BaselineCsvParser&) = delete;
  BaselineCsvParser& operator=(const BaselineCsvParser&) = delete;
  BaselineCsvParser(BaselineCsvParser&&) noexcept = default;
  BaselineCsvParser& operator=(BaselineCsvParser&&) noexcept = default;

  /// The fields of the next record, or nullptr when the content holds no further record.
  /// Always the parser's own list: the next call empties and refills that same list, so a
  /// caller that keeps a record copies (or moves) it first.
  std::vector<std::string>* ParseLine();

  /// Line of the content (counted from 0; each LF ends a line) on which the record last
  /// returned by ParseLine begins, after any skipped empty lines. 0 before the first record.
  int recordLine();

  /// Releases the content and the record. ParseLine gives nullptr afterwards.
  void Dispose();

  char32_t delimiter() const { return delimiter_; }
  char32_t qualifier() const { return qualifier_; }

  /// A parser that reads every character through a full UTF-8 decode, step by step as the
  /// rules are written. The normal parser takes a byte-wise fast path when both separators are
  /// ASCII; this one exists to check that path against (tests and fuzzing).
  static BaselineCsvParser referenceParser(std::string content, char32_t delimiter = U',',
                                           char32_t qualifier = U'"');

 private:
  std::vector<std::string>* parseFast();
  std::vector<std::string>* parseDecoding();
  std::string& field(std::size_t index);
  void growRecord();
  std::vector<std::string>* finish(std::size_t fields, std::size_t end, std::size_t recordStart);

  std::string content_;
  std::vector<std::string> record_;
  std::vector<std::string> spare_;  // strings kept from longer records, to reuse their storage
  std::size_t pos_ = 0;
  char32_t delimiter_;
  char32_t qualifier_;
  bool fast_;
  bool disposed_ = false;
  std::array<std::uint8_t, 256> startClass_{};  // fast path: what a byte does at a field start
  std::size_t recordStart_ = 0;
  std::size_t linesCountedTo_ = 0;
  int linesCounted_ = 0;
};
namespace {

// What a byte does at a field start (fast path).
enum ByteClass : std::uint8_t {
  kText,     // starts the field's text
  kOpen,     // the qualifier: opens quoting
  kDelim,    // the delimiter: an empty field
  kSkip,     // ASCII white space
  kLf,       // line end
  kCr,       // line end when an LF follows, else white space
  kMaybeWs,  // lead byte of a non-ASCII white-space character, or of some other character
};

constexpr std::size_t kMaxSpare = 4096;

/// Width in bytes of the non-ASCII white-space character at `p`, or 0 when there is none.
inline std::size_t nonAsciiWhiteSpaceWidth(const char* p, const char* end) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  const std::ptrdiff_t left = end - p;
  switch (u[0]) {
    case 0xC2:  // U+0085, U+00A0
      return left >= 2 && (u[1] == 0x85 || u[1] == 0xA0) ? 2 : 0;
    case 0xE1:  // U+1680
      return left >= 3 && u[1] == 0x9A && u[2] == 0x80 ? 3 : 0;
    case 0xE2:  // U+2000..U+200A, U+2028, U+2029, U+202F; U+205F
      if (left < 3) return 0;
      if (u[1] == 0x80 && ((u[2] >= 0x80 && u[2] <= 0x8A) || u[2] == 0xA8 || u[2] == 0xA9 || u[2] == 0xAF))
        return 3;
      return u[1] == 0x81 && u[2] == 0x9F ? 3 : 0;
    case 0xE3:  // U+3000
      return left >= 3 && u[1] == 0x80 && u[2] == 0x80 ? 3 : 0;
    default:
      return 0;
  }
}

/// Finds the next of one or two bytes, 16 at a time: fields are short, so this beats a call to
/// memchr, and looking for two bytes at once saves a pass.
class ByteFinder {
 public:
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

 private:
  char a_, b_;
#if defined(__SSE2__)
  __m128i va_, vb_;
#endif
};

/// Appends the run [p, p + n) to `f`. Short runs, the usual case, are copied as a fixed 15 bytes
/// (two moves, no branches; 15 keeps a short string in place) and the excess is cut off again:
/// a memcpy call per field costs more, mostly in its mispredicted size dispatch.
inline void appendRun(std::string& f, const char* p, std::size_t n, const char* end) {
  constexpr std::size_t kShort = 15;
  if (n <= kShort && std::size_t(end - p) >= kShort) [[likely]] {
    const std::size_t size = f.size();
    f.append(p, kShort);
    f.erase(size + n);
  } else {
    f.append(p, n);
  }
}

bool isAsciiSeparator(char32_t c) { return c < 0x80 && c != U'\n' && c != U'\r'; }

}  // namespace

inline BaselineCsvParser::BaselineCsvParser(std::string content, char32_t delimiter, char32_t qualifier)
    : content_(std::move(content)),
      delimiter_(delimiter),
      qualifier_(qualifier),
      fast_(isAsciiSeparator(delimiter) && isAsciiSeparator(qualifier) && delimiter != qualifier) {
  // A byte-order mark is encoding metadata left by some editors, never table data.
  if (content_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  if (fast_) {
    for (unsigned b = 0; b < 256; ++b) {
      std::uint8_t cls = kText;
      if (b == '\n')
        cls = kLf;
      else if (b == '\r')
        cls = kCr;
      else if (b == qualifier_)
        cls = kOpen;
      else if (b == delimiter_)
        cls = kDelim;
      else if (b == ' ' || b == '\t' || b == '\v' || b == '\f')
        cls = kSkip;
      else if (b == 0xC2 || b == 0xE1 || b == 0xE2 || b == 0xE3)
        cls = kMaybeWs;
      startClass_[b] = cls;
    }
  }
}

inline BaselineCsvParser BaselineCsvParser::referenceParser(std::string content, char32_t delimiter,
                                                            char32_t qualifier) {
  BaselineCsvParser parser(std::move(content), delimiter, qualifier);
  parser.fast_ = false;
  return parser;
}

inline std::vector<std::string>* BaselineCsvParser::ParseLine() {
  if (disposed_) return nullptr;
  return fast_ ? parseFast() : parseDecoding();
}

inline int BaselineCsvParser::recordLine() {
  const std::size_t to = std::min(recordStart_, content_.size());
  if (to < linesCountedTo_) {  // cannot happen while records only move forward; recount to be safe
    linesCountedTo_ = 0;
    linesCounted_ = 0;
  }
  const auto newLines = std::count(content_.begin() + std::ptrdiff_t(linesCountedTo_),
                                   content_.begin() + std::ptrdiff_t(to), '\n');
  const long long total = static_cast<long long>(linesCounted_) + newLines;
  linesCounted_ = static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
  linesCountedTo_ = to;
  return linesCounted_;
}

inline void BaselineCsvParser::Dispose() {
  disposed_ = true;
  std::string().swap(content_);
  std::vector<std::string>().swap(record_);
  std::vector<std::string>().swap(spare_);
  pos_ = recordStart_ = linesCountedTo_ = 0;
  linesCounted_ = 0;
}

inline std::string& BaselineCsvParser::field(std::size_t index) {
  // Fields are reused from the previous record (and kept spares) so that steady reading does
  // not allocate: clearing a string keeps its storage.
  if (index >= record_.size()) [[unlikely]]
    growRecord();
  std::string& f = record_[index];
  f.clear();
  return f;
}

inline void BaselineCsvParser::growRecord() {
  if (!spare_.empty()) {
    record_.push_back(std::move(spare_.back()));
    spare_.pop_back();
  } else {
    record_.emplace_back();
  }
}

inline std::vector<std::string>* BaselineCsvParser::finish(std::size_t fields, std::size_t end,
                                                           std::size_t recordStart) {
  while (record_.size() > fields) {
    if (spare_.size() < kMaxSpare) spare_.push_back(std::move(record_.back()));
    record_.pop_back();
  }
  pos_ = end;
  if (fields == 0) return nullptr;
  recordStart_ = recordStart;
  return &record_;
}

inline std::vector<std::string>* BaselineCsvParser::parseFast() {
  const char* const base = content_.data();
  const char* const end = base + content_.size();
  const char d = static_cast<char>(delimiter_);
  const char q = static_cast<char>(qualifier_);
  const ByteFinder runEnd(d, '\n');
  const ByteFinder quoteEnd(q, q);
  const char* p = base + pos_;
  const char* lineStart = p;
  std::size_t n = 0;           // fields completed in this record
  std::string* f = &field(0);  // buffer of field n
  const char* begin;           // start of an unquoted run
  const char* s;               // scan position
  std::uint8_t cls;

  // States: `start` (empty buffer, outside quotes), `unquoted` (a run of text outside quotes,
  // from `begin`), `quoted` (inside quotes). Whole runs are copied into the buffer at once.
start:
  if (p == end) {
    // End of the content with an empty buffer: the field after a last delimiter is empty.
    return finish(n == 0 ? 0 : n + 1, content_.size(), std::size_t(lineStart - base));
  }
  // Tests ordered by how common each case is (a jump table here mispredicts badly). Text, a
  // delimiter and an LF are all handled by the run.
  cls = startClass_[static_cast<unsigned char>(*p)];
  if (cls == kText) [[likely]] {
    begin = p;
    goto unquoted;
  }
  if (cls == kOpen) {
    ++p;
    goto quoted;
  }
  if (cls == kSkip) {
    ++p;
    goto start;
  }
  if (cls == kCr) {
    if (p + 1 != end && p[1] == '\n') {
      p += 2;
      goto lineEnd;
    }
    ++p;  // a lone CR is white space here
    goto start;
  }
  if (cls == kMaybeWs) {
    if (const std::size_t w = nonAsciiWhiteSpaceWidth(p, end)) {
      p += w;
      goto start;
    }
  }
  begin = p;
  goto unquoted;

lineEnd:  // outside quotes, empty buffer
  if (n > 0) return finish(n + 1, std::size_t(p - base), std::size_t(lineStart - base));
  lineStart = p;  // an empty line: the record starts on a later one
  goto start;

unquoted:  // outside quotes: the run from `begin` ends at a delimiter or a line end
  s = runEnd.find(begin, end);
  if (s == end) [[unlikely]] {
    appendRun(*f, begin, std::size_t(end - begin), end);
    return finish(n + 1, content_.size(), std::size_t(lineStart - base));
  }
  if (*s == d) [[likely]] {
    appendRun(*f, begin, std::size_t(s - begin), end);
    p = s + 1;
    f = &field(++n);
    goto start;
  }
  // LF; a CR just before it, inside the run, makes a CRLF (a lone CR stays in the field).
  appendRun(*f, begin, std::size_t((s > begin && s[-1] == '\r' ? s - 1 : s) - begin), end);
  p = s + 1;
  if (n == 0 && f->empty()) {  // an empty line
    lineStart = p;
    goto start;
  }
  return finish(n + 1, std::size_t(p - base), std::size_t(lineStart - base));

quoted:
  s = quoteEnd.find(p, end);
  if (s == end) [[unlikely]] {  // unterminated: the text read so far is the last field
    appendRun(*f, p, std::size_t(end - p), end);
    return finish(n > 0 || !f->empty() ? n + 1 : 0, content_.size(), std::size_t(lineStart - base));
  }
  appendRun(*f, p, std::size_t(s - p), end);
  p = s + 1;
  if (p != end && *p == q) {  // doubled qualifier
    f->push_back(q);
    ++p;
    goto quoted;
  }
  // Closing qualifier. Usually a delimiter follows: take it here rather than by a run.
  if (p != end && *p == d) {
    ++p;
    f = &field(++n);
    goto start;
  }
  if (f->empty()) goto start;
  begin = p;
  goto unquoted;
}

inline std::vector<std::string>* BaselineCsvParser::parseDecoding() {
  using Table::utf8::Decoded;
  const std::string_view text(content_);
  std::size_t p = pos_;
  std::size_t lineStart = p;
  const auto atEnd = [&] { return p >= text.size(); };
  const auto peek = [&] { return Table::utf8::decode(text.substr(p)); };
  const auto is = [](const Decoded& c, char32_t v) { return c.valid && c.codePoint == v; };

  record_.clear();
  std::string buffer;
  bool inQuotes = false;
  while (!atEnd()) {
    const std::size_t at = p;
    const Decoded c = peek();
    p += c.length;
    const std::string_view bytes = text.substr(at, c.length);

    // 1. Line end: LF, or CR followed by LF.
    bool crlf = false;
    if (is(c, U'\r') && !atEnd() && is(peek(), U'\n')) {
      crlf = true;
      ++p;
    }
    if (crlf || is(c, U'\n')) {
      if (inQuotes) {
        buffer += crlf ? "\r\n" : "\n";
        continue;
      }
      if (!record_.empty() || !buffer.empty()) record_.push_back(std::exchange(buffer, {}));
      if (record_.empty()) {
        lineStart = p;
        continue;
      }
      pos_ = p;
      recordStart_ = lineStart;
      return &record_;
    }
    // 2. Field start.
    if (buffer.empty() && !inQuotes) {
      if (is(c, qualifier_))
        inQuotes = true;
      else if (is(c, delimiter_))
        record_.emplace_back();
      else if (c.valid && Table::utf8::isWhiteSpace(c.codePoint))
        continue;
      else
        buffer += bytes;
      continue;
    }
    // 3. Inside a field.
    if (is(c, delimiter_)) {
      if (inQuotes)
        buffer += bytes;
      else
        record_.push_back(std::exchange(buffer, {}));
    } else if (is(c, qualifier_) && inQuotes) {
      if (!atEnd() && is(peek(), qualifier_)) {
        p += peek().length;
        buffer += bytes;
      } else {
        inQuotes = false;
      }
    } else {
      buffer += bytes;
    }
  }
  // 3. End of the content.
  if (!record_.empty() || !buffer.empty()) record_.push_back(std::move(buffer));
  pos_ = p;
  if (record_.empty()) return nullptr;
  recordStart_ = lineStart;
  return &record_;
}

}  // namespace csv_baseline
