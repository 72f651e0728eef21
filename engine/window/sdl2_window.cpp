// SDL2 window, GLES 3.0 context and event translation. Headless mode forces SDL's offscreen
// video driver (EGL + Mesa llvmpipe here); everything after context creation is shared.
#include "engine/window/sdl2_window.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/render/gles3_renderer.h"

namespace pelmora {

namespace engine {
namespace {

// Returns the engine's name for a key, or an empty view for keys it has none for, which makes
// translate() drop the event. The views point at string literals, so they stay valid after the
// call.
std::string_view keyName(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) {
    static constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                               "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                               "S", "T", "U", "V", "W", "X", "Y", "Z"};
    // SDL's letter keycodes are consecutive, so the offset is the index: SDLK_c - SDLK_a is 2,
    // giving "C".
    return kLetters[k - SDLK_a];
  }
  // Keypad digits have keycodes of their own outside this range and end in the default case below.
  if (k >= SDLK_0 && k <= SDLK_9) {
    static constexpr const char* kDigits[] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                              "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
    return kDigits[k - SDLK_0];
  }
  if (k >= SDLK_F1 && k <= SDLK_F12) {
    static constexpr const char* kF[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                         "F7", "F8", "F9", "F10", "F11", "F12"};
    return kF[k - SDLK_F1];
  }
  switch (k) {
    case SDLK_SPACE:
      return "Space";
    case SDLK_RETURN:
      return "Return";
    case SDLK_ESCAPE:
      return "Escape";
    case SDLK_AC_BACK:
      return "Escape";  // Android back button
    case SDLK_BACKSPACE:
      return "Backspace";
    case SDLK_TAB:
      return "Tab";
    case SDLK_LEFT:
      return "LeftArrow";
    case SDLK_RIGHT:
      return "RightArrow";
    case SDLK_UP:
      return "UpArrow";
    case SDLK_DOWN:
      return "DownArrow";
    case SDLK_PAGEUP:
      return "PageUp";
    case SDLK_PAGEDOWN:
      return "PageDown";
    case SDLK_HOME:
      return "Home";
    case SDLK_END:
      return "End";
    case SDLK_INSERT:
      return "Insert";
    case SDLK_DELETE:
      return "Delete";
    case SDLK_LSHIFT:
      return "LeftShift";
    case SDLK_RSHIFT:
      return "RightShift";
    case SDLK_LCTRL:
      return "LeftControl";
    case SDLK_RCTRL:
      return "RightControl";
    case SDLK_LALT:
      return "LeftAlt";
    case SDLK_RALT:
      return "RightAlt";
    default:
      return {};
  }
}

// SDL counts left 1, middle 2, right 3, while the engine wants left 0, right 1, middle 2. Further
// buttons just move down by one, so SDL's button 4 becomes 3.
int mouseButton(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return b - 1;
  }
}

// SDL reads these attributes when it creates the window and context, so they must be set after
// video starts and before SDL_CreateWindow.
void setGlAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// SDL's video subsystem and the GL library stay up from the first window until the process
// ends: Mesa's EGL teardown leaks, and tests open many windows one after another. Only a change
// between windowed and headless restarts them.
struct VideoSession {
  bool up = false;
  bool headless = false;

  // Brings video up in the wanted mode and returns SDL's reason on failure, empty on success. A
  // second call with the same mode returns at once. A change of mode quits video first, which
  // destroys SDL's windows, so none may still be in use then.
  std::string start(bool wantHeadless) {
    if (up && headless == wantHeadless) return {};
    stop();
    if (wantHeadless) {
      // Override priority lets this win over an SDL_VIDEODRIVER set in the environment.
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // SDL_VIDEODRIVER from the environment applies again
    }
    // Touches are read as fingers; mouse events synthesised from them would double them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return SDL_GetError();
    // SDL counts loads of the GL library. This extra one keeps it loaded after the last window is
    // destroyed, until stop() gives it back.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
      // Copied before quitting, because SDL's error buffer can change during the shutdown.
      std::string why = SDL_GetError();
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return why;
    }
    // Set only once both steps have worked, so after a failure the next start() tries again from
    // the beginning.
    up = true;
    headless = wantHeadless;
    return {};
  }

  void stop() {
    if (!up) return;
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    up = false;
  }
};

VideoSession& videoSession() {
  static VideoSession session;
  return session;
}

}  // namespace

