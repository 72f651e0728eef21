// Which language the HUD starts in. A choice already stored (the language button's, or an earlier
// start's) holds; the first time, the first of the device's preferred languages that the string
// table has, with plain Chinese read as Simplified; when it has none of them, the table's own
// rule (the device language, Korean in its place when the table lacks it).
#pragma once

#include <optional>
#include <vector>

#include "engine/platform/Language.h"

class StringTable;

/// The language to start in for a device preferring `preferred` (best first), or nullopt to
/// leave it to StringTable::LoadLanguage.
std::optional<engine::Language> firstTableLanguage(const StringTable& table,
                                                   const std::vector<engine::Language>& preferred);

/// Makes the start language current in `table` (see above). Throws what the table throws.
void chooseStartLanguage(StringTable& table);
