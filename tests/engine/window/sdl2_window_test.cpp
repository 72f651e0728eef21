// The SDL2 window's start-up choices for the driver: a window for a few frames asks a software
// rasteriser for unoptimised shader code, unless the operator chose the driver's options.
#include "engine/window/sdl2_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace pelmora::engine::test {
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
}  // namespace pelmora::engine::test
