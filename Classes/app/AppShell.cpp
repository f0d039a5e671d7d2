/*
 * Starts the game in two steps. qarvoNativeInit registers the named screens and the audio state,
 * then makes an AppShell if no application exists yet. Later applicationDidFinishLaunching
 * prepares the view, frame interval and search path, and only then builds and runs the HelloWorld
 * scene.
 */
#include "app/AppShell.h"

#include "app/GameResources.h"
#include "app/GameScreens.h"
#include "battle/Audio.h"
#include "screens/HelloWorld.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/GLView.h"
#include "engine/scene/SceneManager.h"

extern "C" void qarvoNativeInit() {
  qe::log(qe::LogPriority::Debug, "main", "qarvoNativeInit: creating the application");
  registerGameScreens();
  registerAudioState();
  // Never deleted: the application lives as long as the process. The base registers it.
  if (!qe::Application::getInstance()) new AppShell();
}

AppShell::AppShell() = default;
AppShell::~AppShell() = default;

void AppShell::initGLContextAttrs() {
  qe::GLContextAttrs attrs;
  attrs.redBits = 8;
  attrs.greenBits = 8;
  attrs.blueBits = 8;
  attrs.alphaBits = 8;
  attrs.depthBits = 24;
  attrs.stencilBits = 8;
  qe::GLView::setGLContextAttrs(attrs);
}

bool AppShell::applicationDidFinishLaunching() {
  auto* sm = qe::SceneManager::getInstance();
  qe::GLView* view = sm->getOpenGLView();
  if (!view) {
    // Only where the app must open its own window; a phone or a host already made one.
    const int width = static_cast<int>(760 * 2.0 / 3);
    // 760 * 2.0 / 3 is 506.67, cut to 506, so the window keeps nearly the 2:3 shape of the 640 by
    // 960 design.
    view = qe::GLView::createWithRect("Qarvo", qe::Rect(0, 0, static_cast<float>(width), 760), 1.0f);
    sm->setOpenGLView(view);
  }
  // Checked again because creating the window may also have given no view.
  if (view) view->setDesignResolutionSize(640, 960, qe::ResolutionPolicy::ExactFit);
  sm->setDisplayStats(false);
  sm->setAnimationInterval(1.0 / 60);
  qe::FileUtils::getInstance()->addSearchPath("res");

  qe::Scene* first = HelloWorld::createScene();
  if (first)
    sm->runWithScene(first);
  else
    qe::log(qe::LogPriority::Error, "AppShell", "the main menu (HelloWorld) could not be built");
  // True even when the first scene could not be built; that failure is only logged.
  return true;
}

void AppShell::applicationDidEnterBackground() { qe::SceneManager::getInstance()->stopAnimation(); }

void AppShell::applicationWillEnterForeground() { qe::SceneManager::getInstance()->startAnimation(); }
