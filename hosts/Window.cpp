// The desktop window: SDL2 with a GLES2 context on Mesa, mouse and touch as touches in
// design space, keyboard and pads as controller events with the game's key codes.
#include <GLES2/gl2.h>
#include <SDL.h>

#ifdef QARVO_SANITIZE
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FramePacer.h"
#include "Host.h"
#include "InputMap.h"
#include "Platform.h"
#include "Run.h"
#include "WindowMode.h"
#include "WindowSize.h"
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
  // The frame is the drawable (syncFrameSize), so fingers go through the picture's own fit.
  qe::Vec2 normalisedToDesign(float nx, float ny) const { return fingerToDesign(*this, nx, ny); }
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
  if (platformHasScreen()) return true;
  if (std::getenv("SDL_VIDEODRIVER")) return true;  // the caller chose (offscreen, x11, ...)
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// The player may only ask for a window that draws, on a display that exists.
void checkCanOpenWindow(const Options& o) {
  if (!haveDisplay())
    throw HostError{kExitEnvironment, "no display (DISPLAY and WAYLAND_DISPLAY are unset): "
                                      "run with --headless, or ./scripts/play.sh for the demo"};
  if (o.renderer == "null")
    throw HostError{kExitUsage, "--renderer null needs --headless (a window draws with GL)"};
}

void startSdl() {
  setPlatformHints();
  WindowMode::nameWindowsForTheDesktop();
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
}

// The frame buffer the application asked for, as a GLES2 context.
void requestContextAttributes() {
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
}

// The game's own window wishes (760 x 2/3 wide, 760 high) are applied by the view factory;
// the window opens with them already so it does not jump.
const int kWidth = static_cast<int>(760.0 * 2.0 / 3.0), kHeight = 760;
constexpr double kLogicStep = 1.0 / 60;
constexpr int kMaxStepsPerDraw = 6;  // 0.1 s of game a display frame at most

// One windowed run: the window and its context, the pads and fingers held, the frame loop.
class WindowRun {
 public:
  explicit WindowRun(Host& host) : host_(host), o_(host.options()) {}

  void openWindowAndContext();
  void installRenderer();
  void watchPads();
  void followLifecycle();
  void launchGame();
  void runFrames();
  int shutdown();

 private:
  // False once the player asked to quit.
  bool pollEvents();
  void handleWindowEvent(const SDL_WindowEvent& e, bool& quit);
  void handleMouse(const SDL_Event& ev);
  void handleFinger(const SDL_Event& ev);
  void handleKey(const SDL_KeyboardEvent& k);
  void handlePadEvent(const SDL_Event& ev);
  void openPad(int index);
  // Runs the logic steps the clock owes and shows the last when `drawing`; false when the
  // run is over.
  bool stepFrame(bool drawing, double frameStart);
  // The picture to the display: without vsync finished first and swapped on its due time.
  void showFrame(bool drawing, double frameStart);
  void waitForNextFrame(double frameStart, bool drawing);
  // The performance counter, in seconds.
  double clockNow() const;
  void sleepUntil(double due) const;
  void replaceContextAsThePhoneDoes();
  void remakeGlObjects();
  // The renderer's limits, read from the context, set as the window's maximum size.
  void applyRendererLimits();
  // `points` (window size) fitted to the renderer's limits, in points.
  PixelSize fitPoints(PixelSize points) const;
  // True when the window's frame buffer is one the renderer can take; else the window is
  // shrunk to fit and nothing may be drawn into it this frame.
  bool keepWithinLimits();

  Host& host_;
  const Options& o_;
  std::unique_ptr<WindowMode> mode_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool vsync_ = false;
  bool shown_ = false;  // the window is made visible with its first frame
  SdlView* view_ = nullptr;
  qe::RefPtr<SdlView> viewRef_;
  qe::SceneManager* sm_ = nullptr;
  std::map<SDL_JoystickID, Pad> pads_;
  std::map<SDL_FingerID, int> fingers_;  // SDL finger -> touch id (1..)
  bool mouseDown_ = false;
  bool losingContext_ = false;  // a script asked for the context to go before the next events
  uint64_t frame_ = 0;
  WindowLimits limits_;
  Uint64 freq_ = 0;
  double last_ = 0;  // the clock (seconds) the last display frame's steps were counted to
  double owed_ = 0;  // clock time not yet run as logic steps
  FramePacer pacer_;
  double swappedAt_ = 0;  // the clock when the last swap was asked for
};

