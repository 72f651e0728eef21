// Fuzz target for how the browser build reads its stored items: the input is a list of items,
// each "<name>\x1f<text>", separated by "\x1e" (names and texts may hold any byte, a NUL too).
// Checks: every item is either a setting or named unreadable with a reason, never both and never
// dropped, and no setting appears that no item named.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/SettingsStore.h"

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::pair<std::string, std::string>> items;
  std::set<std::string> names;
  for (std::size_t at = 0; at <= input.size();) {
    std::size_t end = input.find('\x1e', at);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view item = input.substr(at, end - at);
    const std::size_t cut = item.find('\x1f');
    std::string name(item.substr(0, cut));
    // Names in a browser's storage are unique.
    if (names.insert(name).second)
      items.emplace_back(std::move(name),
                         cut == std::string_view::npos ? std::string() : std::string(item.substr(cut + 1)));
    at = end + 1;
  }
  const engine::SettingsStore::ItemReading reading = engine::SettingsStore::readStoredItems(items);
  std::set<std::string> unreadable;
  for (const auto& [key, why] : reading.unreadable) {
    if (why.empty() || !unreadable.insert(key).second || reading.values.count(key)) std::abort();
  }
  if (reading.values.size() + unreadable.size() != items.size()) std::abort();
  for (const auto& entry : reading.values)
    if (!names.count(entry.first)) std::abort();
  return 0;
}
