// The application: launch steps with and without a view, and the lifecycle answers.
#include <gtest/gtest.h>

#include "app/AppShell.h"
#include "GameTestEnv.h"
#include "LogCapture.h"
#include "battle/MainScen.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/platform/Application.h"
#include "engine/platform/ScreenRegistry.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace {

// The factory in GLView and the scene manager are process-wide, so what one case installs there
// would reach the next unless it is cleared.
class AppShellTest : public GameTestEnv {
 protected:
  void TearDown() override {
    // Runs even when an ASSERT leaves a case early. The launch case's factory holds a reference to
    // a local counter, so a factory left installed would point at a dead variable.
    qe::GLView::setFactory({});
    GameTestEnv::TearDown();
  }
  // Asked for anew on each use: the launch case destroys the instance between its rounds, and a
  // kept pointer would dangle.
  static qe::SceneManager* sm() { return qe::SceneManager::getInstance(); }
};

TEST_F(AppShellTest, LaunchSetsUpTheViewAndRunsAFirstScene) {
  struct Case { const char* name; bool viewExists; };
  for (const Case c : {Case{"own window", false}, Case{"view made by the platform", true}}) {
    SCOPED_TRACE(c.name);
    // Each round needs a manager without a view; the one left by the round before would hide
    // whether launch makes its own.
    qe::SceneManager::destroyInstance();
    // One entry is set beforehand to show that launch appends to the list and keeps what was
    // there: "shared" becomes "shared", "res".
    qe::FileUtils::getInstance()->setSearchPaths({"shared"});
    int windows = 0;
    qe::GLView::setFactory([&](const std::string& title, const qe::Rect& rect, float zoom) {
      ++windows;
      EXPECT_EQ(title, "Qarvo");
      EXPECT_EQ(rect, qe::Rect(0, 0, 506, 760));
      EXPECT_FLOAT_EQ(zoom, 1.0f);
      qe::GLView* v = new qe::GLView();
      v->init(title, rect, zoom);
      v->autorelease();
      return v;
    });
    qe::GLView* platformView = nullptr;
    if (c.viewExists) {
      // A 1:2 frame against the 2:3 design area makes the fit uneven: 1080/640 is 1.6875 across
      // and 2160/960 is 2.25 up. A policy that kept proportions would crop or leave borders.
      platformView = qe::GLView::createWithFrameSize("phone", qe::Size(1080, 2160));
      sm()->setOpenGLView(platformView);
    }
    // Switched on first, so that the later check for false proves launch turned the display off
    // and does not just see a default.
    sm()->setDisplayStats(true);

    AppShell app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    // The factory is asked for a window only when no view was set before launch.
    EXPECT_EQ(windows, c.viewExists ? 0 : 1);
    qe::GLView* view = sm()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    if (c.viewExists) {
      EXPECT_EQ(view, platformView);
    }
    EXPECT_EQ(view->getDesignResolutionSize(), qe::Size(640, 960));
    EXPECT_EQ(view->getResolutionPolicy(), qe::ResolutionPolicy::ExactFit);
    // Exact fit: the whole design area is visible, whatever the frame's shape.
    EXPECT_EQ(view->getVisibleSize(), qe::Size(640, 960));
    EXPECT_EQ(view->getVisibleOrigin(), qe::Vec2(0, 0));
    EXPECT_FALSE(sm()->isDisplayStats());
    EXPECT_DOUBLE_EQ(sm()->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(qe::FileUtils::getInstance()->getSearchPaths(), (std::vector<std::string>{"shared", "res"}));
    sm()->step(1.0f / 60);
    EXPECT_NE(sm()->getRunningScene(), nullptr);
    // The factory captures this round's counter by reference, so it must go before the counter
    // does.
    qe::GLView::setFactory({});
  }
  qe::FileUtils::getInstance()->setSearchPaths({"res"});
}

TEST_F(AppShellTest, StartUpHookLogsUnderMainAndMakesTheOneApplication) {
  // The hook can be seen to make the application only if none exists yet, so an AppShell built by
  // another case must be gone by now.
  ASSERT_EQ(qe::Application::getInstance(), nullptr);
  LogCapture log;
  qarvoNativeInit();
  qe::Application* app = qe::Application::getInstance();
  EXPECT_NE(dynamic_cast<AppShell*>(app), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // line begins with this prefix.
  EXPECT_EQ(log.lines[0].rfind("D/main: ", 0), 0u) << log.lines[0];
  EXPECT_TRUE(log.contains("qarvoNativeInit"));
  // The host can start the battle scene by name from here on.
  EXPECT_NE(qe::ScreenRegistry::getInstance().create("MainScen"), nullptr);
  // A second call must not make a second application.
  qarvoNativeInit();
  EXPECT_EQ(qe::Application::getInstance(), app);
  delete app;  // the process keeps it; the other cases here build their own
}

TEST_F(AppShellTest, ContextAttributesAskForEightBitColourDepth24Stencil8) {
  AppShell app;
  app.initGLContextAttrs();
  // The attributes are read from GLView itself, with no view created.
  const qe::GLContextAttrs a = qe::GLView::getGLContextAttrs();
  EXPECT_EQ(a.redBits, 8);
  EXPECT_EQ(a.greenBits, 8);
  EXPECT_EQ(a.blueBits, 8);
  EXPECT_EQ(a.alphaBits, 8);
  EXPECT_EQ(a.depthBits, 24);
  EXPECT_EQ(a.stencilBits, 8);
}

TEST_F(AppShellTest, BackgroundOnlyStopsTheFrameLoopAndTheBattleGoesOnFromTheSameFrame) {
  AppShell app;
  runScene(MainScen::createScene());
  auto* hud = scene()->getChildByTag<MainScen>(MainScen::kTag);
  ASSERT_NE(hud, nullptr);
  step(10, 0.1f);
  const int score = hud->getScore();
  qe::AudioEngine::getInstance()->playBackgroundMusic("Flux2.mp3", true);
  // Forgets the music request just made, so the closing check for no calls covers only the two
  // lifecycle answers.
  audio()->clearCalls();

  app.applicationDidEnterBackground();
  EXPECT_FALSE(sm()->isAnimating());
  // Twenty steps of 0.1 s that must not reach the battle while the loop is stopped.
  step(20, 0.1f);
  EXPECT_EQ(hud->getScore(), score);

  app.applicationWillEnterForeground();
  EXPECT_TRUE(sm()->isAnimating());
  step(2, 0.1f);
  // The score grows by one for each of the two steps since the return. The twenty steps spent in
  // the background are not made up afterwards.
  EXPECT_EQ(hud->getScore(), score + 2);
  EXPECT_FALSE(sm()->isPaused());
  // Sound is left to itself both ways.
  EXPECT_TRUE(audio()->calls().empty());
  EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

}  // namespace
