/*
 * Steps the scene manager frame by frame and checks what a frame does: running schedules and
 * actions, switching scenes, running queued tasks and freeing autoreleased objects. Scene changes
 * and tasks are requests that wait for the next step(), so tests look at the state both before and
 * after it. Scenes that log their life-cycle calls give the exact order of a change. The fixture
 * destroys the manager after each test, which ends the scene still running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "CoreFixture.h"
#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/TransitionScene.h"

using namespace qe;

using SceneManagerTest = CoreTest;

namespace {
// Records its life-cycle calls. The scene shares its log: the fixture's tear-down ends the
// running scene after the test body's locals are gone, and that exit is logged too.
using SceneLog = std::shared_ptr<std::vector<std::string>>;
// The hooks call the base class first and log afterwards, so an entry means the engine's own part
// of that step is done.
struct Tracked : Scene {
  SceneLog log;
  std::string id;
  void onEnter() override { Scene::onEnter(); log->push_back(id + ".enter"); }
  void onEnterTransitionDidFinish() override { Scene::onEnterTransitionDidFinish(); log->push_back(id + ".ready"); }
  void onExit() override { Scene::onExit(); log->push_back(id + ".exit"); }
  void cleanup() override { Scene::cleanup(); log->push_back(id + ".cleanup"); }
};
// The log must be set before the scene is run, since the hooks write through it without a check.
Tracked* tracked(const SceneLog& log, const std::string& id) {
  auto* s = createWithInit<Tracked>();
  s->log = log;
  s->id = id;
  return s;
}
}  // namespace

TEST_F(SceneManagerTest, GlobalPauseHaltsSchedulesAndActionsButNotInput) {
  Scene* s = stage();
  Node* n = Node::create();
  s->addChild(n);
  int ticks = 0, touches = 0;
  n->schedule([&](float) { ++ticks; }, 0.f, "tick");
  n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
  auto* l = EventListenerTouchOneByOne::create();
  // Returning true claims the touch.
  l->onTouchBegan = [&](Touch*, Event*) { ++touches; return true; };
  sm->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);

  step(30);
  sm->pause();
  step(100);
  sm->getEventDispatcher()->dispatchTouchBegan(0, Vec2(1, 1));
  EXPECT_EQ(ticks, 30);
  EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
  EXPECT_EQ(touches, 1);
  // The 100 paused frames count as well: 30 + 100 = 130.
  EXPECT_EQ(sm->getFrameCount(), 130u);  // frames still run and draw

  sm->resume();
  step(30);
  EXPECT_EQ(ticks, 60);
  EXPECT_EQ(n->getPositionX(), 60.f);
}

TEST_F(SceneManagerTest, StoppedFrameLoopDoesNothingUntilStarted) {
  Scene* s = stage();
  int ticks = 0;
  s->schedule([&](float) { ++ticks; }, 0.f, "tick");
  bool ran = false;
  sm->stopAnimation();
  // The stopped loop must hold back queued tasks too, and not lose them: this one runs in the
  // first step after the restart.
  sm->runOnMainThread([&] { ran = true; });
  step(10);
  EXPECT_EQ(ticks, 0);
  EXPECT_FALSE(ran);
  EXPECT_EQ(sm->getFrameCount(), 0u);
  sm->startAnimation();
  step();
  EXPECT_TRUE(ran);
  EXPECT_EQ(ticks, 1);
  // One frame's worth of time; the ten steps taken while stopped added nothing.
  EXPECT_NEAR(sm->getTotalTime(), 1 / 60.0, 1e-7);
}

TEST_F(SceneManagerTest, ReplaceWithoutTransitionExitsAndCleansTheOldSceneAtTheNextFrame) {
  auto log = std::make_shared<std::vector<std::string>>();
  sm->runWithScene(tracked(log, "a"));
  step();
  Scene* a = sm->getRunningScene();
  int aTicks = 0;
  a->schedule([&](float) { ++aTicks; }, 0.f, "t");
  sm->replaceScene(tracked(log, "b"));
  EXPECT_EQ(sm->getRunningScene(), a);  // takes effect at the next frame
  step(3);
  // Without a transition the old scene is fully exited and cleaned up before the new one enters,
  // so the two are not running together.
  EXPECT_EQ(*log, (std::vector<std::string>{"a.enter", "a.ready", "a.exit", "a.cleanup", "b.enter", "b.ready"}));
  // The change happens before schedules run in that frame, so the callback added after the first
  // step never gets a turn.
  EXPECT_EQ(aTicks, 0);
}

TEST_F(SceneManagerTest, TransitionBlocksInputThenLeavesTheNewSceneRunningAndTheOldOneCleanedUp) {
  auto log = std::make_shared<std::vector<std::string>>();
  Tracked* a = tracked(log, "a");
  // Keeps the old scene alive past its replacement, so its state and reference count can still be
  // read at the end.
  a->retain();
  sm->runWithScene(a);
  step();
  int aTicks = 0;
  a->schedule([&](float) { ++aTicks; }, 0.f, "t");
  Tracked* b = tracked(log, "b");
  int touches = 0;
  auto* l = EventListenerTouchOneByOne::create();
  l->onTouchBegan = [&](Touch*, Event*) { ++touches; return true; };
  // A fixed priority listener belongs to no scene, so it shows that a transition blocks touches
  // altogether and not just those meant for the scenes involved.
  sm->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);

  auto* t = TransitionScene::create(1.0f, b);
  sm->replaceScene(t);
  step(30);
  EXPECT_EQ(sm->getRunningScene(), t);
  // 30 of the 60 frames that make up the one second transition.
  EXPECT_NEAR(t->getProgress(), 0.5f, 1e-4);
  EXPECT_TRUE(b->isRunning());
  EXPECT_EQ(aTicks, 30);  // the old scene still plays while it is shown
  sm->getEventDispatcher()->dispatchTouchBegan(0, Vec2(5, 5));
  EXPECT_EQ(touches, 0);

  step(30);
  EXPECT_EQ(sm->getRunningScene(), b);
  EXPECT_FALSE(a->isRunning());
  // The new scene enters while the old one is still on show. The old one exits and is cleaned up
  // when the transition ends, and the new one is told last that it is ready.
  EXPECT_EQ(*log, (std::vector<std::string>{"a.enter", "a.ready", "b.enter", "a.exit", "a.cleanup", "b.ready"}));
  step(10);
  EXPECT_EQ(aTicks, 59);  // cleaned up on the frame the transition ended
  sm->getEventDispatcher()->dispatchTouchBegan(1, Vec2(5, 5));
  EXPECT_EQ(touches, 1);
  EXPECT_EQ(a->getReferenceCount(), 1u);  // only the test holds it now
  a->release();
}

TEST_F(SceneManagerTest, MainThreadTasksFromOtherThreadsRunInTheNextFrame) {
  stage();
  std::atomic<int> done{0};
  int ran = 0;
  std::thread worker([&] {
    // The counter needs no lock: the worker merely queues the tasks, and they run later on the
    // thread that calls step().
    for (int i = 0; i < 100; ++i) sm->runOnMainThread([&] { ++ran; });
    done = 1;
  });
  // Joining first makes sure all 100 tasks are queued, so the zero below proves that queueing does
  // not run them.
  worker.join();
  EXPECT_EQ(ran, 0);
  step();
  EXPECT_EQ(ran, 100);
}

TEST_F(SceneManagerTest, AutoreleasedObjectsNobodyKeptAreFreedAtTheEndOfTheFrame) {
  Scene* s = stage();
  // Static because a local class cannot use the enclosing function's ordinary local variables.
  static int alive;
  struct Counted : Node {
    Counted() { ++alive; }
    ~Counted() override { --alive; }
  };
  alive = 0;
  s->addChild(createWithInit<Counted>());
  createWithInit<Counted>();  // nobody keeps this one
  // The pool still holds the unwanted node until the frame ends, so both are alive here.
  EXPECT_EQ(alive, 2);
  step();
  EXPECT_EQ(alive, 1);
  // Destroying the manager releases the running scene and with it the remaining node. From here on
  // sm points at a destroyed object, so nothing below may use it.
  reset();
  EXPECT_EQ(alive, 0);
}

// ExactFit stretches the two axes separately: 506 / 640 is about 0.791 and 760 / 960 about 0.792,
// so no border is left and the visible area is the full design size.
TEST_F(SceneManagerTest, ExactFitMapsTheDesignAreaOntoTheWholeFrame) {
  GLView* v = GLView::createWithRect("Qarvo", Rect(0, 0, 506, 760), 1.0f);
  v->setDesignResolutionSize(640, 960, ResolutionPolicy::ExactFit);
  sm->setOpenGLView(v);
  EXPECT_EQ(sm->getVisibleSize(), Size(640, 960));
  EXPECT_EQ(sm->getVisibleOrigin(), Vec2(0, 0));
  EXPECT_EQ(v->getFrameSize(), Size(506, 760));
  // Frame coordinates start at the top left with y down, design coordinates at the bottom left
  // with y up, so the frame's (0, 0) is (0, 960) in the design.
  Vec2 topLeft = v->frameToDesign(Vec2(0, 0));
  Vec2 bottomRight = v->frameToDesign(Vec2(506, 760));
  EXPECT_NEAR(topLeft.x, 0, 1e-3);
  EXPECT_NEAR(topLeft.y, 960, 1e-3);
  EXPECT_NEAR(bottomRight.x, 640, 1e-3);
  EXPECT_NEAR(bottomRight.y, 0, 1e-3);
  // A full-screen colour layer covers the visible size.
  EXPECT_EQ(LayerColor::create(Color4B(255, 0, 0, 255))->getContentSize(), Size(640, 960));
}
