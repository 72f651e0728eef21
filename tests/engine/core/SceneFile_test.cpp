// Scene and template files that are wrong in every way a file can be: each is refused with an
// error naming the file and the JSON path, and leaves no object of its own behind.
#include "engine/core/SceneFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TestComponents.h"
#include "engine/core/Assets.h"
#include "engine/core/ReflectionJson.h"
#include "engine/core/World.h"

using namespace pelmora;

using namespace engine;

namespace {

// One field for each kind of reading under test: a float, an int, a reference with its own reader
// and a list of references.
class Tuned : public Component {
 public:
  float speed = 1;
  int count = 0;
  Ref<SceneObject> picked;  // read by a custom reader
  std::vector<Ref<SceneObject>> list;
};

}  // namespace

PELMORA_COMPONENT(Tuned, "SceneFileTest.Tuned") {
  t.field("speed", &Tuned::speed);
  t.field("count", &Tuned::count);
  // Hands over to the standard codec, so the value is read as usual; what differs is that the
  // field is registered with a reader of its own.
  t.field("picked", &Tuned::picked, [](Tuned& c, const nlohmann::json& j, LoadContext& ctx) {
    reflect::Codec<Ref<SceneObject>>::read(j, c.picked, ctx);
  });
  t.field("list", &Tuned::list);
}

namespace {

// Counts only occupied slots, as the table can also hold empty ones and its size would not show
// whether an object was left behind.
std::size_t liveObjects() {
  std::size_t n = 0;
  for (const auto& slot : detail::currentSlotTable().slots)
    if (slot.object) ++n;
  return n;
}

class SceneFile : public ::testing::Test {
 protected:
  void SetUp() override { Assets::setRoot(PELMORA_TEST_DATA); }
  void TearDown() override { Assets::setRoot(""); }

  /// Reads `text` as "Bad.json" and returns the error message ("" when it reads), checking that
  /// a failed read leaves the live objects as they were.
  std::string error(const std::string& text) {
    const std::size_t before = liveObjects();
    try {
      // Parsing sits inside the try as well, so errors of the JSON parser and of the scene reader
      // come back the same way.
      auto roots = scenefile::read(world, scenefile::parse(text, "Bad.json"), "Bad.json");
      // Clears away what a good file made, so the next call on the same world starts without it.
      for (SceneObject* r : roots) world.destroyImmediate(*r);
      return "";
    } catch (const AssetError& e) {
      // By now the exception has left read(), so its cleanup must be complete. EXPECT is used
      // because ASSERT cannot return from a function that yields a string.
      EXPECT_EQ(liveObjects(), before) << "objects left behind by: " << e.what();
      return e.what();
    }
  }
  // The fields follow the type directly, so a non-empty argument must begin with a comma, as in `,
  // "count": 3.0`.
  static std::string tuned(const std::string& fields) {
    return R"({"objects": [{"name": "T", "components": [{"type": "SceneFileTest.Tuned")" + fields + "}]}]}";
  }
  // Depth counts the leaf: 3 gives N, N, Leaf, with two wrappers opened and two closed. It is
  // built in loops, so a depth of 10000 costs no stack here.
  static std::string nestedObjects(int depth) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < depth - 1; ++i) s += R"({"name": "N", "children": [)";
    s += R"({"name": "Leaf"})";
    for (int i = 0; i < depth - 1; ++i) s += "]}";
    return s + "]}";
  }

  World world;
};

