// UTF-8 encoding and trimming for table texts.
#include "tables/Utf8.h"

namespace pelmora {

namespace Table::utf8 {

bool encode(char32_t c, std::string& out) {
  if (!isScalarValue(c)) return false;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return true;
}

std::string encode(char32_t c) {
  std::string out;
  encode(c, out);
  return out;
}

std::string_view trimWhiteSpace(std::string_view text) {
  // Leading: read forwards.
  while (!text.empty()) {
    const Decoded d = decode(text);
    if (!d.valid || !isWhiteSpace(d.codePoint)) break;
    text.remove_prefix(d.length);
  }
  // Trailing: white space is at most 3 bytes long, so try the last 1, 2 and 3 bytes as one
  // character; a character that decodes exactly to the end is the last one.
  for (;;) {
    bool trimmed = false;
    for (std::size_t len = 1; len <= 3 && len <= text.size(); ++len) {
      const Decoded d = decode(text.substr(text.size() - len));
      if (d.valid && d.length == len && isWhiteSpace(d.codePoint)) {
        text.remove_suffix(len);
        trimmed = true;
        break;
      }
    }
    if (!trimmed) return text;
  }
}

}  // namespace Table::utf8

}  // namespace pelmora