// Owns the SDL handles and keeps SDL's types out of the header. When open() fails halfway it
// leaves what it made in place, and close() copes with either handle being null and can be called
// repeatedly.
struct Sdl2Window::Sdl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  ~Sdl() { close(); }
  void close() {
    // The context goes before the window it was created for.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
  }

  // Returns SDL's reason on failure, empty on success.
  std::string open(const WindowOptions& o, bool headless) {
#if !defined(_WIN32)
    // Read by the driver once, when the video session first loads it.
    if (o.fewFrames) setenv("GALLIVM_PERF", "nopt", 0);
#endif
    std::string failure = videoSession().start(headless);
    if (!failure.empty()) return failure;
    // Has to follow start(), since SDL accepts GL attributes only while video is up.
    setGlAttributes();
    // With high density allowed, the size asked for is in window points and the drawable may be
    // larger: 800x600 at a scale of 2 gives 1600x1200 pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (headless) {
      flags |= SDL_WINDOW_HIDDEN;
    } else if (o.resizable) {
      flags |= SDL_WINDOW_RESIZABLE;
    }
    window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                              o.height, flags);
    if (!window) return SDL_GetError();
    // A player's window stays big enough for the portrait HUD to be read and touched.
    if (!headless && o.resizable && o.minWidth > 0 && o.minHeight > 0)
      SDL_SetWindowMinimumSize(window, o.minWidth, o.minHeight);
    context = SDL_GL_CreateContext(window);
    if (!context) return SDL_GetError();
    if (SDL_GL_MakeCurrent(window, context) != 0) return SDL_GetError();
    return {};
  }
};

// Only the exact argument counts; "--headless=1" would not match.
bool headlessRequested(std::span<const std::string> args) {
  for (const auto& a : args) {
    if (a == "--headless") return true;
  }
  return false;
}

// Looks only at environment variables and never contacts a display. A true result is therefore a
// guess, which the constructor corrects if opening fails or SDL ends up on the offscreen driver.
bool displayAvailable() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && std::strcmp(driver, "offscreen") == 0) return false;
#if defined(__linux__) && !defined(__ANDROID__)
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as missing.
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
#else
  return true;
#endif
}

Sdl2Window::Sdl2Window(const WindowOptions& options) : sdl_(std::make_unique<Sdl>()) {
  headless_ = options.headless || !displayAvailable();
  std::string failure = sdl_->open(options, headless_);
  if (!failure.empty() && !headless_) {
    log::warning("Could not open a window (" + failure + "): running headless");
    // The retry changes the video mode and so restarts SDL's video, which means the failed
    // attempt's handles must be gone first.
    sdl_->close();
    headless_ = true;
    failure = sdl_->open(options, true);
  }
  if (!failure.empty()) {
    sdl_->close();
    throw Error("Could not create an OpenGL ES 3.0 context" + std::string(headless_ ? " (headless)" : "") +
                ": " + failure);
  }
  // SDL falls back to the offscreen driver by itself when no display answers.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !headless_ && driver && std::strcmp(driver, "offscreen") == 0) {
    log::info("No display answered: running headless");
    // From here on the window takes the headless paths: size from the options, no swap interval
    // and no buffer swap.
    headless_ = true;
  }
  // The swap interval belongs to the current context, so this can only come after open() has made
  // it current.
  if (!headless_) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  if (headless_) {
    // The headless screen has exactly the size asked for, with no density scaling.
    width_ = options.width;
    height_ = options.height;
  } else {
    SDL_GL_GetDrawableSize(sdl_->window, &width_, &height_);
  }
  try {
    // Needs both the current context and the final pixel size, hence its place at the end.
    renderer_ = std::make_unique<Gles3Renderer>(headless_, width_, height_);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the context and window are
    // released here.
    sdl_->close();
    throw;
  }
}

Sdl2Window::~Sdl2Window() {
  renderer_.reset();  // frees GL objects while the context is still current
  sdl_->close();
}

std::pair<int, int> Sdl2Window::minimumSize() const {
  int w = 0, h = 0;
  // SDL also reports 0 by 0 for a window that was given no minimum.
  if (!headless_ && sdl_->window) SDL_GetWindowMinimumSize(sdl_->window, &w, &h);
  return {w, h};
}

// In headless mode the size applies at once. A real window is only asked to resize, in window
// points, and width_ and height_ follow when refreshSize() reads the drawable's pixels.
void Sdl2Window::setSize(int width, int height) {
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  if (headless_) {
    applySize(width, height);
  } else {
    SDL_SetWindowSize(sdl_->window, width, height);
  }
}

// Runs after each drained queue as well as on size events, so a changed drawable is noticed even
// without an event.
void Sdl2Window::refreshSize() {
  if (headless_) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(sdl_->window, &w, &h);
  applySize(w, h);
}

