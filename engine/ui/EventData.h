// What the pointer event system hands to UI components: the pointer's event data, the raycast
// hit it carries, and the handler interfaces (small abstract bases a component derives from next
// to Component) that pointer down / up / click / enter / exit / drag are delivered through.
#pragma once

#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

class Canvas;
class Graphic;

/// One hit of a pointer raycast: the front-most raycast target under the pointer.
struct RaycastResult {
  Ref<SceneObject> gameObject;
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;      // the canvas whose sorting placed the hit
  Vector3 worldPosition;   // where the pointer's ray meets the graphic's plane
  Vector2 screenPosition;  // pixels from the lower-left corner
  int depth = 0;           // draw order within the canvas; higher is nearer the viewer
  bool isValid() const { return static_cast<bool>(gameObject); }
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  Vector2 position;       // pixels from the lower-left corner
  Vector2 delta;          // since the previous frame
  Vector2 pressPosition;  // where the current press started
  /// The hit under the pointer for this event ("the current hit").
  RaycastResult pointerCurrentRaycast;
  /// The hit when the press started.
  RaycastResult pointerPressRaycast;
  Ref<SceneObject> pointerEnter;     // the object the pointer is over
  Ref<SceneObject> pointerPress;     // the handler that took the press
  Ref<SceneObject> rawPointerPress;  // the object hit when pressed, handler or not
  Ref<SceneObject> pointerClick;     // the click handler the press may click
  Ref<SceneObject> pointerDrag;      // the drag handler of this press
  bool eligibleForClick = false;
  bool dragging = false;
  int clickCount = 0;
  float clickTime = 0;
  bool used = false;

  void use() { used = true; }
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void onPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void onPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void onPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void onPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void onPointerClick(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void onBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void onDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void onEndDrag(PointerEventData& eventData) = 0;
};

/// Delivering an event to the handlers of an object, or of the nearest object up the hierarchy.
namespace events {

/// The live components of `object` that implement H, in component order.
template <class H>
std::vector<H*> handlersOn(const SceneObject& object) {
  std::vector<H*> out;
  if (!object.activeInHierarchy()) return out;
  for (Component* c : object.components())
    if (auto* h = dynamic_cast<H*>(c); h && c->isActiveAndEnabled()) out.push_back(h);
  return out;
}

/// Runs fn on every H of `object`; true when there was one.
template <class H, class F>
bool execute(SceneObject* object, F&& fn) {
  if (!object) return false;
  Ref<SceneObject> keep(object);
  auto handlers = handlersOn<H>(*object);
  for (H* h : handlers) {
    if (!keep) break;
    // A failing handler is logged like a failing hook; the others still get the event.
    try {
      fn(*h);
    } catch (const std::exception& e) {
      auto* c = dynamic_cast<Component*>(h);
      log::error(std::string(c ? c->typeName() : "UI handler") + " on '" + object->name() +
                 "' failed in a pointer event: " + e.what());
    }
  }
  return !handlers.empty();
}

/// The nearest object, from `object` up, that has a live H; nullptr when none.
template <class H>
SceneObject* getEventHandler(SceneObject* object) {
  for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
    if (!handlersOn<H>(t->sceneObject()).empty()) return &t->sceneObject();
  return nullptr;
}

/// Delivers to the nearest object with a live H; returns that object or nullptr.
template <class H, class F>
SceneObject* executeHierarchy(SceneObject* object, F&& fn) {
  SceneObject* target = getEventHandler<H>(object);
  if (target) execute<H>(target, fn);
  return target;
}

}  // namespace events
}  // namespace engine

}  // namespace pelmora
