#pragma once
// The application base: the game derives from it once. Constructing the instance registers
// it as the process-wide application; hosts drive the life cycle through it.
#include "engine/scene/GLView.h"

namespace qe {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The registered instance, or null.
  static Application* getInstance();

  // Asked before the GL context is made; answer with GLView::setGLContextAttrs.
  virtual void initGLContextAttrs() {}
  // Set-up done; false aborts the launch.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;
};

}  // namespace qe

// The game's native start-up hook: the host calls it once, before launch (it creates the
// application instance).
extern "C" void qarvoNativeInit();
