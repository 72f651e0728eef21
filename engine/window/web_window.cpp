// WebGL2 context on the page's canvas and the browser's input events through emscripten's
// html5 API. Touches are delivered one engine touch per finger; the first finger down also acts
// as pointer button 0, as on the desktop, so the UI and "hold to dive" work by touch alone.
#include "engine/window/web_window.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/platform/DrawingBuffer.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Vibrator.h"
#include "engine/render/gles3_renderer.h"

namespace pelmora {

// The pixel ratio the page was asked for (?dpr=N), 0 for the device's own.
// clang-format off
EM_JS(double, page_chosen_pixel_ratio, (), { return +(Module.pelmoraPixelRatio || 0); });
// clang-format on

namespace engine {
namespace {

// KeyboardEvent.code (the physical key) to the engine's key names.
std::string_view keyName(const char* code) {
  const std::string_view c(code);
  if (c.size() == 4 && c.starts_with("Key") && c[3] >= 'A' && c[3] <= 'Z') {
    static constexpr const char* kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                               "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                               "S", "T", "U", "V", "W", "X", "Y", "Z"};
    return kLetters[c[3] - 'A'];
  }
  if (c.size() == 6 && c.starts_with("Digit") && c[5] >= '0' && c[5] <= '9') {
    static constexpr const char* kDigits[] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                              "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
    return kDigits[c[5] - '0'];
  }
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"Space", "Space"},
      {"Enter", "Return"},
      {"NumpadEnter", "Return"},
      {"Escape", "Escape"},
      {"Backspace", "Backspace"},
      {"Tab", "Tab"},
      {"ArrowLeft", "LeftArrow"},
      {"ArrowRight", "RightArrow"},
      {"ArrowUp", "UpArrow"},
      {"ArrowDown", "DownArrow"},
      {"PageUp", "PageUp"},
      {"PageDown", "PageDown"},
      {"Home", "Home"},
      {"End", "End"},
      {"Insert", "Insert"},
      {"Delete", "Delete"},
      {"ShiftLeft", "LeftShift"},
      {"ShiftRight", "RightShift"},
      {"ControlLeft", "LeftControl"},
      {"ControlRight", "RightControl"},
      {"AltLeft", "LeftAlt"},
      {"AltRight", "RightAlt"},
  };
  for (const auto& [browser, engine] : kNamed)
    if (c == browser) return engine;
  return {};
}

WebWindow* self(void* userData) { return static_cast<WebWindow*>(userData); }

// The window the page's own events reach (html5.h has no callbacks for these).
WebWindow* gPageWindow = nullptr;

// pagehide and freeze put the page away; the page script sends "pelmora-away" while a phone is
// held sideways and "pelmora-back" when it is upright again. Installed once per page.
// clang-format off
EM_JS(void, pelmora_watch_page, (), {
  if (Module.pelmoraPageWatched) return;
  Module.pelmoraPageWatched = true;
  function tell(back) { if (Module._pelmora_web_page_event) Module._pelmora_web_page_event(back); }
  addEventListener("pagehide", function () { tell(0); });
  document.addEventListener("freeze", function () { tell(0); });
  addEventListener("pelmora-away", function () { tell(0); });
  addEventListener("pageshow", function (e) { if (e.persisted) tell(1); });
  document.addEventListener("resume", function () { tell(1); });
  addEventListener("pelmora-back", function () { tell(1); });
});
// The page's safe-area insets (window.pelmoraWeb, from env(safe-area-inset-*)) as they cover the
// canvas's box, in CSS pixels: left, top, right, bottom.
EM_JS(void, pelmora_canvas_insets, (double* out), {
  var web = window.pelmoraWeb;
  var box = Module.canvas;
  if (!web || !web.safeInsets || !box) return;
  var i = web.safeInsets();
  var r = box.getBoundingClientRect();
  HEAPF64[out >> 3] = Math.max(0, i.left - r.left);
  HEAPF64[(out >> 3) + 1] = Math.max(0, i.top - r.top);
  HEAPF64[(out >> 3) + 2] = Math.max(0, r.right - (innerWidth - i.right));
  HEAPF64[(out >> 3) + 3] = Math.max(0, r.bottom - (innerHeight - i.bottom));
});
EM_JS(int, pelmora_page_playable, (), {
  return document.visibilityState !== "hidden" && !(window.pelmoraWeb && pelmoraWeb.sideways) ? 1 : 0;
});
// clang-format on

EM_BOOL touchCallback(int type, const EmscriptenTouchEvent* e, void* user) {
  return self(user)->onTouch(type, e);
}
EM_BOOL mouseCallback(int type, const EmscriptenMouseEvent* e, void* user) {
  return self(user)->onMouse(type, e);
}
EM_BOOL wheelCallback(int, const EmscriptenWheelEvent* e, void* user) { return self(user)->onWheel(e); }
EM_BOOL keyCallback(int type, const EmscriptenKeyboardEvent* e, void* user) {
  return self(user)->onKey(type, e);
}
EM_BOOL blurCallback(int, const EmscriptenFocusEvent*, void* user) {
  self(user)->onBlur();
  return false;
}
EM_BOOL visibilityCallback(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  self(user)->onVisibility(e->hidden != 0);
  return false;
}

void removeCallbacks() {
  emscripten_set_touchstart_callback(WebWindow::kCanvas, nullptr, true, nullptr);
  emscripten_set_touchmove_callback(WebWindow::kCanvas, nullptr, true, nullptr);
  emscripten_set_touchend_callback(WebWindow::kCanvas, nullptr, true, nullptr);
  emscripten_set_touchcancel_callback(WebWindow::kCanvas, nullptr, true, nullptr);
  emscripten_set_mousedown_callback(WebWindow::kCanvas, nullptr, true, nullptr);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_wheel_callback(WebWindow::kCanvas, nullptr, true, nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void pelmora_web_page_event(int back) {
  if (gPageWindow == nullptr) return;
  if (back)
    gPageWindow->onPageBack();
  else
    gPageWindow->onPageAway();
}

bool headlessRequested(std::span<const std::string>) { return false; }
bool displayAvailable() { return true; }

WebWindow::WebWindow(const WindowOptions& options) {
  // The browser's vibrate call: phones with a vibrator buzz, other browsers ignore it.
  Vibrator::setHook([](int milliseconds) {
    EM_ASM(
        {
          if (navigator.vibrate) navigator.vibrate($0);
        },
        milliseconds);
  });
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // The same framebuffer as the desktop context: opaque RGBA8, 24-bit depth, no multisampling.
  attributes.alpha = false;
  attributes.depth = true;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.premultipliedAlpha = false;
  attributes.preserveDrawingBuffer = false;
  attributes.enableExtensionsByDefault = true;
  context_ = static_cast<int>(emscripten_webgl_create_context(kCanvas, &attributes));
  if (context_ <= 0)
    throw Error("WebGL2 is not available in this browser (the canvas gave no WebGL2 context, code " +
                std::to_string(context_) + ")");
  emscripten_webgl_make_context_current(context_);
  if (!options.title.empty()) emscripten_set_window_title(options.title.c_str());

  if (options.width > 0 && options.height > 0) {
    fixedWidth_ = options.width;
    fixedHeight_ = options.height;
  }
  refreshSize();
  if (width_ == 0) resizeCanvas(fixedWidth_ > 0 ? fixedWidth_ : 1, fixedHeight_ > 0 ? fixedHeight_ : 1);
  try {
    renderer_ = std::make_unique<Gles3Renderer>(false, width_, height_);
  } catch (...) {
    emscripten_webgl_destroy_context(context_);
    throw;
  }

  // Touches and the wheel are the canvas's own: handling them keeps the page from scrolling or
  // zooming. Mouse releases and keys are the window's, so they are seen wherever they happen.
  emscripten_set_touchstart_callback(kCanvas, this, true, touchCallback);
  emscripten_set_touchmove_callback(kCanvas, this, true, touchCallback);
  emscripten_set_touchend_callback(kCanvas, this, true, touchCallback);
  emscripten_set_touchcancel_callback(kCanvas, this, true, touchCallback);
  emscripten_set_mousedown_callback(kCanvas, this, true, mouseCallback);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, mouseCallback);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, mouseCallback);
  emscripten_set_wheel_callback(kCanvas, this, true, wheelCallback);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, keyCallback);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, keyCallback);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, blurCallback);
  emscripten_set_visibilitychange_callback(this, true, visibilityCallback);
  gPageWindow = this;
  pelmora_watch_page();
}