#ifdef QARVO_SANITIZE
// Mesa's GL driver keeps a few small blocks (112 to 240 bytes) for the process and is
// unloaded at SDL_Quit: LeakSanitizer then sees them as leaks from a module it cannot name,
// so no suppression can match them. Kept loaded, the driver still holds them at exit and
// nothing is reported.
void keepGlDriverLoaded() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name) static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
        return 0;
      },
      &names);
  // Outside the iteration, which holds the loader's lock.
  for (const auto& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
#endif

void WindowRun::openWindowAndContext() {
  mode_ = std::make_unique<WindowMode>(host_.dataDir(), kWidth, kHeight);
  // Hidden until its first frame is drawn (showFrame): shown at once, it showed an empty,
  // black frame buffer for as long as the rest of the launch took.
  window_ = SDL_CreateWindow("Qarvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, mode_->width(), mode_->height(),
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | platformWindowFlags() | mode_->windowFlags() |
                                 SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    std::string why = SDL_GetError();
    SDL_Quit();
    throw HostError{kExitEnvironment, "cannot open the window: " + why + " (try --headless)"};
  }
  mode_->attach(window_);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw HostError{kExitEnvironment, "cannot make a GLES2 context: " + why};
  }
  SDL_GL_MakeCurrent(window_, context_);
  vsync_ = SDL_GL_SetSwapInterval(1) == 0;
#ifdef QARVO_SANITIZE
  keepGlDriverLoaded();
#endif
  applyRendererLimits();
}

void WindowRun::applyRendererLimits() {
  GLint renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  limits_ = windowLimits(renderbuffer, viewport[0], viewport[1]);
  // A window manager keeps the player's resizes within this; other resizes (a script, a
  // display without one) are caught each frame by keepWithinLimits.
  const PixelSize most = fitPoints({limits_.maxWidth, limits_.maxHeight});
  SDL_SetWindowMaximumSize(window_, most.width, most.height);
}

PixelSize WindowRun::fitPoints(PixelSize points) const {
  // On a high-density display a point is more than one pixel of the frame buffer.
  int ww = 1, wh = 1, dw = 1, dh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  const double sx = std::max(1.0, static_cast<double>(dw) / std::max(ww, 1));
  const double sy = std::max(1.0, static_cast<double>(dh) / std::max(wh, 1));
  const PixelSize want{static_cast<int>(points.width * sx), static_cast<int>(points.height * sy)};
  const PixelSize fit = fitWindowSize(want, limits_);
  if (fit == want) return points;
  return {std::max(1, static_cast<int>(fit.width / sx)), std::max(1, static_cast<int>(fit.height / sy))};
}

bool WindowRun::keepWithinLimits() {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  if (fitsWindowLimits({dw, dh}, limits_)) return true;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const PixelSize to = fitPoints({ww, wh});
  qe::log(qe::LogPriority::Warn, "window", "%d x %d is more than the renderer can take (%d x %d a side, %lld pixels); "
          "shrunk to %d x %d", ww, wh, limits_.maxWidth, limits_.maxHeight,
          static_cast<long long>(limits_.maxPixels), to.width, to.height);
  SDL_SetWindowSize(window_, to.width, to.height);
  view_->syncFrameSize();
  return false;
}

void WindowRun::installRenderer() {
  auto backend = std::make_unique<qe::GLES2Backend>();
  backend->setDefaultFramebuffer(0);
  qe::Renderer* renderer = qe::Renderer::getInstance();
  renderer->setBackend(std::move(backend));
  sm_ = qe::SceneManager::getInstance();
  sm_->setRenderer(renderer);
}

void WindowRun::openPad(int index) {
  if (!SDL_IsGameController(index)) return;
  SDL_GameController* gc = SDL_GameControllerOpen(index);
  if (!gc) return;
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
  if (pads_.count(id)) {
    SDL_GameControllerClose(gc);
    return;
  }
  pads_[id].controller = gc;
  const char* name = SDL_GameControllerName(gc);
  host_.controllerConnected(id + 1, name ? name : "pad");
}

