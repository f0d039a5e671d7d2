#pragma once
// The game's application: window and design resolution, search path, first scene, and the
// background/foreground answers (which only stop and restart the frame loop).
#include "engine/platform/Application.h"

class AppShell : public qe::Application {
 public:
  AppShell();
  ~AppShell() override;

  void initGLContextAttrs() override;
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;
};
