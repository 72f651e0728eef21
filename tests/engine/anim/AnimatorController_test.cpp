/*
 * Checks how an AnimatorController is made, both by parsing JSON and by calls in code. Parsing
 * gets the JSON text, the asset's name for error messages and an optional loader that returns the
 * text of clips named by path. The result links its parts by index: state names become positions
 * in states(), so the checks compare small integers. Bad JSON must throw an AssetError whose text
 * holds the expected place and reason, while bad indices passed in code must throw an
 * ArgumentError.
 */
#include "engine/anim/AnimatorController.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/base/Errors.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

TEST(AnimatorController, ReadsStatesParametersTransitionsAndSharedClipPaths) {
  // Counts loader calls per path, so a second load of the shared clip would show up as 2.
  std::map<std::string, int> loads;
  auto loader = [&](std::string_view path) {
    ++loads[std::string(path)];
    return std::string(R"({"loop": true, "tracks": [{"position": [[0, 0, 0, 0], [1, 1, 0, 0]]}]})");
  };
  AnimatorController c = AnimatorController::parse(R"({
    "parameters": [ {"name": "dive", "type": "bool", "default": true}, {"name": "hit", "type": "trigger"},
                    {"name": "speed", "type": "float", "default": 0.5}, {"name": "lap", "type": "int", "default": 3} ],
    "defaultState": "swim",
    "states": [
      {"name": "idle", "clip": "Anim/Loop", "transitions": [{"to": "swim", "conditions": [{"param": "lap", "equals": 2}]}]},
      {"name": "swim", "clip": "Anim/Loop", "speed": 2,
       "transitions": [{"to": "idle", "exitTime": 0.9, "conditions": [{"param": "speed", "less": 0.1}, {"param": "dive"}]}]},
      {"name": "damage", "clip": {"length": 0.5}}
    ],
    "anyState": [{"to": "damage", "conditions": [{"param": "hit"}]}]
  })",
                                                   "Anim/Swimmer", loader);
  EXPECT_EQ(loads["Anim/Loop"], 1);  // two states, one clip
  ASSERT_EQ(c.states().size(), 3u);
  // One clip comes from the path that idle and swim share, the other is the inline clip of damage.
  ASSERT_EQ(c.clips().size(), 2u);
  // The name "swim" resolves to index 1. Using a state other than the first shows that the key was
  // read, since the first state is the default when nothing is set.
  EXPECT_EQ(c.defaultState(), 1);
  EXPECT_EQ(c.clipOf(0), c.clipOf(1));
  EXPECT_EQ(c.clipOf(2)->name(), "damage");  // inline clips are named after their state
  EXPECT_EQ(c.clipOf(1)->name(), "Anim/Loop");
  EXPECT_FLOAT_EQ(c.states()[1].speed, 2.0f);
  EXPECT_TRUE(c.parameters()[0].defaultBool);
  EXPECT_EQ(c.parameters()[3].defaultInt, 3);

  const AnimatorTransition& t = c.states()[1].transitions[0];
  EXPECT_EQ(t.destination, 0);
  EXPECT_FLOAT_EQ(*t.exitTime, 0.9f);
  ASSERT_EQ(t.conditions.size(), 2u);
  EXPECT_EQ(t.conditions[0].mode, AnimatorConditionMode::Less);
  // A condition that names a parameter without a comparison becomes Set, here for the bool "dive".
  EXPECT_EQ(t.conditions[1].mode, AnimatorConditionMode::Set);
  EXPECT_EQ(c.states()[0].transitions[0].conditions[0].mode, AnimatorConditionMode::Equals);
  // Thresholds are floats even for an int parameter, so "equals": 2 on "lap" is stored as 2.0.
  EXPECT_FLOAT_EQ(c.states()[0].transitions[0].conditions[0].threshold, 2.0f);
  ASSERT_EQ(c.anyStateTransitions().size(), 1u);
  EXPECT_EQ(c.anyStateTransitions()[0].destination, 2);
}

