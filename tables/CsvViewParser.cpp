#include "tables/CsvViewParser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tables/CsvTokenizer.h"

namespace pelmora {

namespace Table {

/// Collects what CsvTokenizer finds as views: a value that comes in one piece (or in pieces side
/// by side) stays a view into the content; only one that is pieced together is copied.
struct CsvViewParser::ValueSink {
  CsvViewParser& parser;
  std::vector<std::string_view>& out;
  const char* first = nullptr;
  std::size_t size = 0;
  std::string* joined = nullptr;
  std::int64_t line = 0;
  bool ended = false;

  void beginRecord(std::int64_t l) { line = l; }
  void text(const char* bytes, std::size_t n) {
    if (joined != nullptr) {
      joined->append(bytes, n);
    } else if (first == nullptr) {
      first = bytes;
      size = n;
    } else if (first + size == bytes) {
      size += n;
    } else {
      joined = &parser.scratch();
      joined->assign(first, size).append(bytes, n);
    }
  }
  void endField(const char*) {
    out.push_back(joined != nullptr ? std::string_view(*joined) : std::string_view(first, size));
    first = nullptr;
    size = 0;
    joined = nullptr;
  }
  bool endRecord(const char*) {
    ended = true;
    return true;
  }
};

CsvViewParser::CsvViewParser(std::string_view content, char32_t delimiter, char32_t qualifier)
    : content_(content),
      delimiter_(delimiter),
      qualifier_(qualifier),
      blocks_(CsvTokenizer::asciiSeparators(delimiter, qualifier)),
      isa_(csvHasAvx2() ? Isa::Avx2 : Isa::Sse2) {
  // A byte-order mark is encoding metadata left by some editors, never table data.
  if (content_.starts_with("\xEF\xBB\xBF")) blockBase_ = fieldStart_ = recordStart_ = 3;
  for (unsigned b = 0; b < 256; ++b) {
    // Not the qualifier, no white space skipped at a field start, no lead byte of non-ASCII
    // white space (the delimiter and LF never start a value: they end it).
    plain_[b] = b != qualifier && !csv_detail::isStartSpace(static_cast<unsigned char>(b)) && b != 0xC2 &&
                b != 0xE1 && b != 0xE2 && b != 0xE3;
  }
}

__attribute__((noinline)) std::string& CsvViewParser::scratch() {
  if (decodedUsed_ == decoded_.size()) decoded_.emplace_back();
  std::string& s = decoded_[decodedUsed_++];
  s.clear();
  return s;
}

std::int64_t CsvViewParser::linesBefore(std::size_t pos) {
  if (pos < linesCountedTo_) {
    linesCountedTo_ = 0;
    linesCounted_ = 0;
  }
  linesCounted_ += std::count(content_.begin() + std::ptrdiff_t(linesCountedTo_),
                              content_.begin() + std::ptrdiff_t(pos), '\n');
  linesCountedTo_ = pos;
  return linesCounted_;
}

int CsvViewParser::recordLine() {
  const std::int64_t line = recordLine_ >= 0 ? recordLine_ : linesBefore(recordStart_);
  return static_cast<int>(std::min<std::int64_t>(line, std::numeric_limits<int>::max()));
}

__attribute__((noinline)) void CsvViewParser::growFields() {
  const std::size_t n = 2 * fields_.size() + 16;
  fields_.resize(n);
  pending_.resize(n);
}

// The value of a field's bytes that are not their value as they stand; the bytes lie in the
// content. A value pieced together is written at `out`, which has room for the bytes.
std::string_view CsvViewParser::decodeField(std::string_view bytes, char*& out) {
  // Common shapes need no tokenizer: a quoted value that ends with the field, whose qualifiers
  // inside are all doubled, and a plain value after spaces.
  const char* const first = bytes.data();
  const char* const last = first + bytes.size();
  const char q = static_cast<char>(qualifier_);
  if (*first == q) {
    if (bytes.size() < 2 || last[-1] != q) return decodeByTokenizer(bytes);
    const csv_detail::ByteFinder quote(q, q);
    const char* p = first + 1;
    const char* s = quote.find(p, last - 1);
    if (s == last - 1) return std::string_view(p, std::size_t(s - p));
    char* const value = out;
    char* w = out;
    while (s + 1 < last - 1 && s[1] == q) {  // a doubled qualifier stands for one
      std::memcpy(w, p, std::size_t(s + 1 - p));
      w += s + 1 - p;
      p = s + 2;
      s = quote.find(p, last - 1);
      if (s == last - 1) {
        std::memcpy(w, p, std::size_t(s - p));
        w += s - p;
        out = w;
        return std::string_view(value, std::size_t(w - value));
      }
    }
  } else if (*first == ' ' || *first == '\t') {
    const char* p = first + 1;
    while (p != last && (*p == ' ' || *p == '\t')) ++p;
    if (p == last || plain_[static_cast<unsigned char>(*p)])
      return std::string_view(p, std::size_t(last - p));
  }
  return decodeByTokenizer(bytes);
}

__attribute__((noinline)) std::string_view CsvViewParser::decodeByTokenizer(std::string_view bytes) {
  const char* const first = bytes.data();
  const char* const last = first + bytes.size();
  decodedOne_.clear();
  ValueSink sink{*this, decodedOne_};
  CsvTokenizer tokenizer(delimiter_, qualifier_);
  tokenizer.run(first, last, true, sink);
  tokenizer.finish(sink);
  return decodedOne_.empty() ? std::string_view() : decodedOne_.front();  // none: only white space
}

const std::vector<std::string_view>* CsvViewParser::ParseLine() {
  if (done_) return nullptr;
  record_.clear();
  decodedUsed_ = 0;
  if (!blocks_) return readByTokenizer(recordStart_);
  recordLine_ = -1;
#if defined(PELMORA_CSV_X86)
  return isa_ == Isa::Avx2 ? scanAvx2() : scanSse2();
#else
  return scan<csvClassifyPortable, prefixXor>();
#endif
}

// The scan is compiled once per instruction set, the classifier inlined into each.
#if defined(PELMORA_CSV_X86)
__attribute__((target("avx2,pclmul"), flatten)) const std::vector<std::string_view>*
CsvViewParser::scanAvx2() {
  return scan<csvClassifyAvx2, prefixXorClmul>();
}

__attribute__((target("sse2"), flatten)) const std::vector<std::string_view>* CsvViewParser::scanSse2() {
  return scan<csvClassifySse2, prefixXor>();
}
#endif

// One record from the block scan. Each separator outside quotes ends a field: its view is
// written with no branch on what the field holds, and a field whose value is not its bytes as
// they stand (see `emit`) is noted and decoded when the record is complete. The scan state lives
// in locals while the record is read, so that it stays in registers.
template <CsvViewParser::Classifier Classify, CsvViewParser::PrefixXor Inside>
const std::vector<std::string_view>* CsvViewParser::scan() {
  const char* const data = content_.data();
  const std::size_t size = content_.size();
  const char d = static_cast<char>(delimiter_), q = static_cast<char>(qualifier_);
  std::size_t base = blockBase_, len = blockLen_, start = fieldStart_;
  std::uint64_t separators = separators_, lfs = lfs_, quotes = quotes_, previousQuotes = previousQuotes_;
  bool inQuotes = inQuotes_, fieldStarts = fieldStarts_;
  if (fields_.empty()) growFields();
  std::string_view* fields = fields_.data();
  std::size_t* pending = pending_.data();
  std::size_t capacity = fields_.size(), count = 0, pendingCount = 0;
  recordStart_ = start;

  const auto save = [&] {
    blockBase_ = base;
    blockLen_ = len;
    separators_ = separators;
    lfs_ = lfs;
    quotes_ = quotes;
    previousQuotes_ = previousQuotes;
    inQuotes_ = inQuotes;
    fieldStarts_ = fieldStarts;
    fieldStart_ = start;
  };
  // The field of the bytes [b, e): most values are those bytes; one whose only qualifiers are its
  // first and last byte is a quoted value with nothing to decode, found from the bits of this
  // block and the one before. Any other is noted in `pending`.
  const auto emit = [&](std::size_t b, std::size_t e) __attribute__((always_inline)) {
    if (count == capacity) [[unlikely]] {
      growFields();
      fields = fields_.data();
      pending = pending_.data();
      capacity = fields_.size();
    }
    const std::size_t n = e - b;
    const bool plain = n == 0 || plain_[static_cast<unsigned char>(data[b])];
    // The field's bits from `rel` on in the 128 of the two blocks (it ends in the second).
    const bool seen = b + 64 >= base && n >= 2 && n <= 64;
    const unsigned rel = seen ? unsigned(b + 64 - base) : 64;
    const unsigned span = seen ? unsigned(n) : 2;
    const std::uint64_t window =
        rel >= 64 ? quotes >> (rel - 64) : (previousQuotes >> rel) | ((quotes << 1) << (63 - rel));
    const bool simple =
        seen & ((window & (~std::uint64_t(0) >> (64 - span))) == (1 | (std::uint64_t(1) << (span - 1))));
    fields[count] = std::string_view(data + b + simple, n - 2 * std::size_t(simple));
    pending[pendingCount] = count;
    pendingCount += !(plain | simple);
    ++count;
  };
  // True when the record is a real one (not a single empty value: a blank line).
  const auto complete = [&] {
    if (pendingCount != 0) {
      // A decoded value is never longer than its bytes, so the record's bytes are room enough.
      if (values_.size() < start - recordStart_) values_.resize(2 * (start - recordStart_));
      char* out = values_.data();
      for (std::size_t i = 0; i < pendingCount; ++i)
        fields[pending[i]] = decodeField(fields[pending[i]], out);
      pendingCount = 0;
    }
    if (count == 1 && fields[0].empty()) {
      count = 0;
      decodedUsed_ = 0;
      recordStart_ = start;
      return false;
    }
    record_.assign(fields, fields + count);
    return true;
  };

  for (;;) {
    while (separators == 0) {
      base += len;
      if (base >= size) [[unlikely]] {
        done_ = true;
        save();
        if (count == 0 && start >= size) return nullptr;
        base = size + 64;  // no block bits for the last field: its bytes decide
        emit(start, size);
        start = size;
        return complete() ? &record_ : nullptr;
      }
      CsvBlockMasks m;
      if (size - base >= 64) [[likely]] {
        len = 64;
        m = Classify(data + base, d, q);
      } else {
        len = size - base;
        char tail[64];
        char filler = 'a';
        while (filler == d || filler == q) ++filler;
        std::memset(tail, filler, sizeof tail);
        std::memcpy(tail, data + base, len);
        m = Classify(tail, d, q);
      }
      const std::uint64_t acting = m.delimiter | m.lf;
      lfs = m.lf;
      previousQuotes = quotes;
      quotes = m.qualifier;
      if ((m.qualifier == 0) & !inQuotes) [[likely]] {
        separators = acting;
        fieldStarts = (acting >> 63) != 0;
        continue;
      }
      const std::uint64_t inside = Inside(m.qualifier) ^ (inQuotes ? ~std::uint64_t(0) : 0);
      const std::uint64_t opening = m.qualifier & inside;
      const std::uint64_t closing = m.qualifier & ~inside;
      // Quotes decide alone which bytes lie inside while every opening one starts a field: a
      // separator or a closing quote (then it is a doubled one) comes right before it. Where one
      // does not, the rules are followed byte by byte.
      const std::uint64_t allowed = (acting << 1) | (m.qualifier << 1) | std::uint64_t(fieldStarts);
      if ((opening & ~allowed) != 0) [[unlikely]] {
        save();
        return readByTokenizer(recordStart_);
      }
      separators = acting & ~inside;
      inQuotes = (inside >> 63) != 0;
      fieldStarts = ((separators | closing) >> 63) != 0;
    }
    const unsigned bit = unsigned(__builtin_ctzll(separators));
    separators &= separators - 1;
    const std::size_t at = base + bit;
    if (((lfs >> bit) & 1) == 0) [[likely]] {
      emit(start, at);
      start = at + 1;
      continue;
    }
    // A line end; the CR of a CRLF is no part of the field.
    const std::size_t end = at > start && data[at - 1] == '\r' ? at - 1 : at;
    if (count == 0 && end == start) {  // an empty line
      start = at + 1;
      recordStart_ = start;
      continue;
    }
    emit(start, end);
    start = at + 1;
    if (complete()) {
      save();
      return &record_;
    }
  }
}

// One record by the tokenizer, from a record start; the block scan starts afresh after it.
__attribute__((noinline)) const std::vector<std::string_view>* CsvViewParser::readByTokenizer(
    std::size_t from) {
  record_.clear();
  decodedUsed_ = 0;
  ValueSink sink{*this, record_};
  CsvTokenizer tokenizer(delimiter_, qualifier_);
  const std::size_t n = tokenizer.run(content_.data() + from, content_.data() + content_.size(), true, sink);
  if (!sink.ended) {
    tokenizer.finish(sink);
    done_ = true;
    if (!sink.ended) return nullptr;
  }
  recordLine_ = linesBefore(from) + sink.line;
  blockBase_ = fieldStart_ = recordStart_ = from + n;
  blockLen_ = 0;
  separators_ = 0;
  quotes_ = previousQuotes_ = 0;
  inQuotes_ = false;
  fieldStarts_ = true;
  return &record_;
}

}  // namespace Table

}  // namespace pelmora
