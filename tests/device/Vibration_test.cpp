// What Ox.Vibration asks of the Java host, seen through the recording desktop host.
#include "device/Vibration.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/RecordingJavaHost.h"

using namespace pelmora;

namespace {

using engine::JavaCall;
using engine::JavaRecordedValue;
using engine::RecordingJavaHost;
using engine::RuntimePlatform;
using Longs = std::vector<std::int64_t>;

// The members depend on their order: the host must exist before `installed` can take it. They are
// destroyed in reverse, so the platform and the installed host are put back before this fixture
// gives up its own reference to the host.
class VibrationTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The switch and the handles are static and outlive the fixture. Left as they are, a switch
    // turned off would silence the next test, and kept handles would let it skip the set-up calls
    // it expects. This runs before the members are destroyed, so the handles are dropped while
    // their host is still installed.
    Ox::Vibration::use = true;
    Ox::Vibration::AndroidVibrator.reset();
    Ox::Vibration::AndroidcurrentActivity.reset();
    Ox::Vibration::AndroidPlayer = engine::JavaClass();
  }

  /// The vibrator calls, as "name signature" with their arguments.
  std::vector<JavaCall> vibratorCalls() const {
    std::vector<JavaCall> out;
    // Leaves out the set-up call on the activity, so tests can count vibrator calls without caring
    // whether this was the first use.
    for (const JavaCall& c : host->methodCalls())
      if (c.className == RecordingJavaHost::kVibratorClass) out.push_back(c);
    return out;
  }

  std::shared_ptr<RecordingJavaHost> host = std::make_shared<RecordingJavaHost>();
  engine::ScopedJavaHost installed{host};
  engine::ScopedPlatform android{RuntimePlatform::Android};
};

// The first operation makes three calls in a fixed order: read the activity from the player class,
// ask it for the service, then vibrate. The handles are kept, so the second operation makes one.
TEST_F(VibrationTest, FirstUseFindsTheVibratorThroughTheActivityThenVibrates) {
  Ox::Vibration::Vibrate(500);
  const auto& calls = host->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, JavaCall::Kind::StaticField);
  EXPECT_EQ(calls[0].className, engine::JavaBridge::kHostPlayerClass);
  EXPECT_EQ(calls[0].name, "currentActivity");
  EXPECT_EQ(calls[1].className, RecordingJavaHost::kActivityClass);
  EXPECT_EQ(calls[1].name, "getSystemService");
  EXPECT_EQ(calls[1].args, (std::vector<JavaRecordedValue>{std::string("vibrator")}));
  EXPECT_EQ(calls[2].name, "vibrate");
  // JNI notation for a method that takes a Java long and returns nothing, which is why the
  // recorded argument is a 64-bit integer.
  EXPECT_EQ(calls[2].signature, "(J)V");
  EXPECT_EQ(calls[2].args, (std::vector<JavaRecordedValue>{std::int64_t{500}}));
  EXPECT_TRUE(Ox::Vibration::AndroidPlayer);
  EXPECT_TRUE(Ox::Vibration::AndroidcurrentActivity);
  EXPECT_TRUE(Ox::Vibration::AndroidVibrator);

  // Set up once: later operations go straight to the vibrator.
  host->clearCalls();
  Ox::Vibration::Vibrate(20);
  ASSERT_EQ(host->calls().size(), 1u);
  EXPECT_EQ(host->calls()[0].args, (std::vector<JavaRecordedValue>{std::int64_t{20}}));
  EXPECT_EQ(host->liveLocalRefs(), 0u) << "every temporary reference is released";
  EXPECT_EQ(host->liveGlobalRefs(), 3u) << "player class, activity, vibrator";
}

TEST_F(VibrationTest, PatternsPassALongArrayAndTheRepeatIndexAndCancelStopsThem) {
  const Longs pattern{0, 100, 50, 100};
  Ox::Vibration::Vibrate(pattern, -1);
  Ox::Vibration::Vibrate(pattern, 0);
  Ox::Vibration::Cancel();
  Ox::Vibration::Vibrate();
  const auto calls = vibratorCalls();
  ASSERT_EQ(calls.size(), 4u);
  // A long array and an int. The recorder keeps the argument types apart, so the repeat index must
  // be compared as a 32-bit value and the pattern as 64-bit ones.
  EXPECT_EQ(calls[0].signature, "([JI)V");
  EXPECT_EQ(calls[0].args, (std::vector<JavaRecordedValue>{pattern, std::int32_t{-1}}));
  EXPECT_EQ(calls[1].args, (std::vector<JavaRecordedValue>{pattern, std::int32_t{0}}));
  EXPECT_EQ(calls[2].name, "cancel");
  EXPECT_EQ(calls[2].signature, "()V");
  EXPECT_TRUE(calls[2].args.empty());
  EXPECT_EQ(calls[3].signature, "(J)V");
  // The form without arguments goes through the same Java method as Vibrate(ms), with the default
  // duration filled in.
  EXPECT_EQ(calls[3].args, (std::vector<JavaRecordedValue>{Ox::Vibration::kDefaultMilliseconds}));
  EXPECT_EQ(host->liveLocalRefs(), 0u) << "the pattern arrays are released";
}