TEST(AnimatorController, BadAssetsNameTheFileAndPath) {
  // Offers two ways to fail: Anim/Broken returns valid JSON whose "tracks" is not an array, and
  // other paths throw as a missing asset would. Both must come back with the place in the
  // controller that named the clip.
  auto loader = [](std::string_view path) -> std::string {
    if (path == "Anim/Broken") return R"({"tracks": 3})";
    throw AssetError("asset not found: " + std::string(path));
  };
  // A fragment without outer braces. Cases that need typed parameters put "{" before it and
  // continue with the states after it.
  const char* params =
      R"("parameters": [{"name": "f", "type": "float"}, {"name": "t", "type": "trigger"}, {"name": "b", "type": "bool"}])";
  struct Case {
    std::string json;
    // Part of the expected error text, not always the whole of it, so a case may leave out the
    // file name or the start of the path.
    const char* message;
  } cases[] = {
      {R"({"states": []})", "Anim/C at /states: a controller needs at least one state"},
      {R"({})", "Anim/C at /: missing \"states\""},
      {R"({"states": [{"name": "a"}, {"name": "a"}]})",
       "Anim/C at /states/1: animator state 'a' is declared twice"},
      {R"({"states": [{"name": "a", "speed": -1}]})", "Anim/C at /states/0/speed: speed must be 0 or more"},
      {R"({"states": [{"name": "a", "transitions": [{"to": "b", "exitTime": 1}]}]})",
       "Anim/C at /states/0/transitions/0/to: no state named \"b\""},
      {R"({"states": [{"name": "a", "transitions": [{"to": "a"}]}]})",
       "Anim/C at /states/0/transitions/0: a transition needs \"conditions\" or \"exitTime\""},
      {R"({"states": [{"name": "a", "transitions": [{"to": "a", "exitTime": -0.5}]}]})",
       "exit time must be 0 or more"},
      {R"({"states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"param": "x"}]}]}]})",
       "/states/0/transitions/0/conditions/0/param: no parameter named \"x\""},
      {std::string("{") + params +
           R"(, "states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"param": "f", "equals": 1}]}]}]})",
       "\"equals\" needs a bool or int parameter (\"f\" is a float)"},
      {std::string("{") + params +
           R"(, "states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"param": "t", "greater": 1}]}]}]})",
       "\"greater\" and \"less\" need a float or int parameter"},
      {std::string("{") + params +
           R"(, "states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"param": "f"}]}]}]})",
       "needs \"equals\", \"greater\" or \"less\""},
      {std::string("{") + params +
           R"(, "states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"param": "b", "equals": 1}]}]}]})",
       "conditions/0/equals: expected true or false"},
      {std::string("{") + params +
           R"(, "states": [{"name": "a", "transitions": [{"to": "a", "conditions": [{"param": "f", "less": 1, "greater": 0}]}]}]})",
       "a condition takes one of"},
      {R"({"parameters": [{"name": "t", "type": "trigger", "default": true}], "states": [{"name": "a"}]})",
       "Anim/C at /parameters/0/default: a trigger has no default"},
      {R"({"parameters": [{"name": "t", "type": "string"}], "states": [{"name": "a"}]})",
       "Anim/C at /parameters/0/type: unknown parameter type \"string\""},
      {R"({"parameters": [{"name": "t", "type": "int"}, {"name": "t", "type": "int"}], "states": [{"name": "a"}]})",
       "Anim/C at /parameters/1: animator parameter 't' is declared twice"},
      {R"({"states": [{"name": "a", "clip": "Anim/Missing"}]})",
       "Anim/C at /states/0/clip: asset not found: Anim/Missing"},
      {R"({"states": [{"name": "a", "clip": "Anim/Broken"}]})",
       "Anim/C at /states/0/clip: Anim/Broken at /tracks: expected an array"},
      {R"({"states": [{"name": "a", "clip": {"loop": 1}}]})",
       "Anim/C at /states/0/clip/loop: expected true or false"},
      {R"({"states": [{"name": "a", "clip": 4}]})",
       "Anim/C at /states/0/clip: expected a clip asset path or a clip object"},
      {R"({"states": [{"name": "a"}], "defaultState": "b"})",
       "Anim/C at /defaultState: no state named \"b\""},
      {R"({"states": [{"name": "a"}], "anyState": [{"to": "a", "exittime": 1}]})",
       "Anim/C at /anyState/0/exittime: unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      AnimatorController::parse(c.json, "Anim/C", loader);
      // Reached when parse accepts the bad JSON. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // With no loader passed, a clip given by path cannot be read and parsing fails. Inline clips do
  // not need one.
  EXPECT_THROW(AnimatorController::parse(R"({"states": [{"name": "a", "clip": "Anim/X"}]})", "Anim/C"),
               AssetError);
}

TEST(AnimatorController, BuildingInCodeChecksReferences) {
  AnimatorController c;
  // The add calls return the new item's index, which later calls use to refer to it.
  int dive = c.addParameter({"dive", AnimatorParameterType::Bool});
  int idle = c.addState("idle");
  // The first state added becomes the default without a call to setDefaultState.
  EXPECT_EQ(c.defaultState(), idle);
  EXPECT_THROW(c.addState("swim", 5), ArgumentError);
  // State 7 does not exist, as idle is the sole state. The exit time of 1 rules out the other
  // complaint, a transition with neither conditions nor exit time.
  EXPECT_THROW(c.addTransition(idle, {7, {}, 1.0f}), ArgumentError);
  // A bool has no order, so Greater is refused. The accepted call below differs in the mode alone,
  // which pins the error on it.
  EXPECT_THROW(c.addTransition(idle, {idle, {{dive, AnimatorConditionMode::Greater, 0, true}}, {}}),
               ArgumentError);
  c.addTransition(idle, {idle, {{dive, AnimatorConditionMode::Equals, 0, true}}, {}});
  // A count of 1 also shows that the two refused transitions left nothing behind.
  EXPECT_EQ(c.states()[idle].transitions.size(), 1u);
  EXPECT_THROW(c.setDefaultState(3), ArgumentError);
}

}  // namespace
}  // namespace pelmora::engine