void WindowRun::watchPads() {
  sm_->getEventDispatcher()->setControllerDiscoveryHandler([this] {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openPad(i);
  });
}

// The application's launch, with its view requests answered by the one window.
void WindowRun::launchGame() {
  view_ = qe::createWithInit<SdlView>(window_, std::string("Qarvo"),
                                      qe::Rect(0, 0, static_cast<float>(kWidth), kHeight));
  viewRef_.reset(view_);
  qe::GLView::setFactory([this](const std::string& title, const qe::Rect& rect, float) -> qe::GLView* {
    SDL_SetWindowTitle(window_, title.c_str());
    if (rect.size.width >= 1 && rect.size.height >= 1) {
      const PixelSize to = fitPoints({static_cast<int>(rect.size.width), static_cast<int>(rect.size.height)});
      mode_->applyGameWish(to.width, to.height);
    }
    view_->syncFrameSize();
    return view_;
  });
  host_.finishLaunching();
  qe::GLView::setFactory(nullptr);
  if (!sm_->getOpenGLView()) sm_->setOpenGLView(view_);
}

void WindowRun::runFrames() {
  freq_ = SDL_GetPerformanceFrequency();
  last_ = clockNow();
  for (;;) {
    const double frameStart = clockNow();
    if (!pollEvents()) break;
    if (!keepWithinLimits()) {
      SDL_Delay(10);  // for the display to take the new size
      continue;
    }
    bool drawing = sm_->isAnimating();
    if (!stepFrame(drawing, frameStart)) break;
    waitForNextFrame(frameStart, drawing);
  }
}

bool WindowRun::pollEvents() {
  bool quit = false;
  if (losingContext_) replaceContextAsThePhoneDoes();
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (AppEvent a; appEventOf(ev.type, a)) {
      host_.appEvent(a);
      continue;
    }
    switch (ev.type) {
      case SDL_QUIT: quit = true; break;
      case SDL_WINDOWEVENT: handleWindowEvent(ev.window, quit); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONUP: handleMouse(ev); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: handleFinger(ev); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: handleKey(ev.key); break;
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
      case SDL_CONTROLLERAXISMOTION: handlePadEvent(ev); break;
    }
  }
  return !quit;
}

void WindowRun::handleWindowEvent(const SDL_WindowEvent& e, bool& quit) {
  switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      mode_->keepAtLeastMinimum();
      view_->syncFrameSize();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED: host_.enterBackground(); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED: host_.enterForeground(); break;
    case SDL_WINDOWEVENT_CLOSE: quit = true; break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MOVED: mode_->fitOnceFramed(); break;
  }
}

// The left button is touch 0; touches SDL turns into mouse events are not counted twice.
void WindowRun::handleMouse(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.button == SDL_BUTTON_LEFT && ev.button.which != SDL_TOUCH_MOUSEID) {
        mouseDown_ = true;
        host_.touchBegan(0, view_->windowToDesign(ev.button.x, ev.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (mouseDown_ && ev.motion.which != SDL_TOUCH_MOUSEID)
        host_.touchMoved(0, view_->windowToDesign(ev.motion.x, ev.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT && mouseDown_) {
        mouseDown_ = false;
        host_.touchEnded(0, view_->windowToDesign(ev.button.x, ev.button.y));
      }
      break;
  }
}

// Each finger down takes the lowest free touch id from 1.
void WindowRun::handleFinger(const SDL_Event& ev) {
  const qe::Vec2 at = view_->normalisedToDesign(ev.tfinger.x, ev.tfinger.y);
  if (ev.type == SDL_FINGERDOWN) {
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& f) { return f.second == id; })) ++id;
    fingers_[ev.tfinger.fingerId] = id;
    host_.touchBegan(id, at);
    return;
  }
  auto it = fingers_.find(ev.tfinger.fingerId);
  if (it == fingers_.end()) return;
  if (ev.type == SDL_FINGERMOTION) {
    host_.touchMoved(it->second, at);
  } else {
    host_.touchEnded(it->second, at);
    fingers_.erase(it);
  }
}

