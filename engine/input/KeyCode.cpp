// Name tables of the keyboard keys.
#include "engine/input/KeyCode.h"

#include <string>
#include <vector>

namespace pelmora {

namespace engine {

namespace {

struct KeyNames {
  KeyCode key;
  std::string enumerator;
  std::string input;
};

// The static local is filled by the lambda on the first call and is const afterwards, so its
// strings never move. The string_views handed out by toString and keyInputName point into those
// strings and need that stability.
const std::vector<KeyNames>& table() {
  static const std::vector<KeyNames> names = [] {
    std::vector<KeyNames> t = {
        {KeyCode::Backspace, "Backspace", "backspace"},
        {KeyCode::Tab, "Tab", "tab"},
        {KeyCode::Return, "Return", "return"},
        {KeyCode::Escape, "Escape", "escape"},
        {KeyCode::Space, "Space", "space"},
        {KeyCode::Delete, "Delete", "delete"},
        {KeyCode::UpArrow, "UpArrow", "up"},
        {KeyCode::DownArrow, "DownArrow", "down"},
        {KeyCode::RightArrow, "RightArrow", "right"},
        {KeyCode::LeftArrow, "LeftArrow", "left"},
        {KeyCode::Insert, "Insert", "insert"},
        {KeyCode::Home, "Home", "home"},
        {KeyCode::End, "End", "end"},
        {KeyCode::PageUp, "PageUp", "page up"},
        {KeyCode::PageDown, "PageDown", "page down"},
        {KeyCode::LeftShift, "LeftShift", "left shift"},
        {KeyCode::RightShift, "RightShift", "right shift"},
        {KeyCode::LeftControl, "LeftControl", "left ctrl"},
        {KeyCode::RightControl, "RightControl", "right ctrl"},
        {KeyCode::LeftAlt, "LeftAlt", "left alt"},
        {KeyCode::RightAlt, "RightAlt", "right alt"},
    };
    // Adding i to Alpha0 relies on the digit enumerators being consecutive: i = 3 gives Alpha3
    // (code 51) with the names "Alpha3" and "3".
    for (int i = 0; i < 10; ++i) {
      const char digit = static_cast<char>('0' + i);
      t.push_back({static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i), std::string("Alpha") + digit,
                   std::string(1, digit)});
    }
    // The key code counts from lower-case 'a' while the enumerator name is upper case: i = 2 gives
    // KeyCode::C (code 99), "C" and "c".
    for (int i = 0; i < 26; ++i) {
      const char letter = static_cast<char>('a' + i);
      t.push_back({static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i),
                   std::string(1, static_cast<char>('A' + i)), std::string(1, letter)});
    }
    // i counts from 0 but the key names from 1, so i = 11 gives F12, "F12" and "f12".
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(i + 1);
      t.push_back({static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i), "F" + n, "f" + n});
    }
    return t;
  }();
  return names;
}

}  // namespace

std::string_view toString(KeyCode key) {
  // None has no row in the table, so it must be answered before the search.
  if (key == KeyCode::None) return "None";
  for (const auto& entry : table())
    if (entry.key == key) return entry.enumerator;
  return {};
}

// Matching is exact and case-sensitive: "A" gives KeyCode::A and "a" gives nullopt. "None" is a
// real answer here, distinct from nullopt.
std::optional<KeyCode> keyCodeFromName(std::string_view enumeratorName) {
  if (enumeratorName == "None") return KeyCode::None;
  for (const auto& entry : table())
    if (entry.enumerator == enumeratorName) return entry.key;
  return std::nullopt;
}

// None falls through to the empty result, because the table has no row for it.
std::string_view keyInputName(KeyCode key) {
  for (const auto& entry : table())
    if (entry.key == key) return entry.input;
  return {};
}

// Takes only the input spelling, so "page up" is found and "PageUp" is not. Unlike keyCodeFromName
// it has no case for None.
std::optional<KeyCode> keyFromInputName(std::string_view inputName) {
  for (const auto& entry : table())
    if (entry.input == inputName) return entry.key;
  return std::nullopt;
}

}  // namespace engine

}  // namespace pelmora
