// Clipboard through the editing buffer; the documents file through the engine's data folders.
#include "device/ClipboardHelper.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/platform/Application.h"
#include "engine/platform/TextEditor.h"

namespace pelmora {

namespace {

namespace fs = std::filesystem;

/// The folder cut before its last "/"; a folder without one is kept whole.
std::string parentOf(const std::string& folder) {
  const std::size_t slash = folder.rfind('/');
  return slash == std::string::npos ? folder : folder.substr(0, slash);
}

// Picked at run time from the platform the engine reports. The file is opened in binary mode, so
// these bytes reach the disk unchanged, and readStringFromFile cuts at the first CR or LF, so it
// accepts either ending.
const char* lineTerminator() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::WindowsPlayer:
    case engine::RuntimePlatform::WindowsEditor:
      return "\r\n";
    default:
      return "\n";
  }
}

// Reads errno, so callers set it to 0 before opening a stream; otherwise an older failure could be
// reported. EIO stands in when the stream failed without setting errno, so the exception does not
// carry a "success" code.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
  const int error = errno != 0 ? errno : EIO;
  throw fs::filesystem_error(what, fs::path(path), std::error_code(error, std::generic_category()));
}

// Expects a code point up to 0x10FFFF that is no surrogate; the decoders substitute kReplacement
// before calling. For example U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr char32_t kReplacement = 0xFFFD;

/// UTF-8 bytes as valid UTF-8: each malformed sequence becomes U+FFFD.
std::string decodeUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    char32_t c = 0, min = 0;
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      // min is the smallest code point that needs this many bytes, which lets the check below
      // reject overlong forms: C0 80 decodes to 0, less than 0x80, and becomes U+FFFD.
      length = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4, c = b & 0x07, min = 0x10000;
    }
    // Stops at the first byte that is no continuation, so a cut-off sequence does not swallow what
    // follows: E2 82 41 gives one U+FFFD and then "A". A byte that cannot start a sequence leaves
    // length 0 and n 1, so the outer loop still advances.
    std::size_t n = 1;
    while (length != 0 && n < length && i + n < bytes.size() &&
           (static_cast<unsigned char>(bytes[i + n]) & 0xC0) == 0x80) {
      c = (c << 6) | (static_cast<unsigned char>(bytes[i + n]) & 0x3F);
      ++n;
    }
    const bool valid = length != 0 && n == length && c >= min && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    appendUtf8(out, valid ? c : kReplacement);
    i += n;
  }
  return out;
}

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  // Reads two bytes at i, so callers check that i + 1 is in range. Going through unsigned char
  // keeps bytes from 0x80 up from being sign-extended.
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8) | b : (b << 8) | a;
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    // A high surrogate is joined with the next unit only when that unit is complete and is a low
    // surrogate: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of 2 skips the
    // low half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // An unpaired surrogate is replaced alone; the unit after it has not been consumed and is
    // decoded in the next round.
    appendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? kReplacement : c);
  }
  if (i < bytes.size()) appendUtf8(out, kReplacement);
  return out;
}

std::string decodeUtf32(std::string_view bytes, bool bigEndian) {
  std::string out;
  std::size_t i = 0;
  for (; i + 3 < bytes.size(); i += 4) {
    char32_t c = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Bytes are taken most significant first in both orders, so little-endian input is indexed
      // from 3 down to 0.
      const auto b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : 3 - k)]);
      c = (c << 8) | b;
    }
    appendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
  }
  // One to three leftover bytes give a single U+FFFD.
  if (i < bytes.size()) appendUtf8(out, kReplacement);
  return out;
}

/// File bytes as UTF-8 text: UTF-8 unless a byte-order mark says UTF-16 or UTF-32. The UTF-32
/// little-endian mark begins with the UTF-16 one, so it is looked for first.
std::string decodeText(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.starts_with("\xEF\xBB\xBF")) return decodeUtf8(bytes.substr(3));
  // The sv suffix keeps the zero bytes in the mark. As a plain C string it would end at the first
  // zero and match UTF-16 little-endian files too.
  if (bytes.starts_with("\xFF\xFE\0\0"sv)) return decodeUtf32(bytes.substr(4), false);
  if (bytes.starts_with("\0\0\xFE\xFF"sv)) return decodeUtf32(bytes.substr(4), true);
  if (bytes.starts_with("\xFF\xFE")) return decodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return decodeUtf16(bytes.substr(2), true);
  return decodeUtf8(bytes);
}

}  // namespace

std::string ClipboardHelper::clipBoard() {
  engine::TextEditor editor;
  editor.paste();
  return editor.text();
}

void ClipboardHelper::clipBoard(std::string_view value) {
  engine::TextEditor editor;
  editor.setText(std::string(value));
  editor.onFocus();
  editor.copy();
}

std::string ClipboardHelper::pathForDocumentsFile(std::string_view filename) {
  if (fs::path(filename).is_absolute()) return std::string(filename);
  std::string folder;
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::IPhonePlayer:
      folder = engine::Application::persistentDataPath();
      break;
    case engine::RuntimePlatform::Android:
      folder = parentOf(engine::Application::persistentDataPath());
      break;
    default:
      folder = parentOf(engine::Application::dataPath());
      break;
  }
  // The separator is a wide character on Windows, hence the cast. On a desktop, a data path of
  // "/opt/game/Data" and the name "notes.txt" give "/opt/game/notes.txt".
  return folder + static_cast<char>(fs::path::preferred_separator) + std::string(filename);
}

void ClipboardHelper::writeStringToFile(std::string_view str, std::string_view filename) {
  const std::string path = pathForDocumentsFile(filename);
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) fail("Cannot open the documents file for writing", path);
  out << str << lineTerminator();
  // Closing flushes the buffer before the state is tested. Left to the destructor, a late write
  // error such as a full disk would be lost.
  out.close();
  if (!out) fail("Cannot write the documents file", path);
}

std::optional<std::string> ClipboardHelper::readStringFromFile(std::string_view filename) {
  const std::string path = pathForDocumentsFile(filename);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    // A missing file is a normal "none"; other errors, such as a folder that may not be searched,
    // are thrown so they are not mistaken for absence.
    if (ec && ec != std::errc::no_such_file_or_directory)
      throw fs::filesystem_error("Cannot read the documents file", path, ec);
    return std::nullopt;
  }
  // Some platforms let a directory be opened as a stream and fail only on reading, so it is ruled
  // out here with a clear reason.
  if (fs::is_directory(path, ec))
    throw fs::filesystem_error("Cannot read the documents file", path,
                               std::make_error_code(std::errc::is_a_directory));
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("Cannot open the documents file for reading", path);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail("Cannot read the documents file", path);
  const std::string text = decodeText(bytes);
  // Tests the whole decoded text, not the first line: a file holding only "\n" returns an empty
  // string, while a file with nothing but a byte-order mark returns none.
  if (text.empty()) return std::nullopt;
  return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace pelmora
