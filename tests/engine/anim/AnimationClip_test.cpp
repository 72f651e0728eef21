/*
 * Checks animation clips from JSON text or code through to the poses and events they give. Most
 * tests parse one shared clip and then sample it at chosen times, which fills a list with one pose
 * per track, or read its sorted events. Others build a clip by hand to test the limits of event
 * ranges and the rule that keys and events must fit within the clip's length. A table of broken
 * assets ties each mistake to the message it must produce, including where in the JSON it lies.
 */
#include "engine/anim/AnimationClip.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

// Each key starts with its time, followed by three numbers, or four for a quaternion. No length is
// given and the events are listed out of time order on purpose, since the tests check how both are
// worked out.
const char* kClip = R"({
  "name": "wave", "loop": false,
  "tracks": [
    { "path": "", "position": [[0, 0, 0, 0], [1, 2, 4, 0], [2, 2, 4, 10]] },
    { "path": "Body/Arm", "rotation": [[0, 0, 0, 0], [1, 0, 360, 0]], "scale": [[0, 1, 1, 1], [2, 3, 1, 1]] },
    { "path": "Tail", "quaternion": [[0, 0, 0, 0, 1], [1, 0, 0.70710678, 0, -0.70710678]] }
  ],
  "events": [ { "time": 1.5, "function": "Late" }, { "time": 0.5, "function": "Early", "float": 2 } ]
})";

void expectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST(AnimationClip, InterpolatesKeysLinearlyAndHoldsOutsideThem) {
  AnimationClip clip = AnimationClip::parse(kClip, "Anim/Wave");
  std::vector<PoseValue> pose;
  // Between keys the value is a straight blend: at 0.25 it is a quarter of the way from (0, 0, 0)
  // to (2, 4, 0), so (0.5, 1, 0); at 1.5 z is halfway to 10. Times before the first key or after
  // the last take that key's value.
  struct Case {
    float time;
    Vector3 position;
  } cases[] = {{-1, {0, 0, 0}},   {0, {0, 0, 0}},  {0.25f, {0.5f, 1, 0}}, {1, {2, 4, 0}},
               {1.5f, {2, 4, 5}}, {2, {2, 4, 10}}, {9, {2, 4, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    clip.sample(c.time, pose);
    // The same list is used for every case, so a size that stays at 3 shows that sampling replaces
    // the old contents and does not append.
    ASSERT_EQ(pose.size(), 3u);
    EXPECT_EQ(pose[0].path, "");
    ASSERT_TRUE(pose[0].position);
    expectNear(*pose[0].position, c.position);
    EXPECT_FALSE(pose[0].rotation);  // not animated: the object keeps its own
    EXPECT_FALSE(pose[0].scale);
  }
}

TEST(AnimationClip, EulerKeysTurnThroughTheAnglesQuaternionKeysTakeTheShortArc) {
  AnimationClip clip = AnimationClip::parse(kClip, "Anim/Wave");
  std::vector<PoseValue> pose;
  clip.sample(0.5f, pose);
  EXPECT_EQ(pose[1].path, "Body/Arm");
  // Euler 0 -> 360 about y is a full turn: halfway is 180, not the identity.
  ASSERT_TRUE(pose[1].rotation);
  EXPECT_NEAR(Quaternion::angle(*pose[1].rotation, Quaternion::euler(0, 180, 0)), 0, 0.05f);
  // The scale keys lie at 0 and 2, so time 0.5 is a quarter of the way: x = 1 + 0.25 * (3 - 1) =
  // 1.5.
  expectNear(*pose[1].scale, {1.5f, 1, 1});
  // Quaternion 0 -> 270 about y is the same as -90: halfway is -45.
  ASSERT_TRUE(pose[2].rotation);
  // The second key has w = cos(135) = -0.707, which makes its dot product with the first key
  // negative. The blend must therefore head for the negated key, the same rotation reached the
  // short way.
  EXPECT_NEAR(Quaternion::angle(*pose[2].rotation, Quaternion::euler(0, -45, 0)), 0, 0.05f);
  EXPECT_FALSE(pose[2].position);
}

TEST(AnimationClip, LengthDefaultsToContentAndEventsSortByTime) {
  AnimationClip clip = AnimationClip::parse(kClip, "Anim/Wave");
  EXPECT_EQ(clip.name(), "wave");
  // The last key, at 2, decides the length here, because the last event is already at 1.5.
  EXPECT_FLOAT_EQ(clip.length(), 2.0f);
  ASSERT_EQ(clip.events().size(), 2u);
  EXPECT_EQ(clip.events()[0].function, "Early");
  EXPECT_EQ(std::get<float>(clip.events()[0].argument), 2.0f);
  // "Late" has no argument in the JSON, and that is kept apart from an argument of zero.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(clip.events()[1].argument));

  AnimationClip named = AnimationClip::parse(R"({"length": 3, "loop": true})", "Anim/Empty");
  // Without a "name" the clip takes the asset name passed to the parser.
  EXPECT_EQ(named.name(), "Anim/Empty");
  EXPECT_FLOAT_EQ(named.length(), 3.0f);
  EXPECT_TRUE(named.loop());
}

TEST(AnimationClip, CollectEventsUsesHalfOpenRangesWithAnOptionalEnd) {
  AnimationClip clip;
  clip.setLength(1);
  clip.addEvent({0, "A", {}});
  clip.addEvent({0.5f, "B", std::string("x")});
  clip.addEvent({1, "C", {}});
  auto names = [&](double from, double to, bool end) {
    std::vector<AnimationEvent> out;
    clip.collectEvents(from, to, end, out);
    std::string s;
    for (const auto& e : out) s += e.function;
    return s;
  };
  // The start counts and the end does not, so B at 0.5 is left to the next range. Ranges played
  // back to back thus raise each event once, and the flag lets the last one include C at the very
  // end of the clip.
  EXPECT_EQ(names(0, 0.5, false), "A");
  EXPECT_EQ(names(0.5, 1, false), "B");
  EXPECT_EQ(names(0.5, 1, true), "BC");
  // An empty range with its end included still finds an event at exactly that time.
  EXPECT_EQ(names(0, 0, true), "A");
  EXPECT_EQ(names(0.2, 0.4, false), "");
}

TEST(AnimationClip, BadAssetsNameTheFileAndPath) {
  // The messages are matched as parts of the full text, so some rows give only the telling words.
  // The length 1e300 is valid JSON but too large for a float.
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"tracks": [{"position": [[1, 0, 0, 0], [0, 1, 1, 1]]}]})",
       "Anim/Bad at /tracks/0: animation track '': position keys must be in time order"},
      {R"({"tracks": [{"position": [[0, 1, 2]]}]})",
       "Anim/Bad at /tracks/0/position/0: expected a key [time, x, y, z]"},
      {R"({"tracks": [{"positon": []}]})", "Anim/Bad at /tracks/0/positon: unknown key \"positon\""},
      {R"({"tracks": [{"rotation": [[0, 0, 0, 0]], "quaternion": [[0, 0, 0, 0, 1]]}]})", "not both"},
      {R"({"tracks": [{"quaternion": [[0, 0, 0, 0, 0]]}]})",
       "/tracks/0/quaternion/0: a rotation quaternion cannot be zero"},
      {R"({"tracks": [{"path": "A", "scale": []}, {"path": "A"}]})", "path 'A' has two tracks"},
      {R"({"length": 1, "tracks": [{"scale": [[2, 1, 1, 1]]}]})", "keys run past the clip length"},
      {R"({"length": -1})", "Anim/Bad at /length: length must be 0 or more"},
      {R"({"events": [{"time": 0, "function": "F", "string": "a", "float": 1}]})",
       "Anim/Bad at /events/0: an event takes one argument"},
      {R"({"events": [{"time": 0}]})", "Anim/Bad at /events/0: missing \"function\""},
      {R"({"events": [{"time": 0, "function": ""}]})", "an event needs a function name"},
      {R"({"loop": "yes"})", "Anim/Bad at /loop: expected true or false"},
      {R"({"length": 1e300})", "Anim/Bad at /length: number out of range"},
      {R"({"tracks": [)", "Anim/Bad: invalid JSON"},
      {R"([1, 2])", "Anim/Bad at /: expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      AnimationClip::parse(c.json, "Anim/Bad");
      // Reached only when parsing succeeds. An exception of another type is not caught here and
      // fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(AnimationClip, BuildingInCodeChecksItsInput) {
  AnimationClip clip;
  clip.setName("c");
  AnimationTrack track;
  track.position = {{0, {}}, {2, {1, 0, 0}}};
  clip.addTrack(track);
  // The track was accepted before any length was set, but a length of 1 would cut off its key at
  // 2. A length of exactly 2 is allowed, and from then on later events and keys are refused.
  EXPECT_THROW(clip.setLength(1), ArgumentOutOfRangeError);
  clip.setLength(2);
  EXPECT_THROW(clip.addEvent({2.5f, "F", {}}), ArgumentError);
  AnimationTrack late;
  late.path = "X";
  late.scale = {{3, {}}};
  EXPECT_THROW(clip.addTrack(late), ArgumentError);
  // A refused track must leave the clip as it was, with just the first one.
  EXPECT_EQ(clip.tracks().size(), 1u);
}

}  // namespace
}  // namespace pelmora::engine
