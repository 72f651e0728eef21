// The browser's localStorage as the settings store's medium: one item per setting, named
// "<namespace><key>", so that every write is atomic per key. Private browsing and full quotas
// make the calls fail; they report why instead of throwing. Names and texts cross with their
// lengths, so a NUL or any other character inside them stays where it is.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelmora {

namespace engine::web {

struct StoredItems {
  std::vector<std::pair<std::string, std::string>> items;  // key without the namespace, text
  std::string error;                                       // why the storage cannot be read
};

/// Every item whose name starts with `ns`, each read by its own name, in storage order.
StoredItems readItems(const std::string& ns);
/// Stores one item; returns the browser's reason on failure, empty on success.
std::string writeItem(const std::string& name, const std::string& text);
/// Removes one item (absent is fine); returns the browser's reason on failure.
std::string removeItem(const std::string& name);
/// Moves one item's text, exactly as stored, to another name; returns the reason on failure.
std::string moveItem(const std::string& from, const std::string& to);
/// Whether another page of this origin changed an item under `ns` (a `storage` event) since the
/// last readItems(ns).
bool changedElsewhere(const std::string& ns);

}  // namespace engine::web

}  // namespace pelmora
