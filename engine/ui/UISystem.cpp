/*
 * Turns pointer input into UI events, runs the layout pass and builds and draws the canvases'
 * quads. Raycasts and drawing both start from collectGroups(), which walks the active hierarchy
 * afresh on each call, so hit order is draw order reversed. A press is stored on the root canvas
 * of the object hit, and later frames find it again through pressHolder(). Registered components
 * are held as Refs that may have gone empty, so lists are pruned or checked before use. Passes
 * that run component code over canvases or layout groups work on copies, because that code may
 * register or remove components.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace pelmora {

namespace engine {

namespace {
// Adding an item twice leaves one entry, at its first position. Empty Refs are swept out on the
// way, so a list does not grow with destroyed objects.
template <class T>
void addUnique(std::vector<Ref<T>>& list, T& item) {
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
  for (auto& r : list)
    if (r.get() == &item) return;
  list.push_back(Ref<T>(item));
}
template <class T>
void removeItem(std::vector<Ref<T>>& list, T& item) {
  std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}
}  // namespace

// Constructor and destructor are defined here rather than in the header because materials_ holds
// unique_ptrs to Material, which the header only forward-declares; destroying them needs the full
// type.
UISystem::UISystem() = default;
UISystem::~UISystem() = default;

void UISystem::addCanvas(Canvas& c) { addUnique(canvases_, c); }
void UISystem::removeCanvas(Canvas& c) { removeItem(canvases_, c); }
void UISystem::addGraphic(Graphic& g) { addUnique(graphics_, g); }
void UISystem::removeGraphic(Graphic& g) { removeItem(graphics_, g); }
void UISystem::addLayoutGroup(LayoutGroup& g) { addUnique(layoutGroups_, g); }
void UISystem::removeLayoutGroup(LayoutGroup& g) { removeItem(layoutGroups_, g); }
// Marking the same root several times before the layout pass costs one rebuild.
void UISystem::markLayoutRootForRebuild(RectTransform& root) { addUnique(dirtyLayouts_, root); }

// ---- Sorting groups ---------------------------------------------------------------------------

std::size_t UISystem::addGroup(Canvas* sorting, Canvas* root) {
  // Slots beyond groupCount_ are left over from earlier calls and are reused with the capacity of
  // their graphics vector. emplace_back may move the whole array, so callers keep the returned
  // index and not a reference to the group.
  if (groupCount_ == groups_.size()) groups_.emplace_back();
  Group& g = groups_[groupCount_];
  g.sorting = sorting;
  g.root = root;
  g.graphics.clear();
  // Creation order, which breaks ties in the sort. It has to be stored because sorting moves
  // groups to other slots.
  g.index = groupCount_;
  return groupCount_++;
}

// Walks depth first, parent before children and siblings in order, so a child draws over its
// parent and a later sibling over an earlier one. An inactive object ends the walk for its whole
// subtree.
void UISystem::collect(Transform& t, std::size_t group) {
  SceneObject& o = t.sceneObject();
  if (!o.activeInHierarchy()) return;
  // The root comparison stops a root canvas with overrideSorting from opening a second group for
  // itself. `group` is a by-value parameter, so the switch covers this object and its descendants,
  // while its siblings stay in the outer group. A disabled nested canvas opens no group, and its
  // graphics join the enclosing one.
  if (Canvas* c = o.getComponent<Canvas>();
      c && c->isActiveAndEnabled() && c->overrideSorting && groups_[group].root != c)
    group = addGroup(c, groups_[group].root);
  for (Component* comp : o.components())
    if (auto* g = dynamic_cast<Graphic*>(comp); g && g->isActiveAndEnabled())
      groups_[group].graphics.push_back(g);
  for (Transform* child : t.children()) collect(*child, group);
}

std::span<UISystem::Group> UISystem::collectGroups() {
  groupCount_ = 0;
  // Sweeping first is what lets the loop below use ref.get() without a null check.
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  for (auto& ref : canvases_) {
    Canvas* c = ref.get();
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    collect(c->transform(), addGroup(c, c));
  }
  // Camera canvases draw with their cameras, overlays on top of everything; then layer, order.
  auto key = [](const Group& g) {
    // Overlay comes first in the key, so it outweighs the rest: a camera canvas with sortingOrder
    // 100 still draws before an overlay with sortingOrder 0.
    bool overlay = !g.root->eventCamera().has_value();
    return std::make_tuple(overlay ? 1 : 0, g.sorting->sortingLayerValue(), g.sorting->sortingOrder, g.index);
  };
  // Insertion sort: stable, and unlike std::stable_sort it needs no buffer; there are few groups.
  for (std::size_t i = 1; i < groupCount_; ++i)
    for (std::size_t j = i; j > 0 && key(groups_[j]) < key(groups_[j - 1]); --j)
      std::swap(groups_[j], groups_[j - 1]);
  return {groups_.data(), groupCount_};
}

// ---- Raycasts and pointer events ---------------------------------------------------------------

std::vector<RaycastResult> UISystem::raycastAll(Vector2 screen) {
  std::vector<RaycastResult> hits;
  std::span<Group> groups = collectGroups();
  // Both loops run backwards through draw order, so what is drawn last is hit first.
  for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
    std::optional<CameraView> cam = g->root->eventCamera();
    const CameraView* camPtr = cam ? &*cam : nullptr;
    for (std::size_t i = g->graphics.size(); i-- > 0;) {
      Graphic* gr = g->graphics[i];
      if (!gr->raycastTarget) continue;
      RectTransform& rt = gr->rectTransform();
      Vector2 local;
      if (!RectTransformUtility::screenPointToLocalPointInRectangle(rt, screen, camPtr, local)) continue;
      Rect r = rt.rect();
      // Edges count as inside, so a point on the border shared by two touching rectangles hits
      // both, the one drawn later coming first.
      if (local.x < r.xMin() || local.x > r.xMax() || local.y < r.yMin() || local.y > r.yMax()) continue;
      // The graphic has the last word, after the cheaper rectangle test.
      if (!gr->raycast(local)) continue;
      RaycastResult hit;
      hit.gameObject = Ref<SceneObject>(gr->sceneObject());
      hit.graphic = Ref<Graphic>(gr);
      hit.canvas = Ref<Canvas>(g->sorting);
      hit.worldPosition = rt.transform().transformPoint({local.x, local.y, 0});
      hit.screenPosition = screen;
      // Position in the group's draw order: with three graphics the top one has depth 2. Depths
      // from different groups cannot be compared.
      hit.depth = static_cast<int>(i);
      hits.push_back(hit);
    }
  }
  return hits;
}

// Registered Refs may be empty here, since pruning happens elsewhere, hence the null check.
Canvas* UISystem::pressHolder(int pointerId) {
  for (auto& ref : canvases_)
    if (Canvas* c = ref.get(); c && c->holdsPress(pointerId)) return c;
  return nullptr;
}

// Compares the old and new root-first chains and sends events only where they differ. Going from
// root/panel/A to root/panel/B gives common = 2: A gets an exit, B an enter, and root and panel
// hear nothing. With no target the chain is empty and everything hovered is exited.
void UISystem::processMove(const RaycastResult& current, PointerEventData& data) {
  SceneObject* target = current.gameObject.get();
  SceneObject* old = hoveredObject();
  // An unchanged target is not enough to stop here: if a hovered object was destroyed, its entry
  // is empty and the list must be rebuilt.
  if (target == old && std::all_of(hovered_.begin(), hovered_.end(), [](auto& r) { return bool(r); })) return;
  std::vector<SceneObject*> chain;  // target and ancestors, root first
  for (Transform* t = target ? &target->transform() : nullptr; t; t = t->parent())
    chain.insert(chain.begin(), &t->sceneObject());
  std::size_t common = 0;
  while (common < chain.size() && common < hovered_.size() && hovered_[common].get() == chain[common])
    ++common;
  // Exit the old objects that are not above the new one, innermost first.
  for (std::size_t i = hovered_.size(); i-- > common;)
    events::execute<IPointerExitHandler>(hovered_[i].get(),
                                         [&](IPointerExitHandler& h) { h.onPointerExit(data); });
  hovered_.resize(common);
  data.pointerEnter = Ref<SceneObject>(target);
  for (std::size_t i = common; i < chain.size(); ++i) {
    hovered_.push_back(Ref<SceneObject>(chain[i]));
    events::execute<IPointerEnterHandler>(chain[i], [&](IPointerEnterHandler& h) { h.onPointerEnter(data); });
  }
}

void UISystem::press(const RaycastResult& current, Vector2 position) {
  SceneObject* hit = current.gameObject.get();
  if (!hit) return;
  Canvas& owner = current.canvas->rootCanvas();
  Canvas::PointerState& st = owner.pointerState(0);
  PointerEventData& d = st.data;
  // Starts from a blank record so that no drag flag or target survives from the previous press.
  d = PointerEventData{};
  d.pointerId = 0;
  d.position = position;
  d.pressPosition = position;
  d.eligibleForClick = true;
  d.pointerCurrentRaycast = current;
  d.pointerPressRaycast = current;
  d.pointerEnter = current.gameObject;
  st.pressed = true;
  SceneObject* pressed =
      events::executeHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.onPointerDown(d); });
  SceneObject* clickHandler = events::getEventHandler<IPointerClickHandler>(hit);
  // If nothing took the pointer down, the click handler counts as the pressed object, so that
  // release still sends it a pointer up.
  if (!pressed) pressed = clickHandler;
  d.pointerPress = Ref<SceneObject>(pressed);
  d.rawPointerPress = current.gameObject;
  d.pointerClick = Ref<SceneObject>(clickHandler);
  // Looked up separately from the press target, so the two may differ: a button inside a draggable
  // panel can be pressed while the panel is the drag target.
  d.pointerDrag = Ref<SceneObject>(events::getEventHandler<IDragHandler>(hit));
}

void UISystem::release(const RaycastResult& current, Vector2 position) {
  Canvas* owner = pressHolder(0);
  if (!owner) return;
  Ref<Canvas> keep(owner);
  // The copy is taken and the canvas's state released before any handler runs, so the rest of this
  // method works only from the copy.
  PointerEventData d = owner->pointerState(0).data;  // handlers may disable the canvas
  owner->releasePointerState(0);
  d.position = position;
  d.pointerCurrentRaycast = current;
  events::execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.onPointerUp(d); });
  SceneObject* upHandler = events::getEventHandler<IPointerClickHandler>(current.gameObject.get());
  // A click needs the same handler at press and release, not the same object: pressing a button's
  // label and releasing on its icon both resolve to the button. A press that became a drag is no
  // longer eligible.
  if (d.eligibleForClick && d.pointerClick && d.pointerClick.get() == upHandler)
    events::execute<IPointerClickHandler>(upHandler, [&](IPointerClickHandler& h) { h.onPointerClick(d); });
  if (d.dragging && d.pointerDrag)
    events::execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.onEndDrag(d); });
}

void UISystem::drag(Vector2 position, Vector2 delta) {
  Canvas* owner = pressHolder(0);
  if (!owner) return;
  PointerEventData& d = owner->pointerState(0).data;
  d.position = position;
  d.delta = delta;
  SceneObject* dragTarget = d.pointerDrag.get();
  if (!dragTarget) return;
  // Distance is measured from the press position, not per frame, so slow movement adds up. From
  // (100, 100) to (106, 108) is exactly 10 and starts the drag.
  if (!d.dragging && (position - d.pressPosition).magnitude() >= kDragThreshold) {
    events::execute<IBeginDragHandler>(dragTarget, [&](IBeginDragHandler& h) { h.onBeginDrag(d); });
    d.dragging = true;
    // A drag takes the press away from a different handler: it gets its up, and no click.
    if (d.pointerPress.get() != dragTarget) {
      events::execute<IPointerUpHandler>(d.pointerPress.get(),
                                         [&](IPointerUpHandler& h) { h.onPointerUp(d); });
      // Cleared so that release() has no press target left to send a second pointer up to.
      d.pointerPress = nullptr;
      d.rawPointerPress = nullptr;
    }
    // Applies even when the pressed object is itself the drag target: once dragged, it gets no
    // click.
    d.eligibleForClick = false;
  }
  // Also runs in the frame the drag begins, right after onBeginDrag, with that frame's delta only
  // and not the whole distance since the press.
  if (d.dragging && delta.sqrMagnitude() > 0)
    events::execute<IDragHandler>(dragTarget, [&](IDragHandler& h) { h.onDrag(d); });
}

void UISystem::processPointer(const Input& input) {
  Vector2 pos = input.pointerPosition();
  // The first call has no earlier position to compare with, so its delta is zero, yet it counts as
  // moved and the raycast runs.
  Vector2 delta = pointerKnown_ ? pos - lastPointer_ : Vector2::zero();
  bool moved = !pointerKnown_ || delta.sqrMagnitude() > 0;
  bool down = input.getMouseButtonDown(0), up = input.getMouseButtonUp(0);
  // A still pointer with no button activity skips the raycast only while it is over a live object.
  // Over nothing it keeps looking, so UI that appears under a resting pointer is found.
  if (!moved && !down && !up && !pressHolder(0) && hoveredObject()) return;
  lastPointer_ = pos;
  pointerKnown_ = true;
  auto hits = raycastAll(pos);
  RaycastResult current = hits.empty() ? RaycastResult{} : hits.front();
  current.screenPosition = pos;
  PointerEventData moveData;
  moveData.pointerId = 0;
  moveData.position = pos;
  moveData.delta = delta;
  moveData.pointerCurrentRaycast = current;
  processMove(current, moveData);
  if (down) press(current, pos);
  // The order lets one frame carry several steps. Down and up together press and then release,
  // which can click. A move past the threshold together with an up starts the drag first, so
  // release() ends the drag instead of clicking.
  if (moved && !down) drag(pos, delta);
  if (up) release(current, pos);
}

void UISystem::onInput(World& world) { processPointer(world.input()); }

// ---- Layout ------------------------------------------------------------------------------------

void UISystem::updateLayout(World& world) {
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  canvasPass_.assign(canvases_.begin(), canvases_.end());  // scalers may add or remove canvases
  for (auto& ref : canvasPass_)
    if (Canvas* c = ref.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) {
      // The scaler runs before updateGeometry(), so the geometry is updated after this frame's
      // scale has been applied.
      if (CanvasScaler* s = c->sceneObject().getComponent<CanvasScaler>(); s && s->isActiveAndEnabled())
        s->applyScale();
      c->updateGeometry();
    }
  float dt = world.time().deltaTime(), udt = world.time().unscaledDeltaTime();
  std::erase_if(graphics_, [](const Ref<Graphic>& r) { return !r; });
  for (auto& g : graphics_) g->advanceFade(dt, udt);
  std::erase_if(layoutGroups_, [](const Ref<LayoutGroup>& r) { return !r; });
  layoutPass_.assign(layoutGroups_.begin(), layoutGroups_.end());
  // A group that reports a structure change is marked here, before the rebuild loop, so it is laid
  // out in this same pass.
  for (auto& ref : layoutPass_)
    if (LayoutGroup* g = ref.get(); g && g->isActiveAndEnabled() && g->takeStructureChange()) g->setDirty();
  // Rebuilding may mark more (a group resized by its parent); those run in the same pass.
  for (int round = 0; round < 4 && !dirtyLayouts_.empty(); ++round) {
    // The list is moved out before iterating, so marks made during a rebuild go into the emptied
    // member and are handled in the next round.
    auto dirty = std::move(dirtyLayouts_);
    dirtyLayouts_.clear();
    for (auto& ref : dirty)
      if (RectTransform* rt = ref.get(); rt && rt->sceneObject().activeInHierarchy())
        world.guarded(*rt, "layout rebuild", [&] { LayoutRebuilder::forceRebuildLayoutImmediate(*rt); });
    // The results are dropped on purpose: changes reported now came up before or during the
    // rebuilds, and leaving them pending would mark the groups again next frame.
    for (auto& ref : layoutPass_)
      if (LayoutGroup* g = ref.get(); g && g->isActiveAndEnabled()) g->takeStructureChange();
  }
  // Marks left after four rounds are discarded, so groups that keep marking each other cost a
  // bounded amount per frame.
  dirtyLayouts_.clear();
  canvasPass_.clear();
  layoutPass_.clear();
}

void UISystem::onLayout(World& world) { updateLayout(world); }

void UISystem::onRender(World& world) {
  // Runs after the RenderSystem's cameras (UISystem::of makes that system first).
  RenderSystem* rs = world.findSystem<RenderSystem>();
  if (!rs || !rs->renderer()) return;
  rs->renderer()->setRenderTarget(nullptr);
  render(world, *rs->renderer());
}

UISystem& UISystem::of(World& world) {
  world.system<RenderSystem>();
  return world.system<UISystem>();
}

Vector2 uiScreenSize(World& world) {
  RenderSystem& rs = world.system<RenderSystem>();
  return {static_cast<float>(rs.screenWidth()), static_cast<float>(rs.screenHeight())};
}

// ---- Drawing -----------------------------------------------------------------------------------

void UISystem::buildList(Group& g, UIDrawList& list) {
  // Canvas and camera are refreshed before the early return below. The mesh is in world space, so
  // a moving camera needs no new mesh, but its view must still be current.
  list.canvas = Ref<Canvas>(g.sorting);
  list.camera = g.root->eventCamera();
  const float pixelScale = g.root->scaleFactor();
  // First the key: each graphic's kept quads and where and how they are drawn.
  list.nextKey.clear();
  for (Graphic* gr : g.graphics) {
    // Graphics without quads stay out of the key and, by the same test in the second loop, out of
    // the mesh; they do not split a texture run either.
    if (gr->meshVertices(pixelScale).empty()) continue;
    list.nextKey.add(gr);
    list.nextKey.add(gr->meshRevision());
    list.nextKey.add(gr->transform().localToWorldMatrix());
    list.nextKey.add(gr->tint());
    list.nextKey.add(gr->mainTexture().get());
  }
  // Unchanged (revisions are never reused, so a new graphic at an old address differs too): the
  // mesh, and the GPU's copy of it, stay as they are.
  if (list.nextKey == list.key) return;
  // Swapping keeps both keys' storage in use: the old key's buffer is cleared and refilled on the
  // next call.
  std::swap(list.key, list.nextKey);
  list.textures.clear();
  list.graphics.clear();
  list.positions.clear();
  list.uvs.clear();
  list.colors.clear();
  // Counts the sub-meshes in use. list.subMeshes may be longer, because index buffers from a
  // larger earlier mesh are kept for reuse.
  std::size_t runs = 0;
  for (Graphic* gr : g.graphics) {
    const std::vector<UIVertex>& verts = gr->meshVertices(pixelScale);
    if (verts.empty()) continue;
    list.graphics.push_back(Ref<Graphic>(gr));
    std::shared_ptr<Texture> tex = gr->mainTexture();
    // Only neighbours with the same texture share a sub-mesh. Textures A, A, B, A give three runs,
    // since merging the last A into the first would draw it below B.
    if (runs == 0 || list.textures.back() != tex) {
      list.textures.push_back(tex);
      if (list.subMeshes.size() <= runs) list.subMeshes.emplace_back();
      list.subMeshes[runs++].clear();
    }
    Matrix4x4 m = gr->transform().localToWorldMatrix();
    Color tint = gr->tint();
    auto base = static_cast<std::uint32_t>(list.positions.size());
    for (const UIVertex& v : verts) {
      list.positions.push_back(m.multiplyPoint3x4(v.position));
      list.uvs.push_back(v.uv);
      list.colors.push_back(v.color * tint);
    }
    auto& idx = list.subMeshes[runs - 1];
    // Four vertices make two triangles. With base 8, the second quad has b = 12 and adds 12, 13,
    // 14 and 12, 14, 15.
    for (std::uint32_t q = 0; q < verts.size() / 4; ++q) {
      std::uint32_t b = base + q * 4;
      idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
  }
  list.mesh.setVertexData(list.positions, list.uvs, list.colors);
  list.mesh.setSubMeshCount(static_cast<int>(runs));
  for (std::size_t s = 0; s < runs; ++s) list.mesh.setTrianglesFrom(list.subMeshes[s], static_cast<int>(s));
}

const std::vector<UIDrawList>& UISystem::buildDrawLists() {
  std::span<Group> groups = collectGroups();
  // Lists are matched to groups by position, not by canvas. When the order changes, the keys
  // differ and the affected meshes are made again.
  if (drawLists_.size() > groups.size()) drawLists_.resize(groups.size());
  while (drawLists_.size() < groups.size()) drawLists_.emplace_back();
  for (std::size_t gi = 0; gi < groups.size(); ++gi) buildList(groups[gi], drawLists_[gi]);
  return drawLists_;
}

void UISystem::render(World& world, Renderer& renderer) {
  renderer.flush();  // the 3D pass's transparent draws go below the UI
  buildDrawLists();
  const PixelRect full{0, 0, renderer.targetWidth(), renderer.targetHeight()};
  for (UIDrawList& list : drawLists_) {
    if (list.mesh.subMeshCount() == 0) continue;
    Matrix4x4 view, projection;
    if (list.camera) {
      const Rect& r = list.camera->pixelRect;
      renderer.setViewport({static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                            static_cast<int>(r.height)});
      view = list.camera->view;
      projection = list.camera->projection;
    } else {
      renderer.setViewport(full);
      // Overlay vertices are screen pixels.
      Vector2 screen = uiScreenSize(world);
      // Falls back to the target's size when the screen size is zero, which would otherwise give a
      // projection of no width or height. On a 540 x 960 screen the vertex (270, 480) lands in the
      // centre.
      float w = screen.x > 0 ? screen.x : static_cast<float>(full.width);
      float h = screen.y > 0 ? screen.y : static_cast<float>(full.height);
      projection = Matrix4x4::ortho(0, w, 0, h, -100000, 100000);
    }
    // The pool grows to the largest number of sub-meshes seen in one list and is shared by all
    // lists, so the texture is set again before each draw.
    while (materials_.size() < static_cast<std::size_t>(list.mesh.subMeshCount()))
      materials_.push_back(std::make_unique<Material>(ShaderKind::UIOverlay, "UI/Overlay"));
    // Without culling, quads mirrored by a negative scale or seen from behind still show.
    for (auto& m : materials_) m->setCullMode(CullMode::Off);
    for (int s = 0; s < list.mesh.subMeshCount(); ++s) {
      Material& m = *materials_[static_cast<std::size_t>(s)];
      m.setMainTexture(Ref<Texture>(list.textures[static_cast<std::size_t>(s)].get()));
      // The model matrix is identity because buildList() has already put the vertices in world
      // space.
      renderer.draw(list.mesh, s, m, Matrix4x4::identity(), view, projection, DirectionalLight{});
    }
  }
  // Camera canvases narrow the viewport to their own rectangle, so the full one is restored for
  // whatever draws next.
  renderer.setViewport(full);
}

}  // namespace engine

}  // namespace pelmora
