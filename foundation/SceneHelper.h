// Class-level scene-graph operations shared by the game and the library: destroying objects and
// children, finding objects and components below an object, creating and attaching children with
// a clean local placement, layers, activity and a delayed call. Arguments that may be missing are
// engine::Ref (they accept T&, T* and Ref<T>); operations with a presence test do nothing on a
// missing argument, the others throw MissingReferenceError naming the argument.
//
// Operations on UI types and textures belong to this class too: declare them here against
// forward-declared engine types and define them in their own SceneHelper_<area>.cpp, so this
// header never needs the UI or render headers.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {
class Dropdown;
class LayoutGroup;
class RectTransform;
class Texture;
enum class TextureFormat;
}  // namespace engine

/// Class-level scene-graph operations: destroying, finding, creating and attaching objects, layers
/// and activity. A missing argument does nothing where a presence test applies, else it throws
/// MissingReferenceError naming the argument.
class SceneHelper {
 public:
  SceneHelper() = delete;

  // Destroying ----------------------------------------------------------------------------------
  /// Nothing when `go` is missing; deferred to the end of the frame while the game runs, at once
  /// in editing mode (World::setPlaying(false)).
  static void Destroy(engine::Ref<engine::SceneObject> go);
  /// The same for any engine object; destroying a component removes only that component. An
  /// object no world owns (a loaded asset, a texture made at run time) is released at once:
  /// references to it read as missing and its contents are let go.
  template <class T>
  static void Destroy(engine::Ref<T> go) {
    if (T* o = go.get()) destroyObject(*o);
  }
  /// The same for an object passed by reference.
  template <class T>
  requires std::derived_from<T, engine::Object>
  static void Destroy(T& go) { Destroy(engine::Ref<T>(go)); }
  /// The same for an object passed by pointer (null: nothing).
  template <class T>
  requires std::derived_from<T, engine::Object>
  static void Destroy(T* go) { Destroy(engine::Ref<T>(go)); }

  /// Deactivates and then destroys (through Destroy) every child of `parent`, last first; nothing
  /// when `parent` is missing. While the game runs the children stay in the child list, inactive,
  /// until the end of the frame, so children added meanwhile come after them.
  static void destroyAllChilds(engine::Ref<engine::SceneObject> parent);
  /// Like destroyAllChilds, but always deferred, also in editing mode; `parent` is required.
  static void DestroyAllChilds(engine::Ref<engine::SceneObject> parent);
  /// Like destroyAllChilds for the children whose name is none of `ignoreName` (exact match);
  /// those stay untouched. `parent` is required.
  static void destroyAllChildsUinsgParam(engine::Ref<engine::SceneObject> parent,
                                         const std::vector<std::string>& ignoreName);

  // Finding (inactive objects included; `obj` / `tr` required) ----------------------------------
  /// `obj` itself or the first descendant (depth first, child order) named `name`, ignoring
  /// letter case by Unicode's simple case folding ("Ή" matches "ή", "Ａ" matches "ａ").
  static engine::Ref<engine::SceneObject> findChild(engine::Ref<engine::SceneObject> obj,
                                                    std::string_view name);
  /// The same search with an exact name; the transform of the match.
  static engine::Ref<engine::Transform> findTransform(engine::Ref<engine::SceneObject> obj,
                                                      std::string_view name);
  /// `tr` itself or the first match among its children, recursively; exact name.
  static engine::Ref<engine::Transform> FindByName(engine::Ref<engine::Transform> tr, std::string_view name);
  /// Every T on `tr`'s object and all its descendants, depth first, disabled components and
  /// inactive objects included.
  template <class T>
  static std::vector<T*> findComponentsAll(engine::Ref<engine::Transform> tr) {
    std::vector<T*> list;
    doFindComponentsAll(required(tr, "findComponentsAll", "tr"), list);
    return list;
  }
  /// Every T on `tr`'s object and its descendants, skipping inactive objects.
  template <class T>
  static std::vector<T*> GetComponentInChildrenToList(engine::Ref<engine::Transform> tr) {
    return required(tr, "GetComponentInChildrenToList", "tr")
        .sceneObject()
        .template getComponentsInChildren<T>(false);
  }
  /// Names from the top-level ancestor down to `tr`, joined by `token` ("A/B/C").
  static std::string getPath(engine::Ref<engine::Transform> tr, std::string_view token);

  // Creating and attaching -----------------------------------------------------------------------
  /// A new empty object named `name` under `tr` (top level when `tr` is missing) at local
  /// position `pos`, identity local rotation and unit local scale.
  static engine::Transform& createChild(engine::Ref<engine::Transform> tr, std::string name,
                                        engine::Vector3 pos);
  /// The same with a local rotation of `angle` degrees about the vertical axis, carrying a new T.
  template <class T>
  static T& createChild(engine::Ref<engine::Transform> tr, std::string name, engine::Vector3 pos,
                        float angle) {
    engine::Transform& child = createChild(tr, std::move(name), pos);
    child.setLocalRotation(engine::Quaternion::euler({0, angle, 0}));
    return child.sceneObject().template addComponent<T>();
  }
  /// Makes `go` a child of `parent` with a clean local placement and `parent`'s layer (on `go`
  /// alone). Nothing when either is missing.
  static void addChild(engine::Ref<engine::SceneObject> parent, engine::Ref<engine::SceneObject> go);
  /// The first T on `obj`, or a new one added to it. `obj` is required.
  template <class T>
  static T& GetOrAddComponent(engine::Ref<engine::SceneObject> obj) {
    engine::SceneObject& o = required(obj, "GetOrAddComponent", "obj");
    if (T* t = o.getComponent<T>()) return *t;
    return o.addComponent<T>();
  }

