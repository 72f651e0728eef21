// Scene-graph helpers: destroying, finding, creating and attaching, layers, activity, timing.
#include "foundation/SceneHelper.h"

#include "foundation/CaseFolding.h"

namespace pelmora {

namespace {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;

/// Decodes one UTF-8 sequence at `i`. A malformed byte comes back outside the Unicode range, so
/// it only ever matches the same malformed byte.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  // The lead byte's high bits give the number of continuation bytes: 0 to 3, or -1 for a byte that
  // cannot start a sequence. On success `i` moves past the whole sequence. The caller must pass
  // `i` below s.size().
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  // Consumes just the one byte, so decoding resumes at the next byte and a loop over the string
  // still advances. A stray 0xFF becomes 0x1100FF.
  auto raw = [&] {
    ++i;
    return static_cast<char32_t>(0x110000 + b);
  };
  if (extra == 0) {
    ++i;
    return b;
  }
  // The length test comes before the loop, so a sequence cut off by the end of the string is not
  // read past its last byte.
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return raw();
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes. For
  // C3 A9, C3 leaves 3, and (3 << 6) | 0x29 gives 0xE9, "é".
  char32_t cp = b & (0x3F >> extra);
  for (std::size_t k = 1; k <= static_cast<std::size_t>(extra); ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return raw();
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// Each string has its own index because two code points that fold alike can differ in byte length:
// the Kelvin sign takes three bytes, the "k" it folds to takes one. For the same reason byte
// lengths cannot be compared up front.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (unicode::simpleCaseFold(nextCodePoint(a, i)) != unicode::simpleCaseFold(nextCodePoint(b, j)))
      return false;
  // Both strings must be used up: "ab" against "abc" leaves the loop with j at 2 of 3 and is
  // unequal. Two empty names are equal.
  return i == a.size() && j == b.size();
}

/// Pre-order, child order, inactive included; the first transform whose name matches.
template <class Match>
Transform* findFirst(Transform& tr, const Match& match) {
  // The node is tested before its children, and one child's whole subtree before the next child. A
  // match deep under the first child therefore wins over the second child itself.
  if (match(tr.sceneObject().name())) return &tr;
  for (Transform* child : tr.children())
    if (Transform* t = findFirst(*child, match)) return t;
  return nullptr;
}

/// Deactivates and destroys the children of `parent`, last first, except those `skip` keeps.
template <class Skip, class Kill>
void destroyChildren(SceneObject& parent, const Skip& skip, const Kill& kill) {
  Transform& tr = parent.transform();
  // Counting down keeps the remaining indices valid when `kill` removes a child from the list at
  // once, as happens in editing mode.
  for (int i = tr.childCount() - 1; i >= 0; --i) {
    // A child's onDisable may itself change the child list; never index past its end.
    if (i >= tr.childCount()) continue;
    // Held as a Ref because deactivation runs hooks that may destroy the child; the test before
    // `kill` depends on it. `skip` is asked first, so a kept child is not even deactivated.
    Ref<SceneObject> child(tr.getChild(i).sceneObject());
    if (skip(*child)) continue;
    child->setActive(false);
    if (child) kill(*child);
  }
}

}  // namespace

// Common end of the Destroy overloads. Ownership is settled first, because only an object with a
// world has a playing state to choose between deferred and immediate destruction.
void SceneHelper::destroyObject(engine::Object& o) {
  engine::World* world = o.worldPtr();
  if (!world) {
    // A loaded asset or a texture made at run time: no world to destroy it, so it is released.
    o.release();
    return;
  }
  if (world->isPlaying())
    world->destroy(o);
  else
    world->destroyImmediate(o);
}

void SceneHelper::Destroy(Ref<SceneObject> go) {
  if (SceneObject* o = go.get()) destroyObject(*o);
}

void SceneHelper::destroyAllChilds(Ref<SceneObject> parent) {
  SceneObject* p = parent.get();
  if (!p) return;
  destroyChildren(
      *p, [](SceneObject&) { return false; }, [](SceneObject& c) { Destroy(c); });
}

void SceneHelper::DestroyAllChilds(Ref<SceneObject> parent) {
  SceneObject& p = required(parent, "DestroyAllChilds", "parent");
  destroyChildren(
      p, [](SceneObject&) { return false; },
      [](SceneObject& c) {
        // Queued for the end of the frame in editing mode too, where destroy() would act at once.
        engine::World& w = c.world();
        // The flag is raised just around destroy() and then put back, so an editing world returns
        // to editing. The child's deactivation has already run under the real flag.
        const bool playing = w.isPlaying();
        w.setPlaying(true);
        w.destroy(c);
        w.setPlaying(playing);
      });
}

void SceneHelper::destroyAllChildsUinsgParam(Ref<SceneObject> parent,
                                             const std::vector<std::string>& ignoreName) {
  SceneObject& p = required(parent, "destroyAllChildsUinsgParam", "parent");
  destroyChildren(
      p,
      [&](SceneObject& c) {
        // One matching entry is enough to keep the child. With an empty list nothing is kept and
        // the call clears all children.
        for (const std::string& n : ignoreName)
          if (n == c.name()) return true;
        return false;
      },
      [](SceneObject& c) { Destroy(c); });
}

Ref<SceneObject> SceneHelper::findChild(Ref<SceneObject> obj, std::string_view name) {
  SceneObject& o = required(obj, "findChild", "obj");
  Transform* t = findFirst(o.transform(), [&](const std::string& n) { return equalsIgnoreCase(n, name); });
  return t ? Ref<SceneObject>(t->sceneObject()) : Ref<SceneObject>();
}

Ref<Transform> SceneHelper::findTransform(Ref<SceneObject> obj, std::string_view name) {
  SceneObject& o = required(obj, "findTransform", "obj");
  return findFirst(o.transform(), [&](const std::string& n) { return n == name; });
}

Ref<Transform> SceneHelper::FindByName(Ref<Transform> tr, std::string_view name) {
  Transform& t = required(tr, "FindByName", "tr");
  return findFirst(t, [&](const std::string& n) { return n == name; });
}

std::string SceneHelper::getPath(Ref<Transform> tr, std::string_view token) {
  Transform& t = required(tr, "getPath", "tr");
  std::string path = t.sceneObject().name();
  // Each ancestor is put in front of what is built so far. For C under B under A and token "/",
  // the path grows from "C" to "B/C" to "A/B/C". A top-level object gives its bare name, without a
  // token.
  for (Transform* p = t.parent(); p; p = p->parent())
    path = p->sceneObject().name() + std::string(token) + path;
  return path;
}

Transform& SceneHelper::createChild(Ref<Transform> tr, std::string name, engine::Vector3 pos) {
  Transform* parent = tr.get();
  // Without a parent there is no object to take the world from, so a current world must exist.
  engine::World& world = parent ? parent->world() : engine::World::require();
  Transform& child = world.createObject(std::move(name), parent).transform();
  // Set once the object is already under its parent, so `pos` is measured in the parent's space.
  child.setLocalPosition(pos);
  child.setLocalRotation(engine::Quaternion::identity());
  child.setLocalScale(engine::Vector3::one());
  return child;
}

void SceneHelper::addChild(Ref<SceneObject> parent, Ref<SceneObject> go) {
  if (!parent || !go) return;
  Transform& t = go->transform();
  t.setParent(&parent->transform(), true);
  if (!go || !parent) return;  // a hook run by the move destroyed one of them
  // The move preserved the world placement; these three lines replace it, so `go` ends up exactly
  // on its parent. They must follow setParent, which would otherwise recompute the local values.
  t.setLocalPosition(engine::Vector3::zero());
  t.setLocalRotation(engine::Quaternion::identity());
  t.setLocalScale(engine::Vector3::one());
  go->setLayer(parent->layer());
}

void SceneHelper::setLayer(int newLayer, Ref<SceneObject> obj) {
  if (SceneObject* o = obj.get()) setLayer(newLayer, Ref<Transform>(o->transform()));
}

// Recurses through the child list whatever each child's activity, so hidden parts of the subtree
// change layer too.
void SceneHelper::setLayer(int newLayer, Ref<Transform> tr) {
  Transform* t = tr.get();
  if (!t) return;
  t->sceneObject().setLayer(newLayer);
  for (Transform* child : t->children()) setLayer(newLayer, Ref<Transform>(child));
}

void SceneHelper::setActive(Ref<engine::Component> comp, bool onoff) {
  if (engine::Component* c = comp.get()) c->sceneObject().setActive(onoff);
}

void SceneHelper::setActiveSafe(Ref<SceneObject> obj, bool onoff) {
  if (SceneObject* o = obj.get()) o->setActive(onoff);
}

// Both parameters are taken by value, so they live in the coroutine's own frame and stay valid
// through the wait, after the caller's variables are gone.
engine::Coroutine SceneHelper::delayed(float delay, std::function<void()> call) {
  co_await engine::waitSeconds(delay);
  // Tested only after the wait, so an empty callback raises its error inside the running sequence,
  // `delay` seconds later, and not at the call that created it.
  if (!call) throw engine::ArgumentError("SceneHelper.delayed was given no callback.");
  call();
}

}  // namespace pelmora
