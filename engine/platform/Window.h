// The window backend of this build: SDL2 on desktops (a real window or headless), the page's
// canvas in the browser. Both have the same members; code above the platform layer names only
// engine::Window.
#pragma once

#if defined(__EMSCRIPTEN__)
#include "engine/platform/web_window.h"
namespace engine {
using Window = WebWindow;
}
#else
#include "engine/platform/sdl2_window.h"
namespace engine {
using Window = Sdl2Window;
}
#endif
