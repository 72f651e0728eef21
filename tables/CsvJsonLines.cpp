// CSV records as JSON Lines.
#include "tables/CsvJsonLines.h"

#include "tables/Utf8.h"

namespace pelmora {

namespace Table {

namespace {

constexpr std::size_t kFlushAt = 256 * 1024;

/// Appends `text` as the inside of a JSON string. With `carry`, a character cut off at the end
/// is left there for the next piece instead of being shown as ill-formed.
void appendEscaped(std::string& out, std::string_view text, std::string* carry) {
  static const char* const kHex = "0123456789abcdef";
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs that need no escape are copied whole.
    std::size_t j = i;
    while (j < text.size()) {
      const auto b = static_cast<unsigned char>(text[j]);
      if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
      ++j;
    }
    out.append(text.data() + i, j - i);
    i = j;
    if (i == text.size()) break;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x80) {
      const std::string_view rest = text.substr(i);
      const utf8::Decoded c = utf8::decode(rest);
      if (c.valid) {
        out.append(rest.data(), c.length);
        i += c.length;
        continue;
      }
      const unsigned prefix = utf8::wellFormedPrefix(rest);
      if (carry != nullptr && prefix == rest.size()) {
        carry->assign(rest);
        return;
      }
      out += "\xEF\xBF\xBD";
      i += prefix > 0 ? prefix : 1;
      continue;
    }
    switch (b) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    ++i;
  }
}

}  // namespace

std::string recordToJson(const std::vector<std::string>& record) {
  std::string out = "[";
  for (std::size_t i = 0; i < record.size(); ++i) {
    out += i == 0 ? "\"" : ",\"";
    appendEscaped(out, record[i], nullptr);
    out += '"';
  }
  out += ']';
  return out;
}

void JsonLinesWriter::beginRecord(std::int64_t) {
  buffer_ += '[';
  firstField_ = true;
}

void JsonLinesWriter::openField() {
  if (fieldOpen_) return;
  buffer_ += firstField_ ? "\"" : ",\"";
  firstField_ = false;
  fieldOpen_ = true;
}

void JsonLinesWriter::fieldText(std::string_view piece) {
  openField();
  append(piece);
  if (buffer_.size() >= kFlushAt) flush();  // a long field is written as it comes
}

void JsonLinesWriter::append(std::string_view piece) {
  if (carry_.empty()) {
    appendEscaped(buffer_, piece, &carry_);
  } else {
    std::string joined = std::move(carry_);
    carry_.clear();
    joined.append(piece);
    appendEscaped(buffer_, joined, &carry_);
  }
}

void JsonLinesWriter::endField(std::string_view last) {
  openField();
  if (!last.empty()) append(last);
  if (!carry_.empty()) {  // the field ended inside a character: it was ill-formed after all
    appendEscaped(buffer_, carry_, nullptr);
    carry_.clear();
  }
  buffer_ += '"';
  fieldOpen_ = false;
  if (buffer_.size() >= kFlushAt) flush();  // a record of many fields is written as it comes
}

void JsonLinesWriter::endRecord() {
  buffer_ += "]\n";
  ++records_;
  if (buffer_.size() >= kFlushAt) flush();
}

void JsonLinesWriter::flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

}  // namespace Table

}  // namespace pelmora
