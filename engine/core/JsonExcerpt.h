// A short quote of a JSON value for error messages: a value read from a file may be megabytes
// long or nested hundreds of levels deep, and a message should show only its start.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace pelmora {

namespace engine {

/// The value's JSON text, cut to about `limit` characters ("[[[[[[[[..."). Writes no more than
/// that, however large or deep the value is.
std::string jsonExcerpt(const nlohmann::json& value, std::size_t limit = 40);

/// `text` cut to at most `limit` bytes at a character boundary, with "..." when it was cut.
std::string textExcerpt(std::string_view text, std::size_t limit = 40);

}  // namespace engine

}  // namespace pelmora
