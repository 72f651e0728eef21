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

CsvViewParser::CsvViewParser(std::string_view content, char32_t delimiter, char32_t qualifier)
    : content_(content),
      delimiter_(delimiter),
      qualifier_(qualifier),
      blocks_(CsvTokenizer::asciiSeparators(delimiter, qualifier)),
      isa_(csvHasAvx2() ? Isa::Avx2 : Isa::Sse2) {
  // A byte-order mark is encoding metadata left by some editors, never table data.
  restartAt(content_.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  if (blocks_) {
    index_.resize(64 * kBatchBlocks + 8);
    simpleBlocks_.resize(kBatchBlocks);
    pendingBlocks_.resize(kBatchBlocks);
  }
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

void CsvViewParser::restartAt(std::size_t at) {
  next_ = fieldStart_ = recordStart_ = at;
  batchBlocks_ = 0;
  indexAt_ = indexCount_ = 0;
  inQuotes_ = stopIndexed_ = endIndexed_ = false;
  fieldStarts_ = true;
  carries_ = Carries{};
}

__attribute__((noinline)) void CsvViewParser::growFields() {
  pending_.resize(2 * pending_.size() + 16);
}

// The value of a field's bytes that are not their value as they stand; the bytes lie in the
// content. A value pieced together is written at `out`, which has room for the bytes.
std::string_view CsvViewParser::decodeField(std::string_view bytes, char*& out) {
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

// Classifies the next batch of blocks and lists their separators outside quotes. Stops before a
// block whose quotes do not all open a field (those bytes must follow the rules one by one) and
// at the end of the content.
template <CsvViewParser::Classifier Classify, CsvViewParser::PrefixXor Inside>
void CsvViewParser::indexBatch() {
  const char* const data = content_.data();
  const std::size_t size = content_.size();
  const char d = static_cast<char>(delimiter_), q = static_cast<char>(qualifier_);
  std::uint64_t* const simple = simpleBlocks_.data();
  std::uint64_t* const pending = pendingBlocks_.data();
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
    std::uint64_t separators = acting, opening = 0, closing = 0;
    if ((m.qualifier != 0) | inQuotes) {
      const std::uint64_t inside = Inside(m.qualifier) ^ (inQuotes ? ~std::uint64_t(0) : 0);
      opening = m.qualifier & inside;
      closing = m.qualifier & ~inside;
      // Quotes decide alone which bytes lie inside while every opening one starts a field: a
      // separator or a closing quote (then it is a doubled one) comes right before it.
      const std::uint64_t allowed = (acting << 1) | (m.qualifier << 1) | std::uint64_t(fieldStarts);
      if ((opening & ~allowed) != 0) [[unlikely]] {
        stopIndexed_ = true;
        break;
      }
      separators = acting & ~inside;
      inQuotes = (inside >> 63) != 0;
      fieldStarts = ((separators | closing) >> 63) != 0;
    } else {
      fieldStarts = (acting >> 63) != 0;
    }
    // What each field needs, as bits at the separator that ends it. A field is a quoted value
    // with nothing to decode when a closing quote ends it and no quote in it is doubled; one is
    // noted for decoding when its first byte is no plain text and it is not such a value.
    const std::uint64_t starts = (separators << 1) | std::uint64_t(carry.fieldStart);
    const std::uint64_t doubled = opening & ((closing << 1) | std::uint64_t(carry.closing));
    const std::uint64_t quoteEnds = separators & ((m.qualifier << 1) | std::uint64_t(carry.quote));
    // A mark carried up to the next separator: adding it to the gaps between the separators
    // ripples through its gap into the separator's bit (and out of the block, to the next).
    const auto atSeparator = [separators](std::uint64_t marks, bool& pendingMark) {
      std::uint64_t sum;
      const bool over = __builtin_add_overflow(~separators, marks, &sum);
      pendingMark = __builtin_add_overflow(sum, std::uint64_t(pendingMark), &sum) | over;
      return separators & sum;
    };
    const std::uint64_t simpleEnds = quoteEnds & ~atSeparator(doubled, carry.doubled);
    pending[batchBlocks_] = atSeparator(m.special & starts & ~separators, carry.special) & ~simpleEnds;
    simple[batchBlocks_] = simpleEnds;
    carry.fieldStart = (separators >> 63) != 0;
    carry.closing = (closing >> 63) != 0;
    carry.quote = (m.qualifier >> 63) != 0;
    ++batchBlocks_;
    // The separators' offsets, eight at a time whatever their number: the loop then almost
    // always runs once, and the slots written past the count are overwritten or never read.
    const auto offset = std::uint32_t(at - batchBase_);
    const auto n = std::uint32_t(std::popcount(separators));
    std::uint32_t* o = out + count;
    for (std::uint32_t i = 0; i < n; i += 8) {
      for (int k = 0; k < 8; ++k) {
        o[k] = offset + std::uint32_t(std::countr_zero(separators));
        separators &= separators - 1;
      }
      o += 8;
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

// One record from the index. Each separator outside quotes ends a field: its view is written
// with no branch on what the field holds, and a field whose value is not its bytes as they
// stand (see `emit`) is noted and decoded when the record is complete. The position lives in
// locals while the record is read, so that it stays in registers.
template <CsvViewParser::Classifier Classify, CsvViewParser::PrefixXor Inside>
const std::vector<std::string_view>* CsvViewParser::scan() {
  const char* const data = content_.data();
  const std::size_t size = content_.size();
  std::size_t start = fieldStart_, batchBase = batchBase_;
  std::uint32_t cur = indexAt_, count32 = indexCount_;
  const std::uint32_t* index = index_.data();
  const std::uint64_t* simpleBlocks = simpleBlocks_.data();
  const std::uint64_t* pendingBlocks = pendingBlocks_.data();
  if (pending_.empty()) growFields();
  std::size_t* pending = pending_.data();
  std::size_t capacity = pending_.size(), count = 0, pendingCount = 0;
  recordStart_ = start;

  // The field of the bytes [b, e) that the separator at offset `off` of the batch ends; the
  // indexer found whether its value is those bytes, the bytes within its quotes, or neither
  // (then it is noted in `pending`).
  const auto emit = [&](std::size_t b, std::size_t e, std::uint32_t off) __attribute__((always_inline)) {
    if (count == capacity) [[unlikely]] {
      growFields();
      pending = pending_.data();
      capacity = pending_.size();
    }
    const unsigned bit = off & 63;
    const std::size_t simple = (simpleBlocks[off >> 6] >> bit) & 1;
    record_.emplace_back(data + b + simple, e - b - 2 * simple);
    pending[pendingCount] = count;
    pendingCount += (pendingBlocks[off >> 6] >> bit) & 1;
    ++count;
  };
  // True when the record is a real one (not a single empty value: a blank line).
  const auto complete = [&] {
    if (pendingCount != 0) {
      // A decoded value is never longer than its bytes, so the record's bytes are room enough.
      if (values_.size() < start - recordStart_) values_.resize(2 * (start - recordStart_));
      char* out = values_.data();
      for (std::size_t i = 0; i < pendingCount; ++i) record_[pending[i]] = decodeField(record_[pending[i]], out);
      pendingCount = 0;
    }
    if (count == 1 && record_[0].empty()) {
      count = 0;
      record_.clear();
      decodedUsed_ = 0;
      recordStart_ = start;
      return false;
    }
    return true;
  };

  for (;;) {
    if (cur == count32) [[unlikely]] {
      if (stopIndexed_) {
        fieldStart_ = start;
        return readByTokenizer(recordStart_);
      }
      if (endIndexed_) {
        done_ = true;
        const bool plain = start == size || plain_[static_cast<unsigned char>(data[start])];
        record_.emplace_back(data + start, size - start);
        if (!plain) pending[pendingCount++] = count;
        ++count;
        start = size;
        return complete() ? &record_ : nullptr;
      }
      indexBatch<Classify, Inside>();
      cur = 0;
      count32 = indexCount_;
      batchBase = batchBase_;
      continue;
    }
    const std::uint32_t off = index[cur++];
    const std::size_t at = batchBase + off;
    if (data[at] != '\n') [[likely]] {
      emit(start, at, off);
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
    emit(start, end, off);
    start = at + 1;
    if (complete()) {
      fieldStart_ = start;
      indexAt_ = cur;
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
  restartAt(from + n);
  return &record_;
}

}  // namespace Table

}  // namespace pelmora
