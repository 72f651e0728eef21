// Timed sequences and invoke-by-name, stepped with exact frame times.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/base/Log.h"

using namespace pelmora;

using namespace engine;
using enginetest::journal;

namespace {

struct Sequencer : Component {
  std::vector<std::string> log;
  float at() { return world().time().time(); }
  Coroutine inner() {
    log.push_back("inner@" + std::to_string(at()));
    co_await waitSeconds(1.0f);
    log.push_back("inner-done@" + std::to_string(at()));
  }
  Coroutine outer() {
    log.push_back("start@" + std::to_string(at()));
    co_await waitSeconds(1.5f);
    log.push_back("waited@" + std::to_string(at()));
    co_await inner();
    log.push_back("end@" + std::to_string(at()));
  }
  Coroutine failing() {
    co_await nextFrame();
    throw std::runtime_error("sequence broke");
  }
  Coroutine failingOddly() {
    co_await nextFrame();
    throw 42;
  }
  Coroutine waitingOnABrokenCondition() {
    co_await waitUntil([]() -> bool { throw 7; });
    log.push_back("never");
  }
};

// Counts how many of its instances are gone, so a test can see a frame's locals destroyed.
struct Guard {
  static inline int released = 0;
  Guard() = default;
  Guard(const Guard&) = delete;
  ~Guard() { ++released; }
};

struct Waiter : Component {
  Coroutine inner() {
    Guard g;
    co_await waitSeconds(100.0f);
  }
  Coroutine outer() {
    Guard g;
    co_await inner();
  }
};

TEST(Coroutine, WaitEndsOnFirstFrameAfterTheTimeAndNestsSequences) {
  World world;
  auto& s = world.createObject("S").addComponent<Sequencer>();
  s.startCoroutine(s.outer());
  ASSERT_EQ(s.log.size(), 1u) << "runs at once up to its first wait";
  for (int i = 0; i < 10; ++i) world.step(0.5);
  EXPECT_EQ(s.log, (std::vector<std::string>{"start@0.000000", "waited@1.500000", "inner@1.500000",
                                             "inner-done@2.500000", "end@2.500000"}));
}

TEST(Coroutine, NextFrameAndEndOfFrameOrder) {
  struct Probe : Component {
    std::vector<std::string> seen;
    void onUpdate() override { seen.push_back("update"); }
    void onLateUpdate() override { seen.push_back("late"); }
    Coroutine run() {
      co_await nextFrame();
      seen.push_back("next");
      co_await waitEndOfFrame();
      seen.push_back("eof");
    }
  };
  World world;
  auto& p = world.createObject("P").addComponent<Probe>();
  world.step(0.1);  // start + first update
  p.seen.clear();
  p.startCoroutine(p.run());
  world.step(0.1);
  EXPECT_EQ(p.seen, (std::vector<std::string>{"update", "next", "late", "eof"}));
}

TEST(Coroutine, StopsWithOwnerAndReportsFailures) {
  World world;
  LogCapture log;
  auto& obj = world.createObject("S");
  auto& s = obj.addComponent<Sequencer>();
  s.startCoroutine(s.outer());
  world.step(1.0);
  world.destroy(obj);
  world.step(1.0);
  world.step(1.0);  // must not resume a dead owner's frame
  auto& t = world.createObject("T").addComponent<Sequencer>();
  t.startCoroutine(t.failing());
  t.startCoroutine(t.failingOddly());
  world.step(0.1);
  world.step(0.1);
  t.startCoroutine(t.waitingOnABrokenCondition());
  world.step(0.1);
  world.step(0.1);
  EXPECT_TRUE(t.log.empty()) << "a condition that throws ends its sequence";
  const auto errors = log.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[2].find("failed in a coroutine: unknown error"), std::string::npos) << errors[2];
  EXPECT_NE(errors[0].find("sequence broke"), std::string::npos);
  EXPECT_NE(errors[1].find("failed in a coroutine: unknown error"), std::string::npos) << errors[1];
}

TEST(Coroutine, SequencesStillWaitingWhenTheWorldEndsAreReleased) {
  Guard::released = 0;
  {
    World world;
    auto& w = world.createObject("W").addComponent<Waiter>();
    w.startCoroutine(w.outer());
    world.step(1.0);
    ASSERT_EQ(Guard::released, 0);
  }
  EXPECT_EQ(Guard::released, 2) << "both the outer and the nested frame are destroyed";
}

TEST(Coroutine, StopCoroutineAndStopAll) {
  World world;
  auto& s = world.createObject("S").addComponent<Sequencer>();
  CoroutineId id = s.startCoroutine(s.outer());
  s.stopCoroutine(id);
  s.startCoroutine(s.outer());
  s.stopAllCoroutines();
  for (int i = 0; i < 6; ++i) world.step(0.5);
  EXPECT_EQ(s.log, (std::vector<std::string>{"start@0.000000", "start@0.000000"}));
}