// Turns one SDL event into at most one PlatformEvent and returns whether it emitted one. The
// parameter is untyped so that the header needs no SDL types; it must point at an SDL_Event.
bool Sdl2Window::translate(const void* raw) {
  const SDL_Event& ev = *static_cast<const SDL_Event*>(raw);
  PlatformEvent e;
  // Window points to screen pixels (they differ on high-density displays), origin bottom-left.
  auto fromWindow = [this](int x, int y) {
    int ww = 1, wh = 1;
    // With an 800x600 window and a 1600x1200 drawable both scales are 2, so the point (100, 50)
    // becomes (200, 1100) after the vertical flip.
    SDL_GetWindowSize(sdl_->window, &ww, &wh);
    float sx = static_cast<float>(width_) / static_cast<float>(ww > 0 ? ww : 1);
    float sy = static_cast<float>(height_) / static_cast<float>(wh > 0 ? wh : 1);
    return Vector2{static_cast<float>(x) * sx, static_cast<float>(height_) - static_cast<float>(y) * sy};
  };
  // SDL gives finger positions as fractions of the window from the top left. On 1600x1200 pixels,
  // (0.25, 0.25) becomes (400, 900).
  auto fromFinger = [this](float x, float y) {
    return Vector2{x * static_cast<float>(width_), (1.0f - y) * static_cast<float>(height_)};
  };
  switch (ev.type) {
    case SDL_QUIT:
      // Never cleared again, so every later pollEvents() returns false too.
      quit_ = true;
      e.type = PlatformEventType::Quit;
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The size is handled right here, so there is no event left to emit.
          refreshSize();
          return false;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A player who looks away comes back to the same moment of the run.
          e.type = PlatformEventType::Suspend;
          break;
        default:
          return false;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.type = ev.type == SDL_KEYDOWN ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
      e.key = keyName(ev.key.keysym.sym);
      // Repeats are passed on with this mark, and WindowInput::push() is what skips them.
      e.repeat = ev.key.repeat != 0;
      if (e.key.empty()) return false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID) return false;
      e.type = ev.type == SDL_MOUSEBUTTONDOWN ? PlatformEventType::PointerDown : PlatformEventType::PointerUp;
      e.button = mouseButton(ev.button.button);
      e.position = fromWindow(ev.button.x, ev.button.y);
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return false;
      e.type = PlatformEventType::PointerMove;
      e.position = fromWindow(ev.motion.x, ev.motion.y);
      break;
    case SDL_MOUSEWHEEL:
      if (ev.wheel.which == SDL_TOUCH_MOUSEID) return false;
      e.type = PlatformEventType::Wheel;
      // A flipped wheel reports its values with the opposite sign; negating them gives one
      // direction for all devices. The precise value keeps fractions of a notch.
      e.wheel = ev.wheel.preciseY * (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
      break;
    case SDL_FINGERDOWN:
      // One finger at a time drives the pointer. If finger 8 lands while finger 7 is down, it is
      // ignored, and it does not take over when 7 lifts: it has to touch down again.
      if (firstFinger_ != -1) return false;
      firstFinger_ = static_cast<long long>(ev.tfinger.fingerId);
      e.type = PlatformEventType::PointerDown;
      e.position = fromFinger(ev.tfinger.x, ev.tfinger.y);
      break;
    case SDL_FINGERMOTION:
      if (static_cast<long long>(ev.tfinger.fingerId) != firstFinger_) return false;
      e.type = PlatformEventType::PointerMove;
      e.position = fromFinger(ev.tfinger.x, ev.tfinger.y);
      break;
    case SDL_FINGERUP:
      if (static_cast<long long>(ev.tfinger.fingerId) != firstFinger_) return false;
      // Frees the pointer for the next finger that goes down.
      firstFinger_ = -1;
      e.type = PlatformEventType::PointerUp;
      e.position = fromFinger(ev.tfinger.x, ev.tfinger.y);
      break;
    default:
      return false;
  }
  emit(e);
  return true;
}

bool Sdl2Window::pollEvents() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) translate(&ev);
  // Done after the whole queue, so the coming frame is drawn with the latest size.
  refreshSize();
  // A quit does not cut the queue short; events behind it have been translated by now.
  return !quit_;
}

void Sdl2Window::beginFrame() {
  // Another window in the same process may have made its own context current since the last frame.
  SDL_GL_MakeCurrent(sdl_->window, sdl_->context);
  renderer_->beginFrame();
}

void Sdl2Window::endFrame() {
  // The renderer must finish its passes before the swap shows the back buffer.
  renderer_->endFrame();
  if (!headless_) SDL_GL_SwapWindow(sdl_->window);
}

}  // namespace engine

}  // namespace pelmora
