// A loaded scene: the root objects that came from one scene file (or were created into it).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace pelmora {

namespace engine {

class SceneObject;
namespace detail {
struct Hierarchy;
}

/// A loaded scene: the root objects that came from one scene file or were created into it. Made and
/// owned by a World (createScene, loadScene).
class Scene {
 public:
  /// An empty scene; `path` is the asset it is read from (empty for one made in code).
  explicit Scene(std::string name, std::string path = {}) : name_(std::move(name)), path_(std::move(path)) {}
  /// The name given to World::createScene; for a loaded scene, the last part of its path ("Game").
  const std::string& name() const { return name_; }
  /// Asset path the scene came from; empty for scenes made in code.
  const std::string& path() const { return path_; }
  /// Root objects in creation order.
  std::vector<SceneObject*> rootObjects() const;

 private:
  friend class World;
  friend struct detail::Hierarchy;
  std::string name_, path_;
  std::vector<Ref<SceneObject>> roots_;
};

}  // namespace engine

}  // namespace pelmora
