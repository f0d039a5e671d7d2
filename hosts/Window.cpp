// The desktop window: SDL2 with a GLES2 context on Mesa, mouse and touch as touches in
// design space, keyboard and pads as controller events with the game's key codes.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "Host.h"
#include "InputMap.h"
#include "Run.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GLView.h"
#include "engine/scene/SceneManager.h"

namespace qarvo_host {

namespace {

constexpr int kKeyboardDevice = 0;  // keyboard and scripts share one virtual pad

class SdlView : public qe::GLView {
 public:
  SdlView() = default;
  bool init(SDL_Window* w, const std::string& title, const qe::Rect& rect) {
    window_ = w;
    if (!qe::GLView::init(title, rect, 1.0f)) return false;
    syncFrameSize();
    return true;
  }
  void syncFrameSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    setFrameSize(static_cast<float>(w), static_cast<float>(h));
  }
  // Window points (what mouse events report) to design space.
  qe::Vec2 windowToDesign(float x, float y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return frameToDesign(qe::Vec2(x * dw / std::max(ww, 1), y * dh / std::max(wh, 1)));
  }
  qe::Vec2 normalisedToDesign(float nx, float ny) const {
    int dw = 1, dh = 1;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return frameToDesign(qe::Vec2(nx * dw, ny * dh));
  }
  void swapBuffers() override { SDL_GL_SwapWindow(window_); }
  void end() override { closeRequested_ = true; }
  bool windowShouldClose() const override { return closeRequested_; }

