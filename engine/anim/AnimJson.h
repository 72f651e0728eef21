// Reads animation asset JSON (clips, controllers) with errors that name the file and the JSON
// path of the bad value, e.g. "Anim/Swimmer at /states/2/speed: expected a number".
// Internal to engine/anim.
#pragma once

#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

namespace engine {
class AnimationClip;
}

namespace engine::anim_json {

class Node;

/// A parsed document, owned for the nodes read from it; its readers need not see the JSON value.
class Document {
 public:
  /// Parses `text` as Node::parse does; `source` must outlive the document.
  Document(std::string_view text, std::string_view source);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  /// The whole document, at path "".
  Node root() const;

 private:
  std::unique_ptr<nlohmann::json> value_;
  std::string_view source_;
};

/// One value inside a parsed document, with where it came from.
class Node {
 public:
  Node(const nlohmann::json& value, std::string_view source, std::string path)
      : value_(&value), source_(source), path_(std::move(path)) {}

  /// Parses `text`; a syntax error becomes an AssetError naming `source`.
  static nlohmann::json parse(std::string_view text, std::string_view source);

  const nlohmann::json& raw() const { return *value_; }
  std::string_view source() const { return source_; }
  const std::string& path() const { return path_; }

  [[noreturn]] void fail(std::string_view problem) const;

  bool isObject() const;
  bool isArray() const;
  bool isString() const;

  /// Object member that must be present.
  Node at(std::string_view key) const;
  /// Object member that may be absent (null counts as absent).
  std::optional<Node> find(std::string_view key) const;
  /// Array element.
  Node operator[](std::size_t index) const;
  /// Number of array elements; fails unless this is an array.
  std::size_t size() const;

  void expectObject() const;
  /// Fails on object members other than `allowed`, so misspelt keys do not pass silently.
  void allowOnly(std::initializer_list<std::string_view> allowed) const;

  float number() const;  // finite single-precision value
  int integer() const;
  bool boolean() const;
  std::string string() const;

 private:
  const nlohmann::json* value_;
  std::string_view source_;
  std::string path_;
};

/// Reads a clip object (the clip asset format) found at `node`; `defaultName` names it when the
/// object gives no "name".
AnimationClip readClip(const Node& node, std::string defaultName);

}  // namespace engine::anim_json

}  // namespace pelmora