WebWindow::~WebWindow() {
  removeCallbacks();
  if (gPageWindow == this) gPageWindow = nullptr;
  emscripten_webgl_make_context_current(context_);
  renderer_.reset();  // frees GL objects while the context is still current
  emscripten_webgl_destroy_context(context_);
}

void WebWindow::setSize(int width, int height) {
  fixedWidth_ = width < 1 ? 1 : width;
  fixedHeight_ = height < 1 ? 1 : height;
  refreshSize();
}

void WebWindow::refreshSize() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  cssWidth_ = cssW > 0 ? cssW : 1;
  cssHeight_ = cssH > 0 ? cssH : 1;
  int w = fixedWidth_, h = fixedHeight_;
  if (w == 0 || h == 0) {
    const DrawingBufferSize size = drawingBufferSize(
        cssWidth_, cssHeight_, emscripten_get_device_pixel_ratio(), page_chosen_pixel_ratio());
    w = size.width;
    h = size.height;
  }
  resizeCanvas(w, h);

  double css[4] = {0, 0, 0, 0};
  pelmora_canvas_insets(css);
  const double sx = width_ / cssWidth_, sy = height_ / cssHeight_;
  const ScreenInsets insets{static_cast<float>(css[0] * sx), static_cast<float>(css[1] * sy),
                            static_cast<float>(css[2] * sx), static_cast<float>(css[3] * sy)};
  if (!(insets == Screen::safeInsets())) Screen::setSafeInsets(insets);
}

