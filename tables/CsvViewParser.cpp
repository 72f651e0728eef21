#include "tables/CsvViewParser.h"

#include <algorithm>
#include <bit>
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

CsvViewParser::CsvViewParser(std::string_view content, char32_t delimiter, char32_t qualifier, Unit unit)
    : content_(content),
      delimiter_(delimiter),
      qualifier_(qualifier),
      blocks_(CsvTokenizer::asciiSeparators(delimiter, qualifier)),
      isa_(Isa::Portable) {
#if defined(PELMORA_CSV_X86)
  if (unit != Unit::Portable) isa_ = unit == Unit::Fastest && csvHasAvx2() ? Isa::Avx2 : Isa::Sse2;
#else
  (void)unit;
#endif
  // A byte-order mark is encoding metadata left by some editors, never table data.
  restartAt(content_.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  slowAt_ = next_;
  bySlow_ = !blocks_;  // then the tokenizer reads all
  if (blocks_) {
    index_.resize(64 * kBatchBlocks + 8);
    flagBlocks_.resize(kBatchBlocks);
    values_.resize(16 * 1024 + kValuesSpare);
  }
  for (unsigned b = 0; b < 256; ++b) {
    // Not the qualifier, no white space skipped at a field start, no lead byte of non-ASCII
    // white space (the delimiter and LF never start a value: they end it).
    plain_[b] = b != qualifier && !csv_detail::isStartSpace(static_cast<unsigned char>(b)) && b != 0xC2 &&
                b != 0xE1 && b != 0xE2 && b != 0xE3;
  }
  // The delimiter at a field's start ends an empty field.
  if (delimiter < 0x80) plain_[delimiter] = true;
}

CsvViewParser::~CsvViewParser() = default;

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

void CsvViewParser::restartAt(std::size_t at) {
  next_ = fieldStart_ = recordStart_ = at;
  batchBlocks_ = 0;
  indexAt_ = indexCount_ = 0;
  inQuotes_ = stopIndexed_ = endIndexed_ = false;
  fieldStarts_ = true;
  carries_ = Carries{};
}

// The value of a field's bytes that are not their value as they stand; the bytes lie in the
// content. A value pieced together goes after the record's others in values_ (or, when that is
// full, into a string of its own), so that every view given out stays put.
__attribute__((noinline)) std::string_view CsvViewParser::decodeField(std::string_view bytes) {
  // Common shapes need no tokenizer: a quoted value that ends with the field, whose qualifiers
  // inside are all doubled, and a plain value after spaces.
  if (bytes.empty()) return bytes;  // a CRLF's CR after a delimiter
  const char* const first = bytes.data();
  const char* const last = first + bytes.size();
  const char q = static_cast<char>(qualifier_);
  if (*first == q) {
    if (bytes.size() < 2 || last[-1] != q) return decodeByTokenizer(bytes);
    const csv_detail::ByteFinder quote(q, q);
    const char* p = first + 1;
    const char* s = quote.find(p, last - 1);
    if (s == last - 1) return std::string_view(p, std::size_t(s - p));
    if (std::size_t(valuesEnd_ - valuesAt_) < bytes.size()) {
      std::string& own = scratch();
      own.resize(bytes.size() + kValuesSpare);
      valuesAt_ = own.data();  // values_ is taken up again at the next record
      valuesEnd_ = own.data() + bytes.size();
    }
    char* const value = valuesAt_;
    char* w = value;
    const char* const contentEnd = content_.data() + content_.size();
    // Pieces are short: one 16-byte copy each where it cannot read past the content (the
    // buffer has 16 bytes to spare), a call to memcpy only for the others.
    const auto copy = [&](const char* from, std::size_t n) {
      if (n <= kValuesSpare && contentEnd - from >= 16) {
        std::memcpy(w, from, 16);
      } else {
        std::memcpy(w, from, n);
      }
      w += n;
    };
    while (s + 1 < last - 1 && s[1] == q) {  // a doubled qualifier stands for one
      copy(p, std::size_t(s + 1 - p));
      p = s + 2;
      s = quote.find(p, last - 1);
      if (s == last - 1) {
        copy(p, std::size_t(s - p));
        valuesAt_ = w;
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
  // At the end, recordLine still names the record last returned.
  const std::size_t lastStart = recordStart_;
  const std::int64_t lastLine = recordLine_;
  const std::vector<std::string_view>* record = next();
  if (record == nullptr) {
    recordStart_ = lastStart;
    recordLine_ = lastLine;
  }
  return record;
}

inline const std::vector<std::string_view>* CsvViewParser::next() {
  record_.clear();
  decodedUsed_ = 0;
  if (bySlow_) return readByTokenizer(slowAt_);
  recordLine_ = -1;
#if defined(PELMORA_CSV_X86)
  if (isa_ == Isa::Avx2) return scanBmi();
#endif
  return scan();
}

#if defined(PELMORA_CSV_X86)
// The record loop with BMI2's shifts (no shift count in CL), where the processor has them.
__attribute__((target("bmi,bmi2"), flatten)) const std::vector<std::string_view>* CsvViewParser::scanBmi() {
  return scan();
}
#endif

// The indexer is compiled once per instruction set, the classifier inlined into each; it runs
// once per batch, so the choice costs nothing per field.
void CsvViewParser::indexNext() {
  switch (isa_) {
#if defined(PELMORA_CSV_X86)
    case Isa::Avx2:
      return indexAvx2();
    case Isa::Sse2:
      return indexSse2();
#endif
    default:
      return indexPortable();
  }
}

__attribute__((flatten, noinline)) void CsvViewParser::indexPortable() {
  indexBatch<csvClassifyPortable, prefixXor>();
}

#if defined(PELMORA_CSV_X86)
__attribute__((target("avx2,pclmul,bmi,bmi2"), flatten, noinline)) void CsvViewParser::indexAvx2() {
  indexBatch<csvClassifyAvx2, prefixXorClmul>();
}

__attribute__((target("sse2"), flatten, noinline)) void CsvViewParser::indexSse2() {
  indexBatch<csvClassifySse2, prefixXor>();
}
#endif

// Classifies the next batch of blocks and lists their separators outside quotes. Stops before a
// block whose quotes do not all open a field (those bytes must follow the rules one by one) and
// at the end of the content.
template <CsvViewParser::Classifier Classify, CsvViewParser::PrefixXor Inside>
void CsvViewParser::indexBatch() {
  const char* const data = content_.data();
  const std::size_t size = content_.size();
  const char d = static_cast<char>(delimiter_), q = static_cast<char>(qualifier_);
  std::uint64_t* const flags = flagBlocks_.data();
  std::uint32_t* const out = index_.data();
  batchBase_ = next_;
  batchBlocks_ = 0;
  indexAt_ = indexCount_ = 0;
  bool inQuotes = inQuotes_, fieldStarts = fieldStarts_;
  Carries carry = carries_;
  std::uint32_t count = 0;
  std::size_t at = next_;
  while (batchBlocks_ < kBatchBlocks) {
    if (at >= size) {
      endIndexed_ = true;
      break;
    }
    CsvBlockMasks m;
    std::size_t len = 64;
    if (size - at >= 64) [[likely]] {
      m = Classify(data + at, d, q);
    } else {
      len = size - at;
      char tail[64];
      char filler = 'a';
      while (filler == d || filler == q) ++filler;
      std::memset(tail, filler, sizeof tail);
      std::memcpy(tail, data + at, len);
      m = Classify(tail, d, q);
    }
    const std::uint64_t acting = m.delimiter | m.lf;
    // Worked out whether the block has quotes or not: a branch here would be a coin toss.
    const std::uint64_t inside = Inside(m.qualifier) ^ (inQuotes ? ~std::uint64_t(0) : 0);
    const std::uint64_t opening = m.qualifier & inside;
    const std::uint64_t closing = m.qualifier & ~inside;
    // Quotes decide alone which bytes lie inside while every opening one starts a field: a
    // separator or a closing quote (then it is a doubled one) comes right before it.
    const std::uint64_t allowed = (acting << 1) | (m.qualifier << 1) | std::uint64_t(fieldStarts);
    if ((opening & ~allowed) != 0) [[unlikely]] {
      stopIndexed_ = true;
      break;
    }
    const std::uint64_t separators = acting & ~inside;
    inQuotes = (inside >> 63) != 0;
    fieldStarts = ((separators | closing) >> 63) != 0;
    // The fields that are quoted values as they stand, as bits at the separators that end them:
    // a closing quote ends the field and no quote in it is doubled.
    const std::uint64_t doubled = opening & ((closing << 1) | carry.closing);
    const std::uint64_t quoteEnds = separators & ((m.qualifier << 1) | carry.quote);
    // A mark carried up to the next separator: adding it to the gaps between the separators
    // ripples through its gap into the separator's bit (and out of the block, to the next).
    const auto atSeparator = [separators](std::uint64_t marks, std::uint64_t& pendingMark) {
      std::uint64_t sum;
      const bool over = __builtin_add_overflow(~separators, marks, &sum);
      pendingMark = std::uint64_t(__builtin_add_overflow(sum, pendingMark, &sum) | over);
      return separators & sum;
    };
    const std::uint64_t simpleEnds = quoteEnds & ~atSeparator(doubled, carry.doubled);
    flags[batchBlocks_] = simpleEnds;
    carry.closing = closing >> 63;
    carry.quote = m.qualifier >> 63;
    ++batchBlocks_;
    // The separators' offsets, eight at a time whatever their number: the loop then almost
    // always runs once, and the slots written past the count are overwritten or never read.
    const auto offset = std::uint32_t(at - batchBase_);
    const auto n = std::uint32_t(std::popcount(separators));
    std::uint32_t* o = out + count;
    for (std::uint64_t left = separators; left != 0; o += 8) {
      for (int k = 0; k < 8; ++k) {
        // Hidden from the optimiser, which would otherwise branch out as soon as it runs dry.
        __asm__("" : "+r"(left));
        o[k] = offset + std::uint32_t(std::countr_zero(left));
        left &= left - 1;
      }
    }
    count += n;
    at += len;
  }
  indexCount_ = count;
  next_ = at;
  inQuotes_ = inQuotes;
  fieldStarts_ = fieldStarts;
  carries_ = carry;
}

// One record from the index. Each separator outside quotes ends a field: its view is the
// field's bytes (within the quotes for a quoted value as it stands), with no branch on what the
// field holds; only a field that starts with no plain text and is no such value goes to
// decodeField. The loop keeps only pointers, so that they all stay in registers.
inline const std::vector<std::string_view>* CsvViewParser::scan() {
  const char* const data = content_.data();
  const std::size_t size = content_.size();
  const char* start = data + fieldStart_;
  const char* batch = data + batchBase_;
  const std::uint32_t* at = index_.data() + indexAt_;
  const std::uint32_t* atEnd = index_.data() + indexCount_;
  const std::uint64_t* const flags = flagBlocks_.data();
  recordStart_ = fieldStart_;
  valuesAt_ = values_.data();
  valuesEnd_ = values_.data() + values_.size() - kValuesSpare;

  // True when the record is a real one (not a single empty value: a blank line).
  const auto complete = [&] {
    if (record_.size() == 1 && record_[0].empty()) {
      record_.clear();
      decodedUsed_ = 0;
      valuesAt_ = values_.data();
      valuesEnd_ = values_.data() + values_.size() - kValuesSpare;
      recordStart_ = std::size_t(start - data);
      return false;
    }
    return true;
  };

  for (;;) {
    if (at == atEnd) [[unlikely]] {
      if (stopIndexed_) {  // the tokenizer reads on to the end of the block that stopped the index
        bySlow_ = true;
        slowUntil_ = next_ + 64;
        return readByTokenizer(recordStart_);
      }
      if (endIndexed_) {
        done_ = true;
        const std::string_view last(start, std::size_t(data + size - start));
        const bool plain = last.empty() || plain_[static_cast<unsigned char>(last[0])];
        record_.push_back(plain ? last : decodeField(last));
        start = data + size;
        return complete() ? &record_ : nullptr;
      }
      indexNext();
      batch = data + batchBase_;
      at = index_.data();
      atEnd = at + indexCount_;
      continue;
    }
    const std::uint32_t off = *at++;
    const char* const sep = batch + off;
    // The field is a quoted value as it stands, or it needs decoding when its first byte is no
    // plain text (rare: a doubled quote, white space before the value).
    const std::size_t simple = (flags[off >> 6] >> (off & 63)) & 1;
    const bool decode = !plain_[static_cast<unsigned char>(*start)] & !simple;
    if (*sep != '\n') [[likely]] {
      const std::string_view value(start + simple, std::size_t(sep - start) - 2 * simple);
      record_.push_back(decode ? decodeField(value) : value);
      start = sep + 1;
      continue;
    }
    // A line end; the CR of a CRLF is no part of the field. (Read with no branch: when the field
    // is empty the byte read is the LF itself.)
    const char* const end = sep - (sep[-std::ptrdiff_t(sep > start)] == '\r');
    if (record_.empty() && end == start) {  // an empty line
      start = sep + 1;
      recordStart_ = std::size_t(start - data);
      continue;
    }
    const std::string_view value(start + simple, std::size_t(end - start) - 2 * simple);
    record_.push_back(decode ? decodeField(value) : value);
    start = sep + 1;
    if (complete()) {
      fieldStart_ = std::size_t(start - data);
      indexAt_ = std::uint32_t(at - index_.data());
      return &record_;
    }
  }
}

// One record by the tokenizer, from a record start. The same tokenizer goes on with the records
// after it until it has read past `slowUntil_`; then the block scan starts afresh.
__attribute__((noinline)) const std::vector<std::string_view>* CsvViewParser::readByTokenizer(
    std::size_t from) {
  record_.clear();
  decodedUsed_ = 0;
  if (!slow_ || slowAt_ != from) {
    if (slow_) {
      *slow_ = CsvTokenizer(delimiter_, qualifier_);
    } else {
      slow_ = std::make_unique<CsvTokenizer>(delimiter_, qualifier_);
    }
    slowAt_ = from;
    slowLines_ = linesBefore(from);
  }
  ValueSink sink{*this, record_};
  const char* const data = content_.data();
  slowAt_ += slow_->run(data + slowAt_, data + content_.size(), true, sink);
  if (!sink.ended) {
    slow_->finish(sink);
    done_ = true;
    if (!sink.ended) return nullptr;
  }
  recordLine_ = slowLines_ + sink.line;
  if (slowAt_ >= slowUntil_) {
    bySlow_ = false;
    restartAt(slowAt_);
  }
  return &record_;
}

}  // namespace Table

}  // namespace pelmora
