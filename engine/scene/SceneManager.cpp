/*
 * Holds the running scene and drives each frame through step(). A requested scene waits in next_
 * until the next step, so replaceScene() does not tear down the scene whose callback calls it. A
 * step applies that request, runs tasks posted through runOnMainThread(), advances the scheduler,
 * draws if asked, and drains the autorelease pool. While two scenes overlap, a transition sits in
 * running_, and finishTransition() then hands that place to the incoming scene.
 */
#include "engine/scene/SceneManager.h"

#include "engine/actions/ActionManager.h"
#include "engine/base/Assert.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/TransitionScene.h"

namespace qe {
namespace {
SceneManager* gInstance = nullptr;

void updateActions(void* am, float dt) { static_cast<ActionManager*>(am)->update(dt); }
}  // namespace

SceneManager* SceneManager::getInstance() {
  if (!gInstance) gInstance = new SceneManager();
  return gInstance;
}

// Unlike getInstance(), this creates nothing: the result is null before the first getInstance()
// and after destroyInstance().
SceneManager* SceneManager::peekInstance() { return gInstance; }

SceneManager::SceneManager()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()) {
  // Actions step first in every frame, before updates and timers.
  scheduler_->scheduleUpdate(actionManager_.get(), &updateActions, Scheduler::PRIORITY_SYSTEM, false);
  // Background texture loads finish inside our frame step, where GL may be used.
  TextureCache::getInstance()->setMainThreadPoster([this](std::function<void()> fn) { runOnMainThread(std::move(fn)); });
}

SceneManager::~SceneManager() = default;

void SceneManager::destroyInstance() {
  SceneManager* sm = gInstance;
  if (!sm) return;
  // The texture worker posts its completions to this instance: stop it first.
  TextureCache::getInstance()->shutdown();
  TextureCache::getInstance()->setMainThreadPoster(nullptr);
  // Scenes exit while the instance is still reachable: nodes unschedule through it.
  if (sm->running_) {
    RefPtr<Scene> s = std::move(sm->running_);
    if (auto* t = dynamic_cast<TransitionScene*>(s.get())) {
      // During a transition both of its scenes can be on stage, so each running one exits before
      // the transition does.
      for (Scene* part : {t->getOutScene(), t->getInScene()})
        if (part && part->isRunning()) { part->onExit(); part->cleanup(); }
      t->in_ = nullptr;
      t->out_ = nullptr;
    }
    if (s->isRunning()) s->onExit();
    s->cleanup();
  }
  sm->next_ = nullptr;
  sm->view_ = nullptr;
  // The pool is drained before and after the managers are cleared, both times with gInstance still
  // set, so destructors can reach the instance.
  AutoreleasePool::current().drain();
  sm->actionManager_->removeAllActions();
  sm->scheduler_->unscheduleAll();
  sm->dispatcher_->removeAllEventListeners();
  AutoreleasePool::current().drain();
  gInstance = nullptr;
  delete sm;
}

// --- scenes ----------------------------------------------------------------------------

void SceneManager::runWithScene(Scene* scene) {
  QE_ASSERT(scene != nullptr, "runWithScene of null");
  QE_ASSERT(!running_, "runWithScene twice: use replaceScene");
  next_ = scene;
}

void SceneManager::replaceScene(Scene* scene) {
  QE_ASSERT(scene != nullptr, "replaceScene of null");
  if (!scene) return;
  // The last request before a step wins: after replaceScene(A) and replaceScene(B) in one frame, A
  // is never entered.
  next_ = scene;
}

void SceneManager::applyPendingScene() {
  if (!next_) return;
  // Emptying next_ before any callback runs means a replaceScene() made from onEnter() is kept for
  // the following step.
  RefPtr<Scene> next = std::move(next_);
  next_ = nullptr;
  // A transition still running is cut short: its in-scene becomes the scene being left.
  if (auto* t = dynamic_cast<TransitionScene*>(running_.get()); t && t != next.get() && !t->isFinished()) t->finish();
  if (auto* t = dynamic_cast<TransitionScene*>(next.get())) {
    // This must precede the assignment to running_, or the transition would get itself as its
    // outgoing scene. That scene is only told that its exit has begun; its onExit() comes in
    // finishTransition().
    t->setOutScene(running_.get());
    if (running_) running_->onExitTransitionDidStart();
    running_ = next;
    t->onEnter();
    return;
  }
  if (running_) {
    RefPtr<Scene> old = std::move(running_);
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
  }
  running_ = next;
  running_->onEnter();
  running_->onEnterTransitionDidFinish();
}

void SceneManager::finishTransition(TransitionScene* t) {
  // Assigning running_ below can drop the last other reference to the transition, so this one
  // keeps it alive until the function returns.
  RefPtr<TransitionScene> keep(t);
  RefPtr<Scene> out = t->out_;
  RefPtr<Scene> in = t->in_;
  t->out_ = nullptr;
  t->in_ = nullptr;
  if (out) {
    out->onExit();
    out->cleanup();
  }
  if (t->isRunning()) t->onExit();
  t->cleanup();
  // If another scene already holds running_, it stays there.
  if (running_.get() == t) running_ = in;
  if (in) in->onEnterTransitionDidFinish();
}

// --- pause -----------------------------------------------------------------------------

void SceneManager::pause() { paused_ = true; }
void SceneManager::resume() { paused_ = false; }

// --- view ------------------------------------------------------------------------------

void SceneManager::setOpenGLView(GLView* view) { view_ = view; }

Size SceneManager::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(640, 960); }
Vec2 SceneManager::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }
Size SceneManager::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(640, 960); }

// --- the frame -------------------------------------------------------------------------

void SceneManager::runOnMainThread(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(tasksMutex_);
  tasks_.push_back(std::move(task));
}

void SceneManager::step(float dt, bool draw) {
  // While not animating, scene requests and posted tasks stay queued, and the frame count and
  // total time stand still.
  if (!animating_) return;
  applyPendingScene();
  {
    std::lock_guard<std::mutex> lock(tasksMutex_);
    // Swapping lets tasks run without the lock, so a task may itself call runOnMainThread(); the
    // new task runs in the next step.
    runningTasks_.swap(tasks_);
  }
  for (auto& task : runningTasks_) task();
  runningTasks_.clear();
  // Actions are driven by the scheduler too, so pausing stops them along with timers, while tasks,
  // scene changes and drawing go on.
  if (!paused_) scheduler_->update(dt);
  if (draw) drawScene();
  AutoreleasePool::current().drain();
  ++frames_;
  totalTime_ += dt;
  lastDt_ = dt;
}

void SceneManager::drawScene() {
  if (!renderer_ || !running_) return;
  const Size design = getWinSize();
  Viewport vp{0, 0, static_cast<int>(design.width), static_cast<int>(design.height)};
  if (view_) {
    Rect r = view_->getViewportRect();
    // An empty view rectangle is ignored and the viewport keeps the design size, 640 by 960 when
    // there is no view.
    if (r.size.width > 0 && r.size.height > 0)
      vp = Viewport{static_cast<int>(r.origin.x), static_cast<int>(r.origin.y), static_cast<int>(r.size.width),
                    static_cast<int>(r.size.height)};
  }
  renderer_->beginFrame(vp, Camera::forDesign(design));
  running_->visit(*renderer_, Mat4::identity(), 0);
  renderer_->render();
  renderer_->endFrame();
}

}  // namespace qe