// One entry for each public way to reach Java, shared by the tests that expect silence. A new
// operation belongs here too, or those tests will not cover it.
const std::pair<const char*, std::function<void()>> kOperations[] = {
    {"Vibrate(ms)", [] { Ox::Vibration::Vibrate(100); }},
    {"Vibrate(pattern)",
     [] {
       Ox::Vibration::Vibrate(Longs{0, 10}, -1);
     }},
    {"Vibrate()", [] { Ox::Vibration::Vibrate(); }},
    {"Cancel()", [] { Ox::Vibration::Cancel(); }},
};

// The check is on all calls, not just the vibrator's: with the switch off, even the lookup of the
// activity must not happen.
TEST_F(VibrationTest, SwitchedOffNothingReachesJava) {
  Ox::Vibration::use = false;
  for (const auto& [name, operation] : kOperations) {
    operation();
    EXPECT_TRUE(host->calls().empty()) << name;
  }
  Ox::Vibration::use = true;
  // Cancel is the first operation that gets through, so it has to do the set-up itself. The
  // filtered list holds just the cancel, without the two set-up calls.
  Ox::Vibration::Cancel();
  EXPECT_EQ(vibratorCalls().size(), 1u);
}

TEST_F(VibrationTest, PlatformsWithoutAnAndroidVibratorDoNothingAndLogNothing) {
  for (RuntimePlatform platform :
       {RuntimePlatform::LinuxPlayer, RuntimePlatform::WindowsPlayer, RuntimePlatform::OSXEditor,
        RuntimePlatform::IPhonePlayer, RuntimePlatform::WebGL}) {
    // Overrides the fixture's Android setting for one pass. The recording host stays installed, so
    // an empty call list shows that the platform stopped the operation and not a lack of Java.
    engine::ScopedPlatform running(platform);
    engine::LogCapture log;
    for (const auto& [name, operation] : kOperations) EXPECT_NO_THROW(operation()) << name;
    EXPECT_TRUE(host->calls().empty()) << engine::toString(platform);
    EXPECT_TRUE(log.lines().empty()) << engine::toString(platform);
  }
}

TEST_F(VibrationTest, AFailingJavaCallReachesTheCallerAndLeaksNothing) {
  // Replaces just the form that takes a duration. The pattern call below has another signature, so
  // its error does not come from this handler.
  host->defineMethod(RecordingJavaHost::kVibratorClass, "vibrate", "(J)V",
                     [](const std::vector<JavaRecordedValue>&) -> RecordingJavaHost::ObjectId {
                       throw engine::JavaError("java.lang.SecurityException: no VIBRATE permission");
                     });
  EXPECT_THROW(Ox::Vibration::Vibrate(100), engine::JavaError);
  // Android refuses a repeat index outside the pattern.
  EXPECT_THROW(Ox::Vibration::Vibrate(Longs{0, 10}, 2), engine::JavaError);
  // The second failure comes after the pattern array was made for Java, so that array has to be
  // released while the exception passes through.
  EXPECT_EQ(host->liveLocalRefs(), 0u);
  // The vibrator handle survives the failed calls and still works for other methods.
  EXPECT_NO_THROW(Ox::Vibration::Cancel());
}

TEST_F(VibrationTest, AnActivityWithoutAVibratorIsAClearErrorAndSetUpIsTriedAgain) {
  // Defined without a handler, so the activity yields no vibrator object.
  host->defineMethod(RecordingJavaHost::kActivityClass, "getSystemService",
                     "(Ljava/lang/String;)Ljava/lang/Object;");
  EXPECT_THROW(Ox::Vibration::Vibrate(100), engine::MissingReferenceError);
  // Object id 0 stands for a Java null, so now the activity itself is missing. The failed first
  // set-up must not make the second operation pass quietly.
  host->setStaticField(engine::JavaBridge::kHostPlayerClass, "currentActivity", "Landroid/app/Activity;", 0);
  EXPECT_THROW(Ox::Vibration::Cancel(), engine::MissingReferenceError);
  EXPECT_TRUE(vibratorCalls().empty());
  EXPECT_EQ(host->liveLocalRefs(), 0u);
}

// Nothing resets the handles between the two hosts; they must notice the change themselves. The
// new host therefore sees all three first-use calls, while the old one keeps its single vibrate
// from before.
TEST_F(VibrationTest, AReplacedHostIsSetUpAfresh) {
  Ox::Vibration::Vibrate(1);
  auto other = std::make_shared<RecordingJavaHost>();
  {
    engine::ScopedJavaHost replaced(other);
    EXPECT_FALSE(Ox::Vibration::AndroidVibrator) << "a handle of another host is not usable";
    Ox::Vibration::Vibrate(2);
  }
  EXPECT_EQ(other->calls().size(), 3u);
  EXPECT_EQ(vibratorCalls().size(), 1u);
}

}  // namespace
