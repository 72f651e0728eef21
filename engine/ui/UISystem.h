// The per-world UI service. Each frame it runs the pointer event system (in the input phase,
// before pending onStarts and onUpdate): a raycast from the pointer to the front-most raycast
// target, pointer enter / exit, down / up / click to the nearest handler up the hierarchy, and
// drags. In the layout pass it applies canvas scalers and canvas geometry, then runs the layout
// rebuilds marked during the frame. drawLists() / render() give the canvases' quads in draw
// order: camera canvases, then overlays, each by sorting layer, then sorting order. A canvas's
// mesh is kept between frames and made again only when one of its graphics changed.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/render/Mesh.h"
#include "engine/ui/CameraView.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"

namespace pelmora {

namespace engine {

class Canvas;
class Graphic;
class Input;
class LayoutGroup;
class Material;
class RectTransform;
class Renderer;

/// One canvas's (or override-sorting nested canvas's) quads, ready to draw.
struct UIDrawList {
  Ref<Canvas> canvas;
  std::optional<CameraView> camera;                // empty: screen overlay in pixels
  Mesh mesh;                                       // world-space quads, one sub-mesh per texture run
  std::vector<std::shared_ptr<Texture>> textures;  // per sub-mesh; nullptr = flat colour
  std::vector<Ref<Graphic>> graphics;              // in draw order
  /// What the mesh was made from (each graphic, its quads' revision, placement, tint and
  /// texture): the mesh is made again only when this changes.
  UIMeshKey key;
  UIMeshKey nextKey;
  // Storage reused whenever the mesh is made again.
  std::vector<Vector3> positions;
  std::vector<Vector2> uvs;
  std::vector<Color> colors;
  std::vector<std::vector<std::uint32_t>> subMeshes;
};

/// The screen size UI lays out against: the render system's (the renderer's screen, or the size
/// set on it when there is no renderer), so canvases and cameras always agree.
Vector2 uiScreenSize(World& world);

class UISystem final : public System {
 public:
  /// Movement in pixels after which a press on a drag handler becomes a drag.
  static constexpr float kDragThreshold = 10;

  UISystem();
  ~UISystem() override;

  void onInput(World& world) override;
  void onLayout(World& world) override;
  /// Draws the UI after the 3D cameras, onto the screen.
  void onRender(World& world) override;

  /// The world's UI system, made after its RenderSystem so that the UI draws over the cameras.
  static UISystem& of(World& world);

  // Registries (components add and remove themselves) -------------------------------------------
  void addCanvas(Canvas& c);
  void removeCanvas(Canvas& c);
  void addGraphic(Graphic& g);
  void removeGraphic(Graphic& g);
  void addLayoutGroup(LayoutGroup& g);
  void removeLayoutGroup(LayoutGroup& g);
  void markLayoutRootForRebuild(RectTransform& root);

  // Pointer events ------------------------------------------------------------------------------
  /// Raycast targets under a screen point, front-most first.
  std::vector<RaycastResult> raycastAll(Vector2 screen);
  /// Runs the pointer event system for one frame of input (the frame loop passes world.input()).
  void processPointer(const Input& input);
  /// The object the pointer is over, as of the last pointer pass.
  SceneObject* hoveredObject() const { return hovered_.empty() ? nullptr : hovered_.back().get(); }

  // Layout --------------------------------------------------------------------------------------
  /// Scalers and canvas geometry, then the marked rebuilds: what the layout pass does.
  void updateLayout(World& world);

  // Drawing -------------------------------------------------------------------------------------
  /// Builds the draw lists from the current state of every canvas.
  const std::vector<UIDrawList>& buildDrawLists();
  const std::vector<UIDrawList>& drawLists() const { return drawLists_; }
  /// Draws every canvas into the renderer's current target, after the 3D cameras.
  void render(World& world, Renderer& renderer);

 private:
  struct Group {
    Canvas* sorting;
    Canvas* root;
    std::vector<Graphic*> graphics;
    std::size_t index;
  };
  /// The sorting groups in draw order; the storage is reused, so the span lasts until the next
  /// call.
  std::span<Group> collectGroups();
  void collect(Transform& t, std::size_t group);
  std::size_t addGroup(Canvas* sorting, Canvas* root);
  void buildList(Group& g, UIDrawList& list);
  void processMove(const RaycastResult& current, PointerEventData& data);
  void press(const RaycastResult& current, Vector2 position);
  void release(const RaycastResult& current, Vector2 position);
  void drag(Vector2 position, Vector2 delta);
  Canvas* pressHolder(int pointerId);

  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<Graphic>> graphics_;
  std::vector<Ref<LayoutGroup>> layoutGroups_;
  std::vector<Ref<RectTransform>> dirtyLayouts_;
  std::vector<Ref<SceneObject>> hovered_;  // the hovered object and its ancestors, root first
  Vector2 lastPointer_;
  bool pointerKnown_ = false;
  std::vector<Group> groups_;  // the first groupCount_ are in use
  std::size_t groupCount_ = 0;
  std::vector<Ref<Canvas>> canvasPass_;
  std::vector<Ref<LayoutGroup>> layoutPass_;
  std::vector<UIDrawList> drawLists_;
  std::vector<std::unique_ptr<Material>> materials_;
};

}  // namespace engine

}  // namespace pelmora
