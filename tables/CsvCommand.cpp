// Argument handling and file reading of the `pelmora csv` tool.
#include "tables/CsvCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "tables/CsvJsonLines.h"
#include "tables/Utf8.h"

namespace Table {

// Turns the arguments into two separators and one path, then pumps the file in chunks through a
// CsvStreamParser, whose events a JsonLinesWriter writes to `out` as they come. Bad arguments are
// thrown as UsageError and caught in csvCommand, which prints the usage and returns 2 before a
// file is opened. Failures to read or write give 1.
const char* const kCsvCommandUsage =
    "usage: pelmora csv [--delimiter C] [--qualifier C] FILE\n"
    "Prints the records of the CSV file FILE as the game reads them: each record a JSON array\n"
    "of strings on a line of its own (JSON Lines, UTF-8; bytes that are not UTF-8 show as U+FFFD).\n"
    "The file is read as it streams, so any size will do. A quoted field that is never closed\n"
    "takes in the rest of the file, as in the game; a warning names the line it opened on.\n"
    "  --delimiter C   field separator, one character (default ','; \\t stands for a tab)\n"
    "  --qualifier C   quote character, one character (default '\"')\n";

namespace {

struct UsageError {
  std::string message;
};

/// The one character an option names; "\t" is accepted for a tab, which is awkward to type.
char32_t characterArgument(std::string_view option, std::string_view value) {
  if (value == "\\t") return U'\t';
  if (!value.empty()) {
    const utf8::Decoded d = utf8::decode(value);
    // The decoded character must fill the whole value: a two-byte "é" passes with length 2, while
    // "ab" decodes to "a" with length 1 and is refused.
    if (d.valid && d.length == value.size()) {
      // CsvStreamParser's constructor throws its own error type for a line end, which csvCommand
      // does not catch; refusing it here gives a usage message instead.
      if (d.codePoint == U'\n' || d.codePoint == U'\r')
        throw UsageError{std::string(option) + " cannot be a line end"};
      return d.codePoint;
    }
  }
  throw UsageError{std::string(option) + " must be one character, got '" + std::string(value) + "'"};
}

/// Streams the file at `path` through the tokenizer to `out`; memory does not grow with the
/// file (nor with a record, a field, or a quote left open). Returns 0, or 1 after writing a
/// message naming the file to `err`.
int streamFile(const std::string& path, char32_t delimiter, char32_t qualifier, std::ostream& out,
               std::ostream& err) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    err << "pelmora csv: cannot read '" << path << "': " << std::strerror(errno) << "\n";
    return 1;
  }
  JsonLinesWriter writer(out);
  // The parser keeps a reference to the writer, so the writer is declared first and outlives it.
  CsvStreamParser parser(writer, delimiter, qualifier);
  std::vector<char> chunk(std::size_t(1) << 16);
  std::size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) parser.consume({chunk.data(), got});
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno.
  const int readErrno = errno;
  std::fclose(file);
  if (failed) {
    writer.flush();
    err << "pelmora csv: cannot read '" << path << "': " << std::strerror(readErrno) << "\n";
    return 1;
  }
  // The empty last call ends the input: it completes a final record that has no line end and
  // settles whether a quote was left open, so it must come before the flush and the warning below.
  parser.consume({}, true);
  writer.flush();
  out.flush();
  if (const auto line = parser.unterminatedQuoteLine())
    err << "pelmora csv: warning: " << path << ":" << *line + 1
        << ": a quoted field opened on this line is never closed; it takes in the rest of the file\n";
  // Tested only after both flushes, since text still buffered could fail to be written.
  if (!out) {
    err << "pelmora csv: cannot write the records\n";
    return 1;
  }
  return 0;
}

}  // namespace

int csvCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  char32_t delimiter = U',';
  char32_t qualifier = U'"';
  std::optional<std::string> path;
  try {
    bool optionsDone = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (!optionsDone && (a == "--help" || a == "-h")) {
        out << kCsvCommandUsage;
        return 0;
      }
      if (!optionsDone && a == "--") {
        optionsDone = true;
        continue;
      }
      if (!optionsDone && a.starts_with("--")) {
        // Without an '=', find gives npos and substr takes the whole argument. Only the first '='
        // splits, so "--delimiter==" sets '='.
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        if (name != "--delimiter" && name != "--qualifier") throw UsageError{"unknown option '" + a + "'"};
        std::string value;
        if (eq != std::string::npos) {
          value = a.substr(eq + 1);
        } else if (i + 1 < args.size()) {
          // Steps `i` past the value, so the loop does not take it for FILE.
          value = args[++i];
        } else {
          throw UsageError{name + " needs a value"};
        }
        (name == "--delimiter" ? delimiter : qualifier) = characterArgument(name, value);
        continue;
      }
      if (path) throw UsageError{"unexpected argument '" + a + "' (only one FILE)"};
      path = a;
    }
    if (!path) throw UsageError{"missing FILE"};
    // Compared once all options are read, because either may clash with the other's default:
    // `--qualifier ,` alone fails here.
    if (delimiter == qualifier) throw UsageError{"--delimiter and --qualifier must differ"};
  } catch (const UsageError& e) {
    err << "pelmora csv: " << e.message << "\n" << kCsvCommandUsage;
    return 2;
  }

  return streamFile(*path, delimiter, qualifier, out, err);
}

}  // namespace Table