void WindowRun::handleKey(const SDL_KeyboardEvent& k) {
  if (isFullscreenToggle(k.keysym.sym, k.keysym.mod)) {
    if (k.type == SDL_KEYDOWN && !k.repeat) mode_->toggleFullscreen();
    return;
  }
  if (k.repeat) return;  // held keys repeat in the game's own per-frame update
  int code = keyCode(k.keysym.sym);
  bool down = k.type == SDL_KEYDOWN;
  if (code) host_.controllerKey(kKeyboardDevice, code, down, down ? 1.0f : 0.0f);
}

// Pads are devices 1.. (their SDL instance id + 1); the keyboard is device 0.
void WindowRun::handlePadEvent(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED: openPad(ev.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(ev.cdevice.which);
      if (it != pads_.end()) {
        SDL_GameControllerClose(it->second.controller);
        pads_.erase(it);
        host_.controllerDisconnected(ev.cdevice.which + 1);
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      int code = padButtonCode(ev.cbutton.button);
      bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      if (code) host_.controllerKey(ev.cbutton.which + 1, code, down, down ? 1.0f : 0.0f);
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(ev.caxis.which);
      if (it == pads_.end()) break;
      Pad& p = it->second;
      AxisEvent a = stickAxis(ev.caxis.axis, ev.caxis.value);
      float& held = a.code == kAxisVertical ? p.axisV : p.axisH;
      if (a.code && a.value != held) {
        held = a.value;
        host_.controllerAxis(ev.caxis.which + 1, a.code, a.value);
      }
      break;
    }
  }
}

// The game's logic runs in steps of exactly 1/60 s (or --dt), as many as the clock has owed
// since the last display frame, so a battle in the window is the battle of the headless runs
// and the same on any display; the picture is drawn once, after the last of them. A stall
// (the window dragged, a debugger) owes at most kMaxStepsPerDraw steps: the game slows down
// instead of racing to catch up. With --dt given, one step a display frame, clock or not.
// In the background the frame loop is stopped: one (empty) frame a wake-up, so that a
// script's frames still count on towards its foreground event. A paced frame counts to the
// time it will be shown, so frames on their due times owe one interval each.
bool WindowRun::stepFrame(bool drawing, double frameStart) {
  const double step = o_.dtSet ? o_.dt : kLogicStep;
  const double now = vsync_ ? frameStart : std::max(frameStart, pacer_.due());
  const double elapsed = now - last_;
  last_ = now;
  int steps = 1;
  if (drawing && !o_.dtSet) {
    owed_ = std::min(owed_ + FramePacer::snapToStep(elapsed, step), kMaxStepsPerDraw * step);
    // The first display frame runs the first step: the scene only enters in a step, and
    // before it there is nothing to show. A hair short of a whole step (the sums of a paced
    // rhythm that made up a late frame) owes the step.
    steps = frame_ == 0 ? 1 : static_cast<int>((owed_ + FramePacer::kSnap) / step);
    owed_ = std::max(0.0, owed_ - steps * step);
  } else {
    owed_ = 0;
  }
  bool goOn = true;
  for (int i = 0; i < steps && goOn; ++i) {
    ++frame_;
    const bool last = i + 1 == steps || (o_.framesSet && frame_ >= o_.frames);
    goOn = host_.runFrame(frame_, step, last || host_.wantsScreenshot(frame_));
    // Screenshots read the back buffer before the swap.
    if (!host_.afterFrame(frame_)) return false;
    if (o_.framesSet && frame_ >= o_.frames) goOn = false;
  }
  // A display frame the clock owed no step still shows the game (a 144 Hz display).
  if (steps == 0) sm_->drawScene();
  showFrame(drawing, frameStart);
  return goOn && !view_->windowShouldClose();
}

void WindowRun::showFrame(bool drawing, double frameStart) {
  // The window appears with its first picture in it (or when there is none to draw): drawn to
  // the end first, so that the swap follows the window's showing at once.
  const bool paced = drawing && !vsync_;
  if (paced || (drawing && !shown_)) glFinish();
  if (paced) {
    pacer_.frameWork(clockNow() - frameStart);
    sleepUntil(pacer_.due());
  }
  if (!shown_) {
    SDL_ShowWindow(window_);
    shown_ = true;
  }
  swappedAt_ = clockNow();
  if (drawing) view_->swapBuffers();
}

