#include "engine/core/JsonExcerpt.h"

#include <nlohmann/json.hpp>

namespace pelmora {

namespace engine {

namespace {

/// Writes `v` while `out` is at most `limit` long; each level writes a bracket first, so the
/// recursion is no deeper than `limit`.
void put(const nlohmann::json& v, std::string& out, std::size_t limit) {
  if (out.size() > limit) return;
  if (v.is_array()) {
    out += '[';
    bool first = true;
    for (const auto& e : v) {
      if (out.size() > limit) return;
      if (!first) out += ',';
      first = false;
      put(e, out, limit);
    }
    out += ']';
  } else if (v.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, e] : v.items()) {
      if (out.size() > limit) return;
      if (!first) out += ',';
      first = false;
      out += nlohmann::json(key.substr(0, limit)).dump() + ':';
      put(e, out, limit);
    }
    out += '}';
  } else if (v.is_string()) {
    out += nlohmann::json(v.get_ref<const std::string&>().substr(0, limit + 1))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } else {
    out += v.dump();
  }
}

}  // namespace

std::string textExcerpt(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  // Not inside a UTF-8 sequence: back off its continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string jsonExcerpt(const nlohmann::json& value, std::size_t limit) {
  std::string out;
  put(value, out, limit);
  return textExcerpt(out, limit);
}

}  // namespace engine

}  // namespace pelmora