TEST_F(SceneFile, TemplateCyclesAreRefusedWithTheChainOfFiles) {
  // Taken once before all cases, so an object leaked by the first load would also show after the
  // second.
  const std::size_t before = liveObjects();
  // Templates are asked for without the extension, but messages carry it. The error is placed in
  // the file holding the reference that closes the loop: loading CycleA fails inside CycleB, which
  // points back to it.
  const std::pair<const char*, const char*> cases[] = {
      {"Prefabs/CycleA",
       "Prefabs/CycleB.json: /objects/0/components/0/target: \"Prefabs/CycleA.json\" contains itself: "
       "Prefabs/CycleA.json -> Prefabs/CycleB.json -> Prefabs/CycleA.json"},
      {"Prefabs/SelfCycle",
       "Prefabs/SelfCycle.json: /objects/0/components/0/target: \"Prefabs/SelfCycle.json\" contains itself: "
       "Prefabs/SelfCycle.json -> Prefabs/SelfCycle.json"},
  };
  for (auto [path, message] : cases) {
    try {
      world.assets().loadTemplate(path);
      ADD_FAILURE() << path << " loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_EQ(liveObjects(), before) << path;
  }
  // The failed loads leave nothing marked as being read.
  EXPECT_NE(world.assets().loadTemplate("Prefabs/Pair"), nullptr);
}

TEST_F(SceneFile, NestingBeyondTheLimitsIsAnErrorNotAStackOverflow) {
  // 200 is the deepest nesting accepted. The object at depth d sits 2d + 1 JSON levels down, so
  // this one is at 401, within the parser's limit of 512.
  EXPECT_EQ(error(nestedObjects(200)), "");
  EXPECT_EQ(
      error(nestedObjects(201)),
      "Bad.json: /objects/0/children/0/children/0/.../children/0/children/0: objects nested deeper than 200 "
      "levels");
  // 201 objects reach JSON level 403 and meet the object limit, but 10000 would reach level 20001,
  // so the parser's own limit of 512 stops them first. Long paths are shortened to their first six
  // and last four steps.
  EXPECT_EQ(
      error(nestedObjects(10000)),
      "Bad.json: /objects/0/children/0/children/0/.../children/0/children/0: values nested deeper than 512 "
      "levels");
  // The scene itself is valid and empty; depth is refused even under a key that describes no
  // object.
  const std::string arrays =
      R"({"objects": [], "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(error(arrays), "Bad.json: /x/0/0/0/0/0/.../0/0/0/0: values nested deeper than 512 levels");
}

TEST_F(SceneFile, NumbersMustFitTheirField) {
  // A number written with a fraction of zero counts as whole, so 3.0 fits the int field, whereas
  // 2.5 below does not.
  EXPECT_EQ(error(tuned(R"(, "speed": 2.5, "count": 3.0)")), "");
  // The values sit where a narrowing conversion would go wrong. 1e308 fits a double but not a
  // float, -2147483649 is one below the smallest int, and layer 4294967296 is 2^32, which would
  // wrap to the valid layer 0 in 32 bits. 1e400 does not fit even a double, so the parser refuses
  // it.
  const std::pair<std::string, std::string> cases[] = {
      {tuned(R"(, "speed": 1e308)"),
       "Bad.json: /objects/0/components/0/speed: 1e+308 is out of range (a finite number is needed)"},
      {tuned(R"(, "count": 1e30)"),
       "Bad.json: /objects/0/components/0/count: 1e+30 is out of range for this field"},
      {tuned(R"(, "count": 3000000000)"),
       "Bad.json: /objects/0/components/0/count: 3000000000 is out of range for this field"},
      {tuned(R"(, "count": -2147483649)"),
       "Bad.json: /objects/0/components/0/count: -2147483649 is out of range for this field"},
      {tuned(R"(, "count": 2.5)"),
       "Bad.json: /objects/0/components/0/count: expected a whole number, got 2.5"},
      {R"({"objects": [{"position": [0, 1e39, 0]}]})",
       "Bad.json: /objects/0/position: 1e+39 is out of range (a finite number is needed)"},
      {R"({"objects": [{"layer": 4294967296}]})", "Bad.json: /objects/0/layer: unknown layer 4294967296"},
      // Errors the JSON parser finds name the path it had reached and the line.
      {tuned(R"(, "speed": 1e400)"),
       "Bad.json: /objects/0/components/0/speed: line 1, column 89: number overflow parsing '1e400'"},
      {"{\"objects\": [\n  {\"name\": \"A\"},\n  {\"name\": tru}\n]}",
       "Bad.json: /objects/1/name: line 3, column 16: syntax error while parsing value - invalid literal; "
       "last "
       "read: '\"name\": tru}'"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(error(text), message) << text;
}

// In the first case root A is already complete when a component under B fails, so cleanup must
// cover earlier roots as well as the tree being built.
TEST_F(SceneFile, AFailureInsideATreeDestroysTheWholeTree) {
  // Each fails below a root that was already made; error() checks the live count.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C", "components": [{"type": "Nope"}]}]}]})",
       "Bad.json: /objects/1/children/0/components/0: unknown component type \"Nope\""},
      {R"({"objects": [{"name": "A", "children": [{"children": [{"layer": 40}]}]}]})",
       "Bad.json: /objects/0/children/0/children/0/layer: unknown layer 40"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B"}, 7]}]})",
       "Bad.json: /objects/0/children/1: an object must be a JSON object"},
      {R"({"objects": [{"name": "A", "children": [{"components": [{"type": "Recorder", "target": {"ref": 9}}]}]}]})",
       "Bad.json: /objects/0/children/0/components/0/target: no object with id 9 in this file"},
  };
  for (auto [text, message] : cases) EXPECT_EQ(error(text), message);
}

TEST_F(SceneFile, CustomReaderReferencesAreRemappedInCopies) {
  // Both references name id 2, the child written after the component, so they can be resolved only
  // once that object is known.
  auto roots = scenefile::read(world,
                               scenefile::parse(R"({"objects": [{"id": 1, "name": "Root", "components": [
                                   {"type": "SceneFileTest.Tuned", "picked": {"ref": 2}, "list": [{"ref": 2}]}],
                                   "children": [{"id": 2, "name": "Inner"}]}]})",
                                                "Copy.json"),
                               "Copy.json");
  // The original stays alive beside the copy, so a reference that was not remapped would still be
  // valid and merely point into the wrong tree.
  Ref<SceneObject> made = world.instantiate(*roots.at(0));
  ASSERT_TRUE(made);
  SceneObject& copy = *made;
  const Tuned* t = copy.getComponent<Tuned>();
  ASSERT_NE(t, nullptr);
  SceneObject* inner = &copy.transform().getChild(0).sceneObject();
  // Compares addresses, because the original's child has the same name and a check by name would
  // pass for either.
  EXPECT_EQ(t->picked.get(), inner);
  EXPECT_EQ(t->list.at(0).get(), inner);
}

