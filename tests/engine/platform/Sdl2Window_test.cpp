// The SDL2 window reports a window going out of sight (minimised, hidden, unfocused) as one
// Suspend event, and a window coming back as nothing: only the player resumes a paused game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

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