void WebWindow::resizeCanvas(int w, int h) {
  if (w == width_ && h == height_) return;
  emscripten_set_canvas_element_size(kCanvas, w, h);
  applySize(w, h);
}

Vector2 WebWindow::fromCss(double x, double y) const {
  const double sx = width_ / cssWidth_, sy = height_ / cssHeight_;
  return Vector2{static_cast<float>(x * sx), static_cast<float>(height_ - y * sy)};
}

bool WebWindow::pollEvents() {
  refreshSize();
  return true;
}

void WebWindow::beginFrame() {
  emscripten_webgl_make_context_current(context_);
  renderer_->beginFrame();
}

void WebWindow::endFrame() { renderer_->endFrame(); }

bool WebWindow::onTouch(int type, const void* raw) {
  const auto& ev = *static_cast<const EmscriptenTouchEvent*>(raw);
  for (int i = 0; i < ev.numTouches; ++i) {
    const EmscriptenTouchPoint& t = ev.touches[i];
    if (!t.isChanged) continue;
    PlatformEvent e;
    e.touchId = static_cast<int>(t.identifier);
    e.position = fromCss(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
    const bool known = std::find(touches_.begin(), touches_.end(), t.identifier) != touches_.end();
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        if (known) continue;
        touches_.push_back(t.identifier);
        e.type = PlatformEventType::TouchDown;
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        if (!known) continue;
        e.type = PlatformEventType::TouchMove;
        break;
      case EMSCRIPTEN_EVENT_TOUCHEND:
      case EMSCRIPTEN_EVENT_TOUCHCANCEL:
        if (!known) continue;
        touches_.erase(std::find(touches_.begin(), touches_.end(), t.identifier));
        e.type =
            type == EMSCRIPTEN_EVENT_TOUCHEND ? PlatformEventType::TouchUp : PlatformEventType::TouchCancel;
        break;
      default:
        continue;
    }
    emit(e);

    // The first finger is also the pointer.
    PlatformEvent p;
    p.button = 0;
    p.position = e.position;
    if (e.type == PlatformEventType::TouchDown && primaryTouch_ == -1 && !mouseDown_) {
      primaryTouch_ = t.identifier;
      p.type = PlatformEventType::PointerDown;
    } else if (t.identifier != primaryTouch_) {
      continue;
    } else if (e.type == PlatformEventType::TouchMove) {
      p.type = PlatformEventType::PointerMove;
    } else if (e.type == PlatformEventType::TouchUp || e.type == PlatformEventType::TouchCancel) {
      primaryTouch_ = -1;
      p.type = PlatformEventType::PointerUp;
    } else {
      continue;
    }
    emit(p);
  }
  return true;  // no mouse events made up from the touches, no page scroll or zoom
}

