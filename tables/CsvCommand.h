// The `pelmora csv` tool: prints the records of a CSV file as JSON Lines, exactly as the game's
// table code reads them. Kept here, apart from the executable, so it can be tested directly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Table {

/// Usage text of the tool.
extern const char* const kCsvCommandUsage;

/// Runs `pelmora csv [--delimiter C] [--qualifier C] FILE` with the arguments after "csv".
/// Records go to `out`; errors, which name the bad argument or the file, go to `err`.
/// Returns 0 on success, 1 when the file cannot be read, 2 for bad arguments.
int csvCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Table