TEST(Invoke, DelayedRepeatingAndCancelled) {
  World world;
  journal().clear();
  auto& obj = world.createObject("R");
  auto& r = obj.addComponent<enginetest::Recorder>();
  r.label = "r";
  journal().clear();
  r.invoke("Ping", 1.0f);
  r.invokeRepeating("Ping", 0.5f, 1.0f);
  std::vector<int> pingsPerFrame;
  for (int i = 0; i < 6; ++i) {
    world.step(0.5);
    pingsPerFrame.push_back(static_cast<int>(std::count(journal().begin(), journal().end(), "r.ping")));
    journal().clear();
    if (i == 2) obj.setActive(false);  // repeating invokes keep going while inactive
  }
  EXPECT_EQ(pingsPerFrame, (std::vector<int>{1, 1, 1, 0, 1, 0}));
  EXPECT_TRUE(r.isInvoking("Ping"));
  r.cancelInvoke("Ping");
  EXPECT_FALSE(r.isInvoking("Ping"));
  EXPECT_THROW(r.invoke("NoSuchMethod", 0), ArgumentError);
}

struct Ticker : Component {
  std::vector<int> ticks = std::vector<int>(4, 0);
  Coroutine tick(int slot) {
    for (;;) {
      ++ticks[static_cast<std::size_t>(slot)];
      co_await nextFrame();
    }
  }
  Coroutine brief() { co_await nextFrame(); }
};

// Each component keeps its own sequences: stopping one of them, all of them, or destroying the
// component leaves every other sequence running (and touches nothing freed, under ASan).
TEST(Coroutine, StoppingOneComponentsSequencesLeavesTheOthersRunning) {
  World world;
  auto& a = world.createObject("A").addComponent<Ticker>();
  auto& b = world.createObject("B").addComponent<Ticker>();
  a.startCoroutine(a.brief());  // ends on its own next frame
  CoroutineId first = a.startCoroutine(a.tick(0));
  CoroutineId middle = a.startCoroutine(a.tick(1));
  a.startCoroutine(a.tick(2));
  b.startCoroutine(b.tick(0));
  a.stopCoroutine(middle);
  b.stopCoroutine(first);  // another owner's id: nothing
  world.step(0.1);
  world.step(0.1);
  EXPECT_EQ(a.ticks, (std::vector<int>{3, 1, 3, 0}));
  EXPECT_EQ(b.ticks, (std::vector<int>{3, 0, 0, 0}));
  a.stopAllCoroutines();
  a.startCoroutine(a.tick(3));
  world.step(0.1);
  EXPECT_EQ(a.ticks, (std::vector<int>{3, 1, 3, 2}));
  Ref<Ticker> gone(a);
  world.destroyImmediate(a.sceneObject());
  world.step(0.1);
  world.step(0.1);
  EXPECT_FALSE(gone);
  EXPECT_EQ(b.ticks, (std::vector<int>{6, 0, 0, 0}));
}

// A wait of zero or less than a frame, begun in onStart or onUpdate, resumes on the next frame:
// never within the frame that began it, in scaled and in real time.
TEST(Coroutine, ShortWaitsResumeNoEarlierThanTheNextFrame) {
  struct Waits : Component {
    bool inStart = true, realtime = false;
    float seconds = 0;
    bool begun = false;
    std::uint64_t begunIn = 0, resumedIn = 0;
    Coroutine wait() {
      begunIn = world().time().frameCount();
      if (realtime)
        co_await waitSecondsRealtime(seconds);
      else
        co_await waitSeconds(seconds);
      resumedIn = world().time().frameCount();
    }
    void onStart() override {
      if (inStart) begin();
    }
    void onUpdate() override {
      if (!inStart && !begun) begin();
    }
    void begin() {
      begun = true;
      startCoroutine(wait());
    }
  };
  for (bool inStart : {true, false})
    for (bool realtime : {false, true})
      for (float seconds : {0.0f, 0.001f}) {
        World world;
        auto& w = world.createObject("W").addComponent<Waits>();
        w.inStart = inStart;
        w.realtime = realtime;
        w.seconds = seconds;
        world.step(1.0 / 60);
        ASSERT_NE(w.begunIn, 0u);
        EXPECT_EQ(w.resumedIn, 0u) << inStart << realtime << seconds;
        world.step(1.0 / 60);
        EXPECT_EQ(w.resumedIn, w.begunIn + 1) << inStart << realtime << seconds;
      }
}

}  // namespace

// A sequence may start many others (so the world's list of sequences grows under it) and stop
// itself while it runs; the started ones run from their next frame and a stopped one never
// resumes, whatever it waits on next.
TEST(Coroutine, ASequenceMayStartOthersAndStopItselfWhileItRuns) {
  struct Spawner : Component {
    int children = 0, childResumes = 0, selfResumes = 0;
    CoroutineId self;
    Coroutine child() {
      ++children;
      for (;;) {
        co_await nextFrame();
        ++childResumes;
      }
    }
    Coroutine spawn() {
      for (int i = 0; i < 100; ++i) startCoroutine(child());
      co_await nextFrame();
      ++selfResumes;
      for (int i = 0; i < 400; ++i) startCoroutine(child());
      stopCoroutine(self);
      co_await waitSeconds(0);
      ++selfResumes;
    }
  };
  World world;
  auto& s = world.createObject("S").addComponent<Spawner>();
  s.self = s.startCoroutine(s.spawn());
  EXPECT_EQ(s.children, 100);
  world.step(0.1);
  EXPECT_EQ(s.children, 500);
  EXPECT_EQ(s.childResumes, 100);  // the 400 started in this frame's pass wait for the next
  world.step(0.1);
  world.step(0.1);
  EXPECT_EQ(s.selfResumes, 1);
  EXPECT_EQ(s.childResumes, 100 + 2 * 500);
}