// With vsync the swap paces the frames; a frame that came in under half an interval all the
// same (a driver that took the swap interval and does not keep it) sleeps the rest. Without
// vsync (Xvfb, some drivers) the swaps keep an even rhythm (showFrame) and the next frame
// starts its lead before its swap is due.
void WindowRun::waitForNextFrame(double frameStart, bool drawing) {
  const double interval = sm_->getAnimationInterval();
  if (!drawing) {
    SDL_WaitEventTimeout(nullptr, 100);  // in the background: wait for the window, not the clock
    return;
  }
  if (vsync_) {
    const double spent = clockNow() - frameStart;
    if (spent < interval * 0.5) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    return;
  }
  // From when the swap was asked for: its own time (the picture's copy to the display) is
  // the same every frame and no lateness.
  const double due = pacer_.next(swappedAt_, interval);
  sleepUntil(due - pacer_.lead());
}

double WindowRun::clockNow() const {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(freq_);
}

// A sleep ends up to a millisecond or two late on a busy machine, so the bulk of the wait is
// slept to a margin before the due time, the rest in sleeps of 0.1 ms (a thread waking from
// a sleep gets its core back ahead of busy ones, where a yield could hand the core to them
// for a whole time slice) and the last 0.2 ms waited out on the clock.
void WindowRun::sleepUntil(double due) const {
  constexpr double kMargin = 0.002, kShortSleep = 0.0001, kSpin = 0.0002;
  using Seconds = std::chrono::duration<double>;
  double ahead = due - clockNow();
  if (ahead > kMargin) std::this_thread::sleep_for(Seconds(ahead - kMargin));
  while ((ahead = due - clockNow()) > kSpin) std::this_thread::sleep_for(Seconds(std::min(ahead - kSpin, kShortSleep)));
  while (clockNow() < due) {
  }
}

// The phone's life cycle arrives as SDL's application events. A script's app events are
// pushed into the same queue, so they take the phone's path through the window; a lost
// context is staged as SDL stages it on the phone: a new context, then the reset event.
void WindowRun::followLifecycle() {
  host_.setScriptAppEventRoute([this](AppEvent e) {
    if (e == AppEvent::ContextLost) {
      losingContext_ = true;
      return;
    }
    SDL_Event ev{};
    ev.type = sdlEventOf(e);
    if (!ev.type || SDL_PushEvent(&ev) < 0) host_.appEvent(e);
  });
  host_.setGlRemaker([this] { remakeGlObjects(); });
}

void WindowRun::replaceContextAsThePhoneDoes() {
  losingContext_ = false;
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
  SDL_GLContext fresh = SDL_GL_CreateContext(window_);
  if (!fresh) throw HostError{kExitEnvironment, std::string("cannot make a new GLES2 context: ") + SDL_GetError()};
  SDL_GL_MakeCurrent(window_, fresh);
  context_ = fresh;
  SDL_Event ev{};
  ev.type = SDL_RENDER_DEVICE_RESET;
  SDL_PushEvent(&ev);
}

void WindowRun::remakeGlObjects() {
  // On the phone SDL made the new context and made it current before telling us.
  if (SDL_GLContext current = SDL_GL_GetCurrentContext()) context_ = current;
  auto backend = std::make_unique<qe::GLES2Backend>();
  backend->setDefaultFramebuffer(0);
  qe::Renderer::getInstance()->recreateOnNewContext(std::move(backend));
}

int WindowRun::shutdown() {
  mode_->save();
  shutdownEngine(host_);
  const int code = host_.exitCode();
  viewRef_.reset();
  for (auto& [id, p] : pads_) SDL_GameControllerClose(p.controller);
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
  return code;
}

}  // namespace

int runWindow(Host& host) {
  checkCanOpenWindow(host.options());
  host.prepare(true);
  startSdl();
  qe::AudioEngine::getInstance()->setBackend(qe::createSdlMixerAudioBackend());
  host.createApplication();
  requestContextAttributes();

  WindowRun run(host);
  run.openWindowAndContext();
  run.installRenderer();
  run.watchPads();
  run.followLifecycle();
  run.launchGame();
  run.runFrames();
  return run.shutdown();
}

}  // namespace qarvo_host
