// CSV tokenizer over text held in memory: the rules are CsvTokenizer's; with ASCII separators
// the records are found by CsvViewParser's block scan (which falls back on the tokenizer) and
// copied out of its views. This file keeps the fields of one record in reused strings.
#include "tables/CsvParser.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace pelmora {

namespace {

constexpr std::size_t kMaxSpare = 4096;
// What any std::string holds without storage of its own.
const std::size_t kShortCapacity = std::string().capacity();

/// Appends the run [p, p + n) to `f`. Short runs, the usual case, are copied as a fixed 15 bytes
/// (two moves, no branches; 15 keeps a short string in place) and the excess is cut off again:
/// a memcpy call per field costs more, mostly in its mispredicted size dispatch.
__attribute__((always_inline)) inline void appendRun(std::string& f, const char* p, std::size_t n,
                                                     const char* end) {
  constexpr std::size_t kShort = 15;
  if (n <= kShort && std::size_t(end - p) >= kShort) [[likely]] {
    const std::size_t size = f.size();
    f.append(p, kShort);
    f.erase(size + n);
  } else {
    f.append(p, n);
  }
}

}  // namespace

/// Fills the parser's record, one string per field, and stops the tokenizer at its end.
struct CsvParser::RecordSink {
  CsvParser& parser;
  const char* end;       // of the content: text pieces all lie within it (the tokenizer runs with `last`)
  std::string* current;  // the string of field `fields`, cleared
  std::size_t fields = 0;
  bool ended = false;

  void beginRecord(std::int64_t line) {
    parser.recordLine_ = static_cast<int>(std::min<std::int64_t>(line, std::numeric_limits<int>::max()));
  }
  // Inlined into the tokenizer's loop: a call per run of text costs more than the run.
  __attribute__((always_inline)) void text(const char* bytes, std::size_t n) {
    appendRun(*current, bytes, n, end);
  }
  __attribute__((always_inline)) void endField(const char* at) {
    // The next field's string, unless the record ends here (an LF, or the end of the content).
    if (at != nullptr && *at != '\n') current = &parser.field(fields + 1);
    ++fields;
  }
  bool endRecord(const char*) {
    ended = true;
    return true;
  }
};

CsvParser::CsvParser(std::string content, char32_t delimiter, char32_t qualifier)
    : CsvParser(std::move(content), delimiter, qualifier, false) {}

CsvParser::CsvParser(std::string content, char32_t delimiter, char32_t qualifier, bool decodeAll)
    : content_(std::make_unique<std::string>(std::move(content))),
      tokenizer_(delimiter, qualifier, decodeAll) {
  if (!decodeAll && Table::CsvTokenizer::asciiSeparators(delimiter, qualifier)) {
    views_ = std::make_unique<Table::CsvViewParser>(*content_, delimiter, qualifier);
  } else if (content_->starts_with("\xEF\xBB\xBF")) {
    pos_ = 3;  // a byte-order mark is encoding metadata left by some editors, never table data
  }
}

CsvParser CsvParser::referenceParser(std::string content, char32_t delimiter, char32_t qualifier) {
  return CsvParser(std::move(content), delimiter, qualifier, true);
}

char32_t CsvParser::delimiter() const { return tokenizer_.delimiter(); }
char32_t CsvParser::qualifier() const { return tokenizer_.qualifier(); }

std::vector<std::string>* CsvParser::ParseLine() {
  if (disposed_ || finished_) return nullptr;
  if (views_) return copyViews();
  const char* const begin = content_->data() + pos_;
  const char* const end = content_->data() + content_->size();
  RecordSink sink{*this, end, &field(0)};
  pos_ += tokenizer_.run(begin, end, true, sink);
  if (!sink.ended) {
    tokenizer_.finish(sink);
    finished_ = true;
  }
  trimRecord(sink.ended ? sink.fields : 0);
  return sink.ended ? &record_ : nullptr;
}

std::vector<std::string>* CsvParser::copyViews() {
  const std::vector<std::string_view>* row = views_->ParseLine();
  if (row == nullptr) {
    finished_ = true;
    trimRecord(0);
    return nullptr;
  }
  const std::size_t n = row->size();
  const char* const begin = content_->data();
  const char* const end = begin + content_->size();
  while (record_.size() < n) growRecord();
  if (record_.size() > n) trimRecord(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view v = (*row)[i];
    std::string& f = record_[i];
    f.clear();
    // Most fields are views into the content, where the fixed-size copy may read past them.
    if (v.data() >= begin && v.data() <= end) {
      appendRun(f, v.data(), v.size(), end);
    } else {
      f.assign(v);
    }
  }
  return &record_;
}

int CsvParser::recordLine() { return views_ ? views_->recordLine() : recordLine_; }

void CsvParser::Dispose() {
  disposed_ = true;
  views_.reset();
  content_ = std::make_unique<std::string>();
  std::vector<std::string>().swap(record_);
  std::vector<std::string>().swap(spare_);
  pos_ = 0;
  recordLine_ = 0;
}

__attribute__((always_inline)) inline std::string& CsvParser::field(std::size_t index) {
  // Fields are reused from the previous record (and kept spares) so that steady reading does
  // not allocate: clearing a string keeps its storage.
  if (index >= record_.size()) [[unlikely]]
    growRecord();
  std::string& f = record_[index];
  f.clear();
  return f;
}

void CsvParser::trimRecord(std::size_t fields) {
  // Only strings with storage of their own are worth keeping. Moving a short one copies its
  // bytes by a memcpy of varying length, which costs more than making an empty string anew.
  while (record_.size() > fields) {
    std::string& f = record_.back();
    if (f.capacity() > kShortCapacity && spare_.size() < kMaxSpare) spare_.push_back(std::move(f));
    record_.pop_back();
  }
}

void CsvParser::growRecord() {
  if (!spare_.empty()) {
    record_.push_back(std::move(spare_.back()));
    spare_.pop_back();
  } else {
    record_.emplace_back();
  }
}

}  // namespace pelmora
