#include "tables/CsvViewParser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tables/CsvTokenizer.h"

namespace Table {

/// Collects what CsvTokenizer finds as views: a value that comes in one piece (or in pieces side
/// by side) stays a view into the content; only one that is pieced together is copied.
struct CsvViewParser::ValueSink {
  CsvViewParser& parser;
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
    parser.record_.push_back(joined != nullptr ? std::string_view(*joined) : std::string_view(first, size));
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
      classify_(csvBlockClassifier()) {
  // A byte-order mark is encoding metadata left by some editors, never table data.
  if (content_.starts_with("\xEF\xBB\xBF")) blockBase_ = fieldStart_ = recordStart_ = 3;
  for (unsigned b = 0; b < 256; ++b) {
    // Not the qualifier, no white space skipped at a field start, no lead byte of non-ASCII
    // white space (the delimiter and LF never start a value: they end it).
    plain_[b] = b != qualifier && !csv_detail::isStartSpace(static_cast<unsigned char>(b)) && b != 0xC2 &&
                b != 0xE1 && b != 0xE2 && b != 0xE3;
  }
}

std::string& CsvViewParser::scratch() {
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
// values are those bytes as they stand; the rest are decoded by the tokenizer, which reads the
// bytes as a content of one field.
inline void CsvViewParser::addField(std::size_t begin, std::size_t end) {
  if (begin == end || plain_[static_cast<unsigned char>(content_[begin])]) [[likely]] {
    record_.push_back(content_.substr(begin, end - begin));
    return;
  }
  const std::size_t before = record_.size();
  ValueSink sink{*this};
  CsvTokenizer tokenizer(delimiter_, qualifier_);
  tokenizer.run(content_.data() + begin, content_.data() + end, true, sink);
  tokenizer.finish(sink);
  if (record_.size() == before) record_.emplace_back();  // only white space: an empty value
}

// The next block's separators outside quotes; false when the quotes in it do not all open a
// field, so that the rules must be followed byte by byte.
bool CsvViewParser::classifyNext() {
  blockBase_ += blockLen_;
  const std::size_t left = content_.size() - blockBase_;
  CsvBlockMasks m;
  if (left >= 64) [[likely]] {
    blockLen_ = 64;
    m = classify_(content_.data() + blockBase_, static_cast<char>(delimiter_), static_cast<char>(qualifier_));
  } else {
    blockLen_ = left;
    char tail[64];
    char filler = 'a';
    while (filler == char(delimiter_) || filler == char(qualifier_)) ++filler;
    std::memset(tail, filler, sizeof tail);
    std::memcpy(tail, content_.data() + blockBase_, left);
    m = classify_(tail, static_cast<char>(delimiter_), static_cast<char>(qualifier_));
  }
  const std::uint64_t acting = m.delimiter | m.lf;
  if (m.qualifier == 0 && !inQuotes_) [[likely]] {
    separators_ = acting;
    lfs_ = m.lf;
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
  for (;;) {
    while (separators_ == 0) {
      if (blockBase_ + blockLen_ >= content_.size()) return endOfContent();
      if (!classifyNext()) return readByTokenizer(record_.empty() ? fieldStart_ : recordStart_);
    }
    const int bit = __builtin_ctzll(separators_);
    separators_ &= separators_ - 1;
    const std::size_t at = blockBase_ + std::size_t(bit);
    if (((lfs_ >> bit) & 1) == 0) [[likely]] {
      if (record_.empty()) recordStart_ = fieldStart_;
      addField(fieldStart_, at);
      fieldStart_ = at + 1;
      continue;
    }
    const std::size_t end = at > fieldStart_ && content_[at - 1] == '\r' ? at - 1 : at;
    if (record_.empty()) {
      if (end == fieldStart_) {  // an empty line
        fieldStart_ = at + 1;
        continue;
      }
      recordStart_ = fieldStart_;
    }
    addField(fieldStart_, end);
    fieldStart_ = at + 1;
    if (record_.size() == 1 && record_[0].empty()) {  // a blank line
      record_.clear();
      decodedUsed_ = 0;
      continue;
    }
    return &record_;
  }
}

const std::vector<std::string_view>* CsvViewParser::endOfContent() {
  done_ = true;
  if (record_.empty()) {
    if (fieldStart_ >= content_.size()) return nullptr;
    recordStart_ = fieldStart_;
  }
  addField(fieldStart_, content_.size());
  if (record_.size() == 1 && record_[0].empty()) return nullptr;
  return &record_;
}

// One record by the tokenizer, from a record start; the block scan starts afresh after it.
const std::vector<std::string_view>* CsvViewParser::readByTokenizer(std::size_t from) {
  record_.clear();
  decodedUsed_ = 0;
  ValueSink sink{*this};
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
  inQuotes_ = false;
  fieldStarts_ = true;
  return &record_;
}

}  // namespace Table
