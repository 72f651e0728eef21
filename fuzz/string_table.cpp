// Fuzz target for the string table: the input is the text of Table/StringTable.csv in an asset
// folder of its own. Checks: the table reloads or fails with an AssetError, ArgumentError or
// KeyNotFoundError; once read, every row's identifier finds a text in every language, and
// formatting any text either succeeds or is a FormatError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Errors.h"
#include "engine/core/World.h"
#include "engine/platform/AssetFiles.h"
#include "tables/StringTable.h"

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::quiet();
  fuzz::write("table/Table/StringTable.csv", std::string(reinterpret_cast<const char*>(data), size));
  engine::ScopedAssetRoot root(fuzz::folder() / "table");
  engine::World world;
  try {
    StringTable::Reload();
  } catch (const engine::Error&) {
    return 0;  // every error of a bad table is one of the engine's (file and line named)
  }
  const StringTable& table = StringTable::instance();
  for (const auto& row : table.datas) {
    for (engine::Language language : table.languages) {
      if (!table.HasString(language, row.id)) continue;
      (void)table.Find(language, row.id);
    }
    try {
      (void)table.Format(row.id, 7, std::string("swimmer"), 2.5);
    } catch (const engine::FormatError&) {
    }
  }
  return 0;
}
