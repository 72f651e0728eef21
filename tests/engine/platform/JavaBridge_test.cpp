/*
 * Runs the bridge against a recording host in place of a real Java runtime. The fixture installs
 * that host for each test, so class and object handles resolve against it, and the tests then read
 * back the calls it recorded and its counts of live references. A handle belongs to the host that
 * made it, so which host is installed at the moment decides whether it can be used.
 */
#include "engine/platform/JavaBridge.h"

#include <gtest/gtest.h>

#include "engine/platform/RecordingJavaHost.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

class JavaBridgeTest : public ::testing::Test {
 protected:
  JavaObject vibrator() {
    JavaClass player(JavaBridge::kHostPlayerClass);
    return player.getStaticObject("currentActivity", "Landroid/app/Activity;")
        .callObject("getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;",
                    {JavaArgument::String("vibrator")});
  }

  // Declared before `installed`, whose initialiser reads it.
  std::shared_ptr<RecordingJavaHost> host = std::make_shared<RecordingJavaHost>();
  ScopedJavaHost installed{host};
};

TEST_F(JavaBridgeTest, ArgumentsAreConvertedAndTemporariesReleased) {
  host->defineClass("org.example.Probe");
  host->defineMethod("org.example.Probe", "take", "(IJ[JLjava/lang/String;Ljava/lang/Object;)V");
  host->setStaticField("org/example/Probe", "instance", "Lorg/example/Probe;",
                       host->newObject("org.example.Probe"));
  {
    JavaClass probeClass("org/example/Probe");
    JavaObject probe = probeClass.getStaticObject("instance", "Lorg/example/Probe;");
    JavaObject none;
    probe.call("take", "(IJ[JLjava/lang/String;Ljava/lang/Object;)V",
               {JavaArgument::Int(-7), JavaArgument::Long(1LL << 40), JavaArgument::LongArray({1, 2, 3}),
                JavaArgument::String("text"), JavaArgument::Object(none)});
    const auto calls = host->methodCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].className, "org.example.Probe");
    // 1LL << 40 does not fit in 32 bits, so a long cut to an int would show here. The empty handle
    // is recorded as std::monostate.
    EXPECT_EQ(calls[0].args, (std::vector<JavaRecordedValue>{std::int32_t{-7}, std::int64_t{1LL << 40},
                                                             std::vector<std::int64_t>{1, 2, 3},
                                                             std::string("text"), std::monostate{}}));
    EXPECT_EQ(host->liveLocalRefs(), 0u);
    // The two are held by `probeClass` and `probe`; the empty `none` adds nothing, and a copy
    // takes a reference of its own.
    EXPECT_EQ(host->liveGlobalRefs(), 2u);
    JavaObject copy = probe;
    EXPECT_EQ(host->liveGlobalRefs(), 3u);
    EXPECT_NE(copy.ref(), probe.ref());
  }
  EXPECT_EQ(host->liveGlobalRefs(), 0u) << "handles release their references";
}

TEST_F(JavaBridgeTest, MismatchesAreCaughtBeforeTheCall) {
  JavaObject v = vibrator();
  ASSERT_TRUE(v);
  // Getting the vibrator already made calls, which would spoil the check below that no refused
  // call reached the host.
  host->clearCalls();
  EXPECT_THROW(v.call("vibrate", "(J)V", {JavaArgument::Int(5)}), ArgumentError);
  EXPECT_THROW(v.call("vibrate", "(J)V"), ArgumentError);
  EXPECT_THROW(v.call("vibrate", "(J", {JavaArgument::Long(5)}), ArgumentError);
  EXPECT_THROW(v.call("vibrate", "([JI)V", {JavaArgument::Long(5), JavaArgument::Int(0)}), ArgumentError);
  EXPECT_THROW((void)v.callObject("cancel", "()V"), ArgumentError);
  EXPECT_THROW(v.call("vibrate", "(I)V", {JavaArgument::Int(5)}), JavaError) << "no such method";
  EXPECT_TRUE(host->calls().empty());
  EXPECT_EQ(host->liveLocalRefs(), 0u);
}

TEST_F(JavaBridgeTest, NullAndStaleHandlesAreMissingNotCrashes) {
  JavaObject null;
  EXPECT_FALSE(null);
  EXPECT_THROW(null.call("cancel", "()V"), MissingReferenceError);
  EXPECT_THROW(JavaClass("org.example.Nothing"), JavaError);

  JavaObject v = vibrator();
  {
    // Replaces the fixture's host for this block only. The handle is not touched, so it works
    // again once the first host is back.
    ScopedJavaHost other(std::make_shared<RecordingJavaHost>());
    EXPECT_FALSE(v) << "made by a host that is no longer installed";
    EXPECT_THROW(v.call("cancel", "()V"), MissingReferenceError);
  }
  EXPECT_TRUE(v);
  EXPECT_TRUE(v.isFrom(*host));
}

}  // namespace
}  // namespace pelmora::engine