  // Layers and activity (nothing when the argument is missing) -----------------------------------
  /// Gives `obj` and its whole subtree the layer `newLayer` (0..31).
  static void setLayer(int newLayer, engine::Ref<engine::SceneObject> obj);
  /// The same for the object of `tr`.
  static void setLayer(int newLayer, engine::Ref<engine::Transform> tr);
  /// Activates or deactivates the scene object of `comp`.
  static void setActive(engine::Ref<engine::Component> comp, bool onoff);
  /// Activates or deactivates `obj`; nothing when it is missing.
  static void setActiveSafe(engine::Ref<engine::SceneObject> obj, bool onoff);

  // UI (SceneHelper_ui.cpp) ----------------------------------------------------------------------
  /// destroyAllChilds on the grid's object.
  static void destroyAllChilds(engine::LayoutGroup& grid);
  /// Makes `child` a child of the grid's object with local scale (1, 1, 1) and local position
  /// (0, 0, 0); its rotation stays. Nothing when `child` is missing.
  static void addChild(engine::LayoutGroup& grid, engine::Ref<engine::Transform> child);
  /// One copy of `prefab` per item, in order, under the grid's object with local scale
  /// (1, 1, 1), then initFunc(copy, item); the grid's layout places the copies. Existing children
  /// stay. A failing initFunc ends the fill; the copies made so far stay. A copy that its own
  /// hooks destroyed while it was made has nothing to set up: initFunc is skipped for its item.
  template <class Range, class Fn>
  static void FillGridWithPrefab(engine::LayoutGroup& grid, const Range& datas,
                                 engine::Ref<engine::SceneObject> prefab, Fn&& initFunc) {
    engine::SceneObject& templ = required(prefab, "FillGridWithPrefab", "prefab");
    for (const auto& item : datas)
      if (engine::SceneObject* copy = fillGridCopy(grid, templ)) initFunc(*copy, item);
  }
  /// White (val true) or grey (0.5, 0.5, 0.5, 1) on every image of `obj` and its active
  /// descendants, replacing their colours; then `obj`'s own 2D collider is enabled or disabled.
  static void SetEnable(engine::Ref<engine::SceneObject> obj, bool val);
  /// Shows or hides `obj`; when shown, SetEnable(obj, enable).
  static void InvalidateBtn(engine::Ref<engine::SceneObject> obj, bool show, bool enable);
  /// Recomputes the layout of `comp` and its children now. Nothing when `comp` is missing.
  static void rebuildLayoutSafe(engine::Ref<engine::RectTransform> comp);
  /// Places `a` and `b` side by side around x = 0 (anchored x; anchored y kept).
  static void layoutAandB(engine::Ref<engine::RectTransform> a, engine::Ref<engine::RectTransform> b,
                          float aw, float bw, float space);
  /// As layoutAandB, but `b` is placed by its own current width.
  static void layoutAandBleft(engine::Ref<engine::RectTransform> a, engine::Ref<engine::RectTransform> b,
                              float aw, float bw, float space);
  /// While `dd` is active: every frame, the first canvas on `dd`'s object or its active
  /// descendants (its open list) gets the sorting layer named `layer`.
  static void showDropdownOnLayer(engine::Ref<engine::Dropdown> dd, std::string layer);

  // Timing -------------------------------------------------------------------------------------
  /// A sequence that waits `delay` seconds of game time and then calls `call` once. Not started:
  /// run it with startCoroutine on the component that should own it.
  static engine::Coroutine delayed(float delay, std::function<void()> call);

  // Textures (SceneHelper_texture.cpp) -----------------------------------------------------------
  /// A new `targetWidth` x `targetHeight` texture in `fmt`, without mipmaps, whose pixel (x, y) is
  /// `source` sampled bilinearly at (x / targetWidth, y / targetHeight): the pixel's lower-left
  /// corner, not its centre. Applied once at the end; `source` is unchanged. `source` is required;
  /// a size outside 1 .. Texture::kMaxSize is an ArgumentOutOfRangeError.
  static std::unique_ptr<engine::Texture> ScaleTexture(engine::Ref<engine::Texture> source, int targetWidth,
                                                       int targetHeight, engine::TextureFormat fmt);

 private:
  static void destroyObject(engine::Object& o);
  /// The attached copy, or nullptr when it is gone already.
  static engine::SceneObject* fillGridCopy(engine::LayoutGroup& grid, engine::SceneObject& prefab);
  static engine::Coroutine doShowDropdownOnLayer(engine::Ref<engine::Dropdown> dd, std::string layer);
  template <class T>
  static void doFindComponentsAll(engine::Transform& tr, std::vector<T*>& list) {
    auto mine = tr.sceneObject().getComponents<T>();
    list.insert(list.end(), mine.begin(), mine.end());
    for (engine::Transform* child : tr.children()) doFindComponentsAll(*child, list);
  }
  /// The object of a required argument; a missing one is a MissingReferenceError naming it.
  template <class T>
  static T& required(const engine::Ref<T>& ref, const char* operation, const char* argument) {
    if (T* o = ref.get()) return *o;
    throw engine::MissingReferenceError(std::string("SceneHelper.") + operation + ": the argument '" +
                                        argument + "' is missing.");
  }
};

}  // namespace pelmora
