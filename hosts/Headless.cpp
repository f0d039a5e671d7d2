// The headless driver: a fixed time step, no window, no sound card; offscreen GL through
// surfaceless EGL when it is there, else the null renderer.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Host.h"
#include "Run.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/GLView.h"
#include "engine/scene/SceneManager.h"

namespace qarvo_host {

namespace {
// Ten seconds of game time: a headless run always ends, even without --frames.
constexpr uint64_t kDefaultFrames = 600;

// SIGTERM or Ctrl-C ends the run after the frame in progress, through the normal shut-down
// (so a sanitizer build still checks for leaks, and soaks can be stopped on time). A second
// one kills as usual.
volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void onStopSignal(int sig) { g_stopSignal = sig; }
void catchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}
}

int runHeadless(Host& host) {
  const Options& o = host.options();
  host.prepare(false);

  // Surfaceless first: plain EGL would try X11 and fail without a display.
  if (!std::getenv("EGL_PLATFORM")) setenv("EGL_PLATFORM", "surfaceless", 0);
  std::unique_ptr<qe::EglOffscreenContext> gl;
  qe::Renderer* renderer = qe::Renderer::getInstance();
  if (o.renderer != "null") {
    gl = qe::EglOffscreenContext::create(640, 960);
    if (gl) {
      renderer->setBackend(gl->makeBackend());
    } else if (o.renderer == "gl") {
      throw HostError{kExitEnvironment, "--renderer gl: no offscreen GL context (EGL surfaceless)"};
    } else if (!o.screenshots.empty()) {
      // The machine, not the command line, is what lacks: pictures cannot be had here.
      throw HostError{kExitEnvironment,
                      "--screenshot needs GL, and no offscreen GL context could be made (EGL surfaceless)"};
    } else {
      std::fprintf(stderr, "qarvo: no offscreen GL; drawing with the null renderer\n");
    }
  }
  if (!gl) {
    // Nothing is drawn, so the pictures need not be held: a null run weighs what the game does.
    auto null = std::make_unique<qe::NullBackend>();
    null->setKeepTextureContents(false);
    renderer->setBackend(std::move(null));
  }
  // What a phone may do to an app in the background: the context goes with all it held,
  // and a new one comes. The new one is made first: with the last context gone the EGL
  // display would be terminated and initialised again, and Mesa keeps the machine code of
  // each display it starts (about 4 kB a loss on the menu, more in a battle).
  host.setGlRemaker([&gl, renderer] {
    if (!gl) return;
    auto fresh = qe::EglOffscreenContext::create(gl->width(), gl->height());
    if (!fresh) throw HostError{kExitEnvironment, "the GL context could not be made again"};
    gl = std::move(fresh);  // the old one, destroyed, leaves no context current
    gl->makeCurrent();
    renderer->recreateOnNewContext(gl->makeBackend());
  });

  // Sound is recorded, not played: runs stay quiet and repeatable.
  qe::AudioEngine::getInstance()->setBackend(std::make_unique<qe::NullAudioBackend>());

  qe::SceneManager* sm = qe::SceneManager::getInstance();
  sm->setRenderer(renderer);
  sm->getEventDispatcher()->setControllerDiscoveryHandler([&host] {
    host.controllerConnected(0, "script");
  });

  host.createApplication();
  // The "phone" case: the view exists before launch, so the game opens no window.
  sm->setOpenGLView(qe::GLView::createWithFrameSize("headless", qe::Size(640, 960)));
  host.finishLaunching();

  uint64_t frames = o.framesSet ? o.frames : std::max(kDefaultFrames, host.lastRequestedFrame());
  catchStopSignals();
  for (uint64_t f = 1; f <= frames; ++f) {
    if (g_stopSignal) {
      qe::log(qe::LogPriority::Info, "host", "stopped by signal %d before frame %llu", static_cast<int>(g_stopSignal),
              static_cast<unsigned long long>(f));
      break;
    }
    bool goOn = host.runFrame(f, o.dt);
    // What a window's buffer swap does: the frame is drawn to the end. Without it the GL
    // driver keeps every frame's commands and buffers queued, and memory grows each frame.
    if (qe::RenderBackend* backend = renderer->getBackend()) backend->finish();
    if (!host.afterFrame(f) || !goOn) break;
  }
  shutdownEngine(host);
  gl.reset();
  return host.exitCode();
}

void shutdownEngine(Host& host) {
  host.shutdown();
  qe::SceneManager::destroyInstance();
  qe::Renderer::getInstance()->setBackend(nullptr);
  qe::AudioEngine::end();
}

}  // namespace qarvo_host
