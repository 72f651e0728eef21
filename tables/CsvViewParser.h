// CSV records as views into text the caller keeps: no copies of fields, and a field decoded only
// when it is quoted (or starts with white space). The same records as CsvParser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/CsvBlockClassify.h"

namespace pelmora {

namespace Table {

class CsvTokenizer;

/// Reads `content` (which must outlive the parser) a record at a time:
///
///   CsvViewParser parser(text);
///   while (const std::vector<std::string_view>* row = parser.ParseLine()) use(*row);
///
/// With ASCII separators the text is classified 64 bytes at a time (qualifiers, delimiters,
/// LFs), a batch of blocks ahead, into a list of the separators outside quotes; which bytes lie
/// inside quotes follows from the qualifiers alone while every quote opens a field (or doubles
/// one). A record that meets a block where one does not is read by CsvTokenizer, and so is all
/// the text with any other separators. Nothing is allocated per record once the parser has seen
/// its largest one.
class CsvViewParser {
 public:
  /// What classifies the blocks: the widest vector unit this processor has, or (to check the
  /// others against) SSE2 or plain C++. Where SSE2 is missing, plain C++ stands in for it.
  enum class Unit : std::uint8_t { Fastest, Sse2, Portable };

  /// A reader of `content`, which must outlive it and stay unchanged while records are read:
  /// the fields are views into it. The separators are single code points, as for CsvParser.
  explicit CsvViewParser(std::string_view content, char32_t delimiter = U',', char32_t qualifier = U'"',
                         Unit unit = Unit::Fastest);

  ~CsvViewParser();
  CsvViewParser(const CsvViewParser&) = delete;
  CsvViewParser& operator=(const CsvViewParser&) = delete;

  /// The fields of the next record, or nullptr at the end. The views point into the content, or
  /// into the parser for a field that had to be decoded; all stay valid until the next call.
  const std::vector<std::string_view>* ParseLine();

  /// Line (counted from 0) on which the record last returned begins, as CsvParser::recordLine.
  int recordLine();

 private:
  struct ValueSink;
  using Classifier = CsvBlockMasks (*)(const char*, char, char);
  using PrefixXor = std::uint64_t (*)(std::uint64_t);

  const std::vector<std::string_view>* next();
  const std::vector<std::string_view>* readByTokenizer(std::size_t from);
  std::string_view decodeField(std::string_view bytes);
  std::string_view decodeByTokenizer(std::string_view bytes);
  const std::vector<std::string_view>* scan();
  const std::vector<std::string_view>* scanBmi();
  void indexNext();
  void indexAvx2();
  void indexSse2();
  void indexPortable();
  template <Classifier Classify, PrefixXor Inside>
  void indexBatch();
  void restartAt(std::size_t at);
  std::string& scratch();
  std::int64_t linesBefore(std::size_t pos);

  std::string_view content_;
  char32_t delimiter_, qualifier_;
  bool blocks_;  // ASCII separators: the block classifier reads the content
  bool done_ = false;
  enum class Isa : std::uint8_t { Portable, Sse2, Avx2 };
  Isa isa_;               // the classifier, chosen at run time
  bool plain_[256] = {};  // a byte that starts a field's value as it stands

  std::vector<std::string_view> record_;
  static constexpr std::size_t kValuesSpare = 16;
  std::string values_;               // values pieced together from a record's quoted fields
  char* valuesAt_ = nullptr;         // the record's next one goes here,
  char* valuesEnd_ = nullptr;        // with room up to here (and kValuesSpare bytes past it)
  std::deque<std::string> decoded_;  // values the tokenizer decoded (a deque: their places stay put)
  std::size_t decodedUsed_ = 0;
  std::vector<std::string_view> decodedOne_;

  // Block scan: the separators outside quotes of a batch of blocks, as offsets from batchBase_,
  // indexAt_ of indexCount_ read.
  static constexpr std::size_t kBatchBlocks = 64;
  std::vector<std::uint32_t> index_;
  std::vector<std::uint64_t> flagBlocks_;  // per block: the separators after a quoted value as it stands
  std::uint32_t indexAt_ = 0, indexCount_ = 0;
  std::size_t batchBase_ = 0;
  std::size_t batchBlocks_ = 0;
  std::size_t next_ = 0;      // the first byte not classified
  bool inQuotes_ = false;     // at next_
  bool fieldStarts_ = true;   // a qualifier at next_ may open quoting
  bool stopIndexed_ = false;  // the block at next_ needs the rules byte by byte
  bool endIndexed_ = false;   // every block is classified
  // What the last block classified leaves to the next: its last byte is a quote, a closing
  // quote; the field running over its end holds a doubled quote.
  struct Carries {
    std::uint64_t quote = 0, closing = 0, doubled = 0;  // 0 or 1
  };
  Carries carries_;
  std::size_t fieldStart_ = 0;
  std::size_t recordStart_ = 0;

  // The tokenizer that reads records the block scan cannot: it goes on from slowAt_ (slowLines_
  // LFs before the byte it started at) while bySlow_, up to a record that ends at slowUntil_ or
  // later.
  std::unique_ptr<CsvTokenizer> slow_;  // made once, then reset in place
  std::size_t slowAt_ = 0;
  std::size_t slowUntil_ = std::numeric_limits<std::size_t>::max();
  std::int64_t slowLines_ = 0;
  bool bySlow_ = false;

  std::size_t linesCountedTo_ = 0;
  std::int64_t linesCounted_ = 0;
  std::int64_t recordLine_ = -1;  // known when the tokenizer read the record, else from recordStart_
};

}  // namespace Table

}  // namespace pelmora
