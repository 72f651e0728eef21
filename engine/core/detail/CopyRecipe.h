// How to copy one tree, worked out once: its objects depth first, each with its components, so a
// copy walks two flat arrays instead of the tree. A template keeps its recipe while every object it
// lists keeps its count of changes (see Hierarchy); anything else gets a fresh one per copy. Not part of the
// engine's interface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pelmora {

namespace engine {

class Component;
class SceneObject;
struct TypeInfo;

namespace detail {

struct CopyRecipe {
  static constexpr std::uint32_t kNoParent = ~std::uint32_t{0};
  struct Node {
    const SceneObject* source;
    std::uint32_t parent;      // index of its parent's node; kNoParent for the first
    std::uint32_t components;  // how many of `parts`, after the previous node's, are its own
    std::uint32_t children;
    std::uint64_t shape;  // the source's count of changes when this was worked out
    bool operator==(const Node&) const = default;
  };
  /// A component after its object's Transform, with what copying it needs.
  struct Part {
    const Component* source;
    const TypeInfo* type;
    Component* (*clone)(const Component&);
    bool operator==(const Part&) const = default;
  };
  std::vector<Node> nodes;
  std::vector<Part> parts;
  bool remaps = false;  // some part's type holds references the copy must point at itself

  void clear() {
    nodes.clear();
    parts.clear();
    remaps = false;
  }
};

}  // namespace detail
}  // namespace engine

}  // namespace pelmora