bool WebWindow::onMouse(int type, const void* raw) {
  const auto& ev = *static_cast<const EmscriptenMouseEvent*>(raw);
  PlatformEvent e;
  // DOM buttons: 0 left, 1 middle, 2 right; the engine's: 0 left, 1 right, 2 middle.
  e.button = ev.button == 1 ? 2 : (ev.button == 2 ? 1 : ev.button);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    // The canvas reports this one: remember where it lies for the window's events.
    canvasLeft_ = static_cast<double>(ev.clientX - ev.targetX);
    canvasTop_ = static_cast<double>(ev.clientY - ev.targetY);
  }
  e.position =
      fromCss(static_cast<double>(ev.clientX) - canvasLeft_, static_cast<double>(ev.clientY) - canvasTop_);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (primaryTouch_ != -1) return true;
      e.type = PlatformEventType::PointerDown;
      if (e.button == 0) mouseDown_ = true;
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (primaryTouch_ != -1) return false;
      if (e.button == 0) {
        if (!mouseDown_) return false;
        mouseDown_ = false;
      }
      e.type = PlatformEventType::PointerUp;
      break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (primaryTouch_ != -1) return false;
      e.type = PlatformEventType::PointerMove;
      break;
    default:
      return false;
  }
  emit(e);
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
}

bool WebWindow::onWheel(const void* raw) {
  const auto& ev = *static_cast<const EmscriptenWheelEvent*>(raw);
  // One notch is about 100 pixels or 3 lines in browsers; down the page is toward the user.
  double notches = ev.deltaY;
  if (ev.deltaMode == DOM_DELTA_PIXEL)
    notches /= 100.0;
  else if (ev.deltaMode == DOM_DELTA_LINE)
    notches /= 3.0;
  PlatformEvent e;
  e.type = PlatformEventType::Wheel;
  e.wheel = static_cast<float>(-notches);
  emit(e);
  return true;
}

bool WebWindow::onKey(int type, const void* raw) {
  const auto& ev = *static_cast<const EmscriptenKeyboardEvent*>(raw);
  PlatformEvent e;
  e.key = keyName(ev.code);
  if (e.key.empty()) return false;  // F5, F12 and the like stay the browser's
  e.type = type == EMSCRIPTEN_EVENT_KEYDOWN ? PlatformEventType::KeyDown : PlatformEventType::KeyUp;
  e.repeat = ev.repeat != 0;
  emit(e);
  // Keys with a browser meaning of their own (Space and Page Down scroll) are the game's here,
  // unless a modifier is held (Ctrl+R and the like).
  return !(ev.ctrlKey || ev.metaKey || ev.altKey);
}

void WebWindow::cancelHeld() {
  for (long id : touches_) {
    PlatformEvent e;
    e.type = PlatformEventType::TouchCancel;
    e.touchId = static_cast<int>(id);
    emit(e);
  }
  touches_.clear();
  if (primaryTouch_ != -1 || mouseDown_) {
    PlatformEvent e;
    e.type = PlatformEventType::PointerUp;
    e.button = 0;
    emit(e);
  }
  primaryTouch_ = -1;
  mouseDown_ = false;
}

void WebWindow::onBlur() { cancelHeld(); }

void WebWindow::suspend() {
  cancelHeld();  // a page put away gets no releases for what is held now
  PlatformEvent e;
  e.type = PlatformEventType::Suspend;
  emit(e);
  ++suspends_;
}

void WebWindow::onVisibility(bool hidden) {
  if (hidden) suspend();
  if (visibility_ && (hidden || pelmora_page_playable())) visibility_(hidden);
}

void WebWindow::onPageAway() {
  suspend();
  if (visibility_) visibility_(true);
}

void WebWindow::onPageBack() {
  if (visibility_ && pelmora_page_playable()) visibility_(false);
}

}  // namespace engine

}  // namespace pelmora
