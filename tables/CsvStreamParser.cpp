// CsvTokenizer fed chunk by chunk, its findings handed on to a Sink in bounded pieces.
#include "tables/CsvStreamParser.h"

#include <algorithm>
#include <utility>

#include "engine/base/Errors.h"

namespace pelmora {

namespace Table {

namespace {

bool isLineEnd(char32_t c) { return c == U'\n' || c == U'\r'; }

// What a chunk may need of the next before its last bytes mean anything: a character of up to 4
// bytes and the one after it.
constexpr std::size_t kLookahead = 8;

}  // namespace

// Field text is held back by one piece, so that a field that comes in one piece (most do) is
// handed on with its end in one call. What is held points into the bytes being read, so it is
// handed on before a run returns.
struct CsvStreamParser::Forward {
  CsvStreamParser& parser;

  void beginRecord(std::int64_t line) { parser.sink_.beginRecord(line); }
  void text(const char* bytes, std::size_t length) {
    while (length > 0) {
      handOnHeld();
      const std::size_t take = std::min(length, kMaxPiece);
      parser.held_ = std::string_view(bytes, take);
      bytes += take;
      length -= take;
    }
  }
  void endField(const char*) { parser.sink_.endField(std::exchange(parser.held_, {})); }
  bool endRecord(const char*) {
    parser.sink_.endRecord();
    return false;
  }
  void handOnHeld() {
    if (parser.held_.empty()) return;
    parser.sink_.fieldText(parser.held_);
    parser.held_ = {};
  }
};

CsvStreamParser::CsvStreamParser(Sink& sink, char32_t delimiter, char32_t qualifier)
    : sink_(sink), tokenizer_(delimiter, qualifier) {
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
    // The kept bytes mean something once kLookahead more are there.
    std::string joined = carry_;
    const std::size_t k = std::min(kLookahead, text.size());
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
  if (last) {
    finished_ = true;
    Forward forward{*this};
    tokenizer_.finish(forward);
  }
}

std::size_t CsvStreamParser::run(const char* begin, const char* end, bool last) {
  Forward forward{*this};
  const std::size_t n = tokenizer_.run(begin, end, last, forward);
  forward.handOnHeld();  // it points into [begin, end)
  return n;
}

}  // namespace Table

}  // namespace pelmora
