// The SDL2 window reports a window going out of sight (minimised, hidden, unfocused) as one
// Suspend event, and a window coming back as nothing: only the player resumes a paused game.
// A window for a few frames asks a software rasteriser for unoptimised shader code, unless the
// operator chose the driver's options.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/window/sdl2_window.h"

using namespace pelmora;

using namespace engine;

TEST(Sdl2Window, AWindowOutOfSightSuspendsAndOneComingBackSaysNothing) {
  WindowOptions o;
  o.headless = true;
  o.width = 64;
  o.height = 64;
  Sdl2Window window(o);
  std::vector<PlatformEventType> seen;
  window.setEventHandler([&](const PlatformEvent& e) { seen.push_back(e.type); });
  const struct {
    Uint8 event;
    bool suspends;
  } cases[] = {
      {SDL_WINDOWEVENT_MINIMIZED, true},  {SDL_WINDOWEVENT_HIDDEN, true},
      {SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_RESTORED, false},
      {SDL_WINDOWEVENT_SHOWN, false},     {SDL_WINDOWEVENT_FOCUS_GAINED, false},
      {SDL_WINDOWEVENT_EXPOSED, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.event));
    seen.clear();
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = c.event;
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
    EXPECT_TRUE(window.pollEvents());
    if (c.suspends)
      EXPECT_EQ(seen, std::vector<PlatformEventType>{PlatformEventType::Suspend});
    else
      EXPECT_TRUE(seen.empty());
  }
}

namespace {

// Puts GALLIVM_PERF back as it was, so that no other test sees what one of these set.
class DriverOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = getenv("GALLIVM_PERF")) saved_ = v;
  }
  void TearDown() override {
    if (saved_) {
      setenv("GALLIVM_PERF", saved_->c_str(), 1);
    } else {
      unsetenv("GALLIVM_PERF");
    }
  }
  static std::string afterOpening(bool fewFrames) {
    WindowOptions o;
    o.headless = true;
    o.width = 4;
    o.height = 4;
    o.fewFrames = fewFrames;
    Sdl2Window w(o);
    const char* v = getenv("GALLIVM_PERF");
    return v ? v : "(unset)";
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(DriverOptions, AFewFramesWindowAsksForUnoptimisedShadersUnlessTheOperatorChose) {
  struct Case {
    const char* before;  // nullptr: unset
    bool fewFrames;
    const char* after;
  };
  for (const Case& c : {Case{nullptr, true, "nopt"}, Case{nullptr, false, "(unset)"},
                        Case{"no_filter_hacks", true, "no_filter_hacks"}, Case{"", true, ""}}) {
    if (c.before) {
      setenv("GALLIVM_PERF", c.before, 1);
    } else {
      unsetenv("GALLIVM_PERF");
    }
    EXPECT_EQ(afterOpening(c.fewFrames), c.after)
        << "before: " << (c.before ? c.before : "(unset)") << ", few frames: " << c.fewFrames;
  }
}

}  // namespace
