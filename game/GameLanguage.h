// Which language the HUD starts in. A choice already stored (the language button's, or an earlier
// start's) holds; the first time, the first of the device's preferred languages that the string
// table has, with plain Chinese read as Simplified. A device none of whose languages the table
// has gets English, which far more players read than Korean, the table's own fallback; a table
// without English leaves it to the table (its device language, Korean in its place).
#pragma once

#include <optional>
#include <vector>

#include "engine/platform/Language.h"

namespace pelmora {

class StringTable;

/// The language to start in for a device preferring `preferred` (best first): the first the
/// table has, else English when the table has it, else nullopt (StringTable::LoadLanguage decides).
std::optional<engine::Language> firstTableLanguage(const StringTable& table,
                                                   const std::vector<engine::Language>& preferred);

/// Makes the start language current in `table` (see above). Throws what the table throws.
void chooseStartLanguage(StringTable& table);

}  // namespace pelmora