TEST_F(SceneFile, AMissingReferenceNamesItsComponentFieldAndObject) {
  // Runs the given use and returns the text of the missing reference error, or "no error" so that
  // a use that goes through fails the comparison.
  auto message = [](auto&& use) {
    try {
      use();
    } catch (const MissingReferenceError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  SceneObject& holder = world.createObject("Holder");
  Tuned& t = holder.addComponent<Tuned>();
  // The arrow itself throws, before name() is called; the message finds the component, field and
  // holder although the code names only the field.
  EXPECT_EQ(message([&] { (void)t.picked->name(); }),
            "The reference SceneFileTest.Tuned.picked on 'Holder' is empty (it was never assigned).");
  SceneObject& other = world.createObject("Other");
  t.list = {Ref<SceneObject>(other), Ref<SceneObject>()};
  // An element of a list is reported with its index; element 0 is assigned, so only [1] is empty.
  EXPECT_EQ(message([&] { (void)t.list[1]->name(); }),
            "The reference SceneFileTest.Tuned.list[1] on 'Holder' is empty (it was never assigned).");
  t.picked = other;
  // Destroys at once, with no step of the world needed. The reference was assigned before, so its
  // message must speak of a destroyed object and not of one never assigned.
  world.destroyImmediate(other);
  EXPECT_EQ(
      message([&] { (void)t.picked->name(); }),
      "The object of the reference SceneFileTest.Tuned.picked on 'Holder' has been destroyed but you are "
      "still trying to access it.");
  // A reference outside any component field keeps the plain message.
  Ref<SceneObject> local;
  EXPECT_EQ(message([&] { (void)local->name(); }), "The reference is empty (it was never assigned).");
}

}  // namespace