 private:
  SDL_Window* window_ = nullptr;
  bool closeRequested_ = false;
};

struct Pad {
  SDL_GameController* controller = nullptr;
  float axisV = 0, axisH = 0;
};

bool haveDisplay() {
  if (std::getenv("SDL_VIDEODRIVER")) return true;  // the caller chose (offscreen, x11, ...)
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

int runWindow(Host& host) {
  const Options& o = host.options();
  if (!haveDisplay())
    throw HostError{kExitEnvironment, "no display (DISPLAY and WAYLAND_DISPLAY are unset): "
                                      "run with --headless, or ./scripts/play.sh for the demo"};
  if (o.renderer == "null")
    throw HostError{kExitUsage, "--renderer null needs --headless (a window draws with GL)"};
  host.prepare(true);

  // A touch screen's fingers arrive as fingers only, the mouse only as the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");  // Ctrl-C and SIGTERM become a quit
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
    throw HostError{kExitEnvironment, std::string("cannot start SDL video: ") + SDL_GetError()};
  // A display variable nobody serves makes SDL fall back to a driver without a screen: the
  // game would play, invisibly, for ever. Only an explicit SDL_VIDEODRIVER asks for that.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((!chosen || !*chosen) && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_Quit();
    std::string where;
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
      if (const char* v = std::getenv(var); v && *v) where += std::string(where.empty() ? "" : ", ") + var + "=" + v;
    throw HostError{kExitEnvironment, "no usable display (" + where +
                                          " cannot be opened): run with --headless, or ./scripts/play.sh for the demo"};
  }

  qe::AudioEngine::getInstance()->setBackend(qe::createSdlMixerAudioBackend());

  host.createApplication();
  qe::GLContextAttrs attrs = qe::GLView::getGLContextAttrs();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  // The game's own window wishes (760 x 2/3 wide, 760 high) are applied by the view factory
  // below; the window opens with them already so it does not jump.
  const int kWidth = static_cast<int>(760.0 * 2.0 / 3.0), kHeight = 760;
  SDL_Window* window = SDL_CreateWindow("Qarvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::string why = SDL_GetError();
    SDL_Quit();
    throw HostError{kExitEnvironment, "cannot open the window: " + why + " (try --headless)"};
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_Quit();
    throw HostError{kExitEnvironment, "cannot make a GLES2 context: " + why};
  }
  SDL_GL_MakeCurrent(window, context);
  bool vsync = SDL_GL_SetSwapInterval(1) == 0;

  auto backend = std::make_unique<qe::GLES2Backend>();
  backend->setDefaultFramebuffer(0);
  qe::Renderer* renderer = qe::Renderer::getInstance();
  renderer->setBackend(std::move(backend));
  qe::SceneManager* sm = qe::SceneManager::getInstance();
  sm->setRenderer(renderer);

  std::map<SDL_JoystickID, Pad> pads;
  auto openPad = [&](int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(index);
    if (!gc) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    if (pads.count(id)) {
      SDL_GameControllerClose(gc);
      return;
    }
    pads[id].controller = gc;
    const char* name = SDL_GameControllerName(gc);
    host.controllerConnected(id + 1, name ? name : "pad");
  };
  sm->getEventDispatcher()->setControllerDiscoveryHandler([&] {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openPad(i);
  });

  SdlView* view = qe::createWithInit<SdlView>(window, std::string("Qarvo"),
                                              qe::Rect(0, 0, static_cast<float>(kWidth), kHeight));
  qe::RefPtr<SdlView> viewRef(view);
  qe::GLView::setFactory([&](const std::string& title, const qe::Rect& rect, float) -> qe::GLView* {
    SDL_SetWindowTitle(window, title.c_str());
    if (rect.size.width >= 1 && rect.size.height >= 1)
      SDL_SetWindowSize(window, static_cast<int>(rect.size.width), static_cast<int>(rect.size.height));
    view->syncFrameSize();
    return view;
  });
  host.finishLaunching();
  qe::GLView::setFactory(nullptr);
  if (!sm->getOpenGLView()) sm->setOpenGLView(view);

  std::map<SDL_FingerID, int> fingers;  // SDL finger -> touch id (1..)
  bool mouseDown = false;
  bool quit = false;
  uint64_t frame = 0;
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  while (!quit) {
    Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_WINDOWEVENT:
          switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: view->syncFrameSize(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED: host.enterBackground(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED: host.enterForeground(); break;
            case SDL_WINDOWEVENT_CLOSE: quit = true; break;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
            mouseDown = true;
            host.touchBegan(0, view->windowToDesign(ev.button.x, ev.button.y));
          }
          break;
        case SDL_MOUSEMOTION:
          if (mouseDown && ev.motion.which != SDL_TOUCH_MOUSEID)
            host.touchMoved(0, view->windowToDesign(ev.motion.x, ev.motion.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.button == SDL_BUTTON_LEFT && mouseDown) {
            mouseDown = false;
            host.touchEnded(0, view->windowToDesign(ev.button.x, ev.button.y));
          }
          break;
        case SDL_FINGERDOWN: {
          int id = 1;
          while (std::any_of(fingers.begin(), fingers.end(), [&](auto& f) { return f.second == id; })) ++id;
          fingers[ev.tfinger.fingerId] = id;
          host.touchBegan(id, view->normalisedToDesign(ev.tfinger.x, ev.tfinger.y));
          break;
        }
        case SDL_FINGERMOTION: {
          auto it = fingers.find(ev.tfinger.fingerId);
          if (it != fingers.end()) host.touchMoved(it->second, view->normalisedToDesign(ev.tfinger.x, ev.tfinger.y));
          break;
        }
        case SDL_FINGERUP: {
          auto it = fingers.find(ev.tfinger.fingerId);
          if (it != fingers.end()) {
            host.touchEnded(it->second, view->normalisedToDesign(ev.tfinger.x, ev.tfinger.y));
            fingers.erase(it);
          }
          break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          if (ev.key.repeat) break;  // held keys repeat in the game's own per-frame update
          int code = keyCode(ev.key.keysym.sym);
          if (code) host.controllerKey(kKeyboardDevice, code, ev.type == SDL_KEYDOWN, ev.type == SDL_KEYDOWN ? 1.0f : 0.0f);
          break;
        }
        case SDL_CONTROLLERDEVICEADDED: openPad(ev.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: {
          auto it = pads.find(ev.cdevice.which);
          if (it != pads.end()) {
            SDL_GameControllerClose(it->second.controller);
            pads.erase(it);
            host.controllerDisconnected(ev.cdevice.which + 1);
          }
          break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
          int code = padButtonCode(ev.cbutton.button);
          bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
          if (code) host.controllerKey(ev.cbutton.which + 1, code, down, down ? 1.0f : 0.0f);
          break;
        }
        case SDL_CONTROLLERAXISMOTION: {
          auto it = pads.find(ev.caxis.which);
          if (it == pads.end()) break;
          Pad& p = it->second;
          AxisEvent a = stickAxis(ev.caxis.axis, ev.caxis.value);
          float& last = a.code == kAxisVertical ? p.axisV : p.axisH;
          if (a.code && a.value != last) {
            last = a.value;
            host.controllerAxis(ev.caxis.which + 1, a.code, a.value);
          }
          break;
        }
      }
    }
    if (quit) break;

    Uint64 now = SDL_GetPerformanceCounter();
    double elapsed = static_cast<double>(now - last) / static_cast<double>(freq);
    last = now;
    // A stall (window dragged, debugger) must not become one huge step.
    double dt = o.dtSet ? o.dt : std::clamp(elapsed, 0.0, 0.1);

    bool drawing = sm->isAnimating();
    ++frame;
    bool goOn = host.runFrame(frame, dt);
    host.afterFrame(frame);  // screenshots read the back buffer before the swap
    if (drawing) view->swapBuffers();
    if (!goOn || view->windowShouldClose()) break;
    if (o.framesSet && frame >= o.frames) break;

    double interval = sm->getAnimationInterval();
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / static_cast<double>(freq);
    if (!drawing) {
      SDL_WaitEventTimeout(nullptr, 100);  // in the background: wait for the window, not the clock
    } else if (!vsync || spent < interval * 0.5) {
      if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
  }

  int code = host.screenshotFailed() ? kExitEnvironment : kExitOk;
  shutdownEngine(host);
  viewRef.reset();
  for (auto& [id, p] : pads) SDL_GameControllerClose(p.controller);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return code;
}

}  // namespace qarvo_host
