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

// A field's bytes run from its start to the byte that ends it (a CRLF's CR not among them). Most
// values are those bytes as they stand; the others are noted without a branch and decoded when
// the record is complete (decodeFields), so that the loop over the separators stays straight.
__attribute__((always_inline)) inline void CsvViewParser::addField(std::size_t begin, std::size_t end) {
  const std::size_t index = record_.size();
  std::size_t from = begin, size = end - begin;
  bool done = begin == end || plain_[static_cast<unsigned char>(content_[begin])];
  if (begin >= blockBase_ && size >= 2) {
    // Within the block, a field whose only qualifiers are its first and last byte is a quoted
    // value with nothing to decode: found from the block's bits, without a branch.
    const unsigned lo = unsigned(begin - blockBase_), hi = unsigned(end - blockBase_);
    const std::uint64_t span = (~std::uint64_t(0) >> (64 - (hi - lo))) << lo;
    const bool simple = (quotes_ & span) == ((std::uint64_t(1) << lo) | (std::uint64_t(1) << (hi - 1)));
    from += simple;
    size -= 2 * std::size_t(simple);
    done |= simple;
  }
  record_.emplace_back(content_.data() + from, size);
  if (pending_.size() <= index) [[unlikely]]
    pending_.resize(2 * index + 16);
  pending_[pendingCount_] = index;
  pendingCount_ += !done;
}

__attribute__((noinline)) void CsvViewParser::decodeFields() {
  for (std::size_t i = 0; i < pendingCount_; ++i) {
    std::string_view& v = record_[pending_[i]];
    v = decodeField(v);
  }
  pendingCount_ = 0;
}

// The value of a field's bytes that do not start with plain text; the bytes lie in the content.
__attribute__((noinline)) std::string_view CsvViewParser::decodeField(std::string_view bytes) {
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
    std::string* joined = nullptr;
    while (s + 1 < last - 1 && s[1] == q) {  // a doubled qualifier stands for one
      if (joined == nullptr) joined = &scratch();
      joined->append(p, std::size_t(s + 1 - p));
      p = s + 2;
      s = quote.find(p, last - 1);
      if (s == last - 1) return *joined += std::string_view(p, std::size_t(s - p));
    }
    if (joined != nullptr) --decodedUsed_;  // another shape: the tokenizer decodes it
  } else if (*first == ' ' || *first == '\t') {
    const char* p = first + 1;
    while (p != last && (*p == ' ' || *p == '\t') && *p != q) ++p;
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

// The next block's separators outside quotes; false when the quotes in it do not all open a
// field, so that the rules must be followed byte by byte.
template <CsvBlockMasks (*Classify)(const char*, char, char)>
bool CsvViewParser::classifyNext() {
  blockBase_ += blockLen_;
  const std::size_t left = content_.size() - blockBase_;
  CsvBlockMasks m;
  if (left >= 64) [[likely]] {
    blockLen_ = 64;
    m = Classify(content_.data() + blockBase_, static_cast<char>(delimiter_), static_cast<char>(qualifier_));
  } else {
    blockLen_ = left;
    char tail[64];
    char filler = 'a';
    while (filler == char(delimiter_) || filler == char(qualifier_)) ++filler;
    std::memset(tail, filler, sizeof tail);
    std::memcpy(tail, content_.data() + blockBase_, left);
    m = Classify(tail, static_cast<char>(delimiter_), static_cast<char>(qualifier_));
  }
  const std::uint64_t acting = m.delimiter | m.lf;
  if (m.qualifier == 0 && !inQuotes_) [[likely]] {
    separators_ = acting;
    lfs_ = m.lf;
    quotes_ = 0;
    fieldStarts_ = (acting >> 63) != 0;
    return true;
  }
  const std::uint64_t inside = prefixXor(m.qualifier) ^ (inQuotes_ ? ~std::uint64_t(0) : 0);
  const std::uint64_t opening = m.qualifier & inside;
  const std::uint64_t closing = m.qualifier & ~inside;
  // A quote opens a field when a separator or a closing quote (then it is a doubled one) comes
  // right before it.
  const std::uint64_t allowed = (acting << 1) | (m.qualifier << 1) | (fieldStarts_ ? 1 : 0);
  if ((opening & ~allowed) != 0) return false;
  separators_ = acting & ~inside;
  lfs_ = m.lf;
  quotes_ = m.qualifier;
  inQuotes_ = (inside >> 63) != 0;
  fieldStarts_ = ((separators_ | closing) >> 63) != 0;
  return true;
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
  return scan<csvClassifyPortable>();
#endif
}

// The scan is compiled once per instruction set, the classifier inlined into each.
#if defined(PELMORA_CSV_X86)
__attribute__((target("avx2"), flatten)) const std::vector<std::string_view>* CsvViewParser::scanAvx2() {
  return scan<csvClassifyAvx2>();
}

__attribute__((target("sse2"), flatten)) const std::vector<std::string_view>* CsvViewParser::scanSse2() {
  return scan<csvClassifySse2>();
}
#endif

template <CsvBlockMasks (*Classify)(const char*, char, char)>
const std::vector<std::string_view>* CsvViewParser::scan() {
  // The scan position in locals, so that they stay in registers while fields are added.
  std::uint64_t separators = separators_;
  std::size_t fieldStart = fieldStart_;
  for (;;) {
    while (separators == 0) {
      fieldStart_ = fieldStart;
      if (blockBase_ + blockLen_ >= content_.size()) return endOfContent();
      if (!classifyNext<Classify>()) {
        pendingCount_ = 0;
        return readByTokenizer(record_.empty() ? fieldStart_ : recordStart_);
      }
      separators = separators_;
    }
    const int bit = __builtin_ctzll(separators);
    separators &= separators - 1;
    const std::size_t at = blockBase_ + std::size_t(bit);
    if (((lfs_ >> bit) & 1) == 0) [[likely]] {
      if (record_.empty()) recordStart_ = fieldStart;
      addField(fieldStart, at);
      fieldStart = at + 1;
      continue;
    }
    const std::size_t end = at > fieldStart && content_[at - 1] == '\r' ? at - 1 : at;
    if (record_.empty()) {
      if (end == fieldStart) {  // an empty line
        fieldStart = at + 1;
        continue;
      }
      recordStart_ = fieldStart;
    }
    addField(fieldStart, end);
    fieldStart = at + 1;
    if (pendingCount_ != 0) decodeFields();
    if (record_.size() == 1 && record_[0].empty()) {  // a blank line
      record_.clear();
      decodedUsed_ = 0;
      continue;
    }
    separators_ = separators;
    fieldStart_ = fieldStart;
    return &record_;
  }
}

__attribute__((noinline)) const std::vector<std::string_view>* CsvViewParser::endOfContent() {
  done_ = true;
  if (record_.empty()) {
    if (fieldStart_ >= content_.size()) return nullptr;
    recordStart_ = fieldStart_;
  }
  addField(fieldStart_, content_.size());
  decodeFields();
  if (record_.size() == 1 && record_[0].empty()) return nullptr;
  return &record_;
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
  quotes_ = 0;
  inQuotes_ = false;
  fieldStarts_ = true;
  return &record_;
}

}  // namespace Table

}  // namespace pelmora
