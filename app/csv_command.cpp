// `pelmora csv`: prints a CSV file's records as JSON Lines, as the game's tables read them.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/Command.h"
#include "tables/CsvJsonLines.h"
#include "tables/CsvStreamParser.h"
#include "tables/Utf8.h"

namespace pelmora {

namespace app {
namespace {

/// The one character an option names; "\t" is accepted for a tab, which is awkward to type.
char32_t characterArgument(const std::string& option, std::string_view value) {
  if (value == "\\t") return U'\t';
  if (!value.empty()) {
    const Table::utf8::Decoded d = Table::utf8::decode(value);
    if (d.valid && d.length == value.size()) {
      if (d.codePoint == U'\n' || d.codePoint == U'\r')
        throw CLI::ValidationError(option, "cannot be a line end");
      return d.codePoint;
    }
  }
  throw CLI::ValidationError(option, "must be one character, got '" + std::string(value) + "'");
}

/// Streams the file at `path` through the tokenizer to stdout; memory does not grow with the
/// file (nor with a record, a field, or a quote left open). Throws naming the file when it
/// cannot be read.
int streamFile(const std::string& path, char32_t delimiter, char32_t qualifier) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot read '" + path + "': " + std::strerror(errno));
  Table::JsonLinesWriter writer(std::cout);
  Table::CsvStreamParser parser(writer, delimiter, qualifier);
  std::vector<char> chunk(std::size_t(1) << 16);
  std::size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) parser.consume({chunk.data(), got});
  const bool failed = std::ferror(file) != 0;
  const int readErrno = errno;
  std::fclose(file);
  if (failed) {
    writer.flush();
    throw std::runtime_error("cannot read '" + path + "': " + std::strerror(readErrno));
  }
  parser.consume({}, true);
  writer.flush();
  std::cout.flush();
  if (const auto line = parser.unterminatedQuoteLine())
    std::cerr << "pelmora csv: warning: " << path << ":" << *line + 1
              << ": a quoted field opened on this line is never closed; it takes in the rest of the file\n";
  if (!std::cout) throw std::runtime_error("cannot write the records");
  return kExitOk;
}

struct CsvRequest {
  char32_t delimiter = U',';
  char32_t qualifier = U'"';
  std::string path;
};

Action defineCsv(CLI::App& cli) {
  cli.description(
      "Prints the records of the CSV file FILE as the game reads them: each record a JSON array\n"
      "of strings on a line of its own (JSON Lines, UTF-8; bytes that are not UTF-8 show as U+FFFD).\n"
      "The file is read as it streams, so any size will do. A quoted field that is never closed\n"
      "takes in the rest of the file, as in the game; a warning names the line it opened on.");
  auto request = std::make_shared<CsvRequest>();
  cli.add_option_function<std::string>(
         "--delimiter",
         [request](const std::string& v) { request->delimiter = characterArgument("--delimiter", v); },
         "field separator, one character (default ','; \\t stands for a tab)")
      ->type_name("C");
  cli.add_option_function<std::string>(
         "--qualifier",
         [request](const std::string& v) { request->qualifier = characterArgument("--qualifier", v); },
         "quote character, one character (default '\"')")
      ->type_name("C");
  cli.add_option("FILE", request->path, "the CSV file")->required();
  return [request] {
    if (request->delimiter == request->qualifier) throw UsageError("--delimiter and --qualifier must differ");
    return streamFile(request->path, request->delimiter, request->qualifier);
  };
}

}  // namespace
}  // namespace app

PELMORA_COMMAND("csv", "print a CSV file's records as JSON Lines, as the game reads them", app::defineCsv);

}  // namespace pelmora
