/*
 * Gives checked access to a parsed JSON tree, turning each mismatch into an AssetError that says
 * where the value sits. Document owns the tree and root() hands out the first Node; at(), find()
 * and the index operator derive child nodes, each adding one step to the path. A Node holds only a
 * pointer into the tree and a view of the source name, so both must outlive it. Type and range
 * checks happen on reading, and their failures all go through fail(), which does not return.
 */
#include "engine/anim/AnimJson.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/base/Errors.h"
#include "engine/core/SceneFile.h"

namespace pelmora {

namespace engine::anim_json {

nlohmann::json Node::parse(std::string_view text, std::string_view source) {
  try {
    // With the scenes' nesting limit, so that no later walk of the document runs out of stack.
    return scenefile::parse(std::string(text), std::string(source));
  } catch (const AssetError& e) {
    std::string_view what = e.what();
    // The message may already start with the source name; it is cut off so the name appears once.
    // "a.json: bad token" becomes "a.json: invalid JSON: bad token", the 2 covering the colon and
    // space.
    if (what.starts_with(source) && what.substr(source.size()).starts_with(": "))
      what.remove_prefix(source.size() + 2);
    throw AssetError(std::string(source) + ": invalid JSON: " + std::string(what));
  }
}

Document::Document(std::string_view text, std::string_view source)
    : value_(std::make_unique<nlohmann::json>(Node::parse(text, source))), source_(source) {}

// Defined here because the header only forward-declares the JSON type, and unique_ptr needs the
// complete type to delete it.
Document::~Document() = default;

Node Document::root() const { return Node(*value_, source_, ""); }

bool Node::isObject() const { return value_->is_object(); }
bool Node::isArray() const { return value_->is_array(); }
bool Node::isString() const { return value_->is_string(); }

void Node::fail(std::string_view problem) const {
  throw AssetError(std::string(source_) + " at " + (path_.empty() ? "/" : path_) + ": " +
                   std::string(problem));
}

void Node::expectObject() const {
  if (!value_->is_object()) fail("expected an object");
}

Node Node::at(std::string_view key) const {
  std::optional<Node> n = find(key);
  if (!n) fail("missing \"" + std::string(key) + "\"");
  return *n;
}

// Absence gives nullopt, but calling this on something other than an object fails, so optional
// members do not hide a wrong parent type.
std::optional<Node> Node::find(std::string_view key) const {
  expectObject();
  auto it = value_->find(key);
  if (it == value_->end() || it->is_null()) return std::nullopt;
  return Node(*it, source_, path_ + "/" + std::string(key));
}

// Only the array type is checked; the caller keeps index below size().
Node Node::operator[](std::size_t index) const {
  if (!value_->is_array()) fail("expected an array");
  return Node((*value_)[index], source_, path_ + "/" + std::to_string(index));
}

std::size_t Node::size() const {
  if (!value_->is_array()) fail("expected an array");
  return value_->size();
}

void Node::allowOnly(std::initializer_list<std::string_view> allowed) const {
  expectObject();
  for (auto it = value_->begin(); it != value_->end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed) known = known || it.key() == a;
    // The error is raised on the member itself, so its path ends in the unknown key.
    if (!known) Node(*it, source_, path_ + "/" + it.key()).fail("unknown key \"" + it.key() + "\"");
  }
}

float Node::number() const {
  if (!value_->is_number()) fail("expected a number");
  double d = value_->get<double>();
  // Checked as a double before narrowing: 1e39 is a valid double but exceeds the largest float,
  // and converting it would be undefined.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
    fail("number out of range");
  }
  return static_cast<float>(d);
}

int Node::integer() const {
  if (value_->is_number_integer()) {
    // The library stores non-negative parsed integers as unsigned, so each kind is compared in its
    // own type, without wrapping. 3000000000 fails as out of range, whereas 2.0 is stored as
    // floating point and fails as no integer.
    if (value_->is_number_unsigned()) {
      auto u = value_->get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    } else {
      auto i = value_->get<std::int64_t>();
      if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) {
        return static_cast<int>(i);
      }
    }
    fail("integer out of range");
  }
  fail("expected an integer");
}

bool Node::boolean() const {
  if (!value_->is_boolean()) fail("expected true or false");
  return value_->get<bool>();
}

std::string Node::string() const {
  if (!value_->is_string()) fail("expected a string");
  return value_->get<std::string>();
}

}  // namespace engine::anim_json

}  // namespace pelmora
