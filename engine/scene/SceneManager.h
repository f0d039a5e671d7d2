#pragma once
// Runs the frame: scene switches, main-thread tasks, scheduler (with actions), drawing,
// auto-release. Hosts and tests call step(dt); nothing else advances time.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace qe {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TransitionScene;

class SceneManager {
 public:
  static SceneManager* getInstance();
  // The instance if one exists, else null (never creates one).
  static SceneManager* peekInstance();
  // Ends the running scene (exit + cleanup) and frees everything (tests, host shutdown).
  static void destroyInstance();

  // --- scenes ---------------------------------------------------------------------------
  // The first scene. Takes effect at the start of the next step.
  void runWithScene(Scene* scene);
  // Replaces the running scene at the start of the next step; with a TransitionScene the
  // old scene stays on screen until the transition ends, then exits and is cleaned up.
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return running_.get(); }
  // The scene waiting to become the running one, or null.
  Scene* getNextScene() const { return next_.get(); }
  // Applies a pending scene switch now (normally the first thing step() does).
  void applyPendingScene();

  // --- global pause: schedules and actions halt, drawing and input go on ----------------
  void pause();
  void resume();
  bool isPaused() const { return paused_; }

  // --- frame loop (the animation timer): while stopped, step() does nothing -------------
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }

  // --- view ----------------------------------------------------------------------------
  void setOpenGLView(GLView* view);
  GLView* getOpenGLView() const { return view_.get(); }
  // Design-space sizes (640 x 960 until a view says otherwise).
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  Size getWinSize() const;
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }

  // --- end ------------------------------------------------------------------------------
  void end() { endRequested_ = true; }
  bool isEndRequested() const { return endRequested_; }

  // --- the frame ------------------------------------------------------------------------
  // One frame: pending scene switch, main-thread tasks, scheduler and actions (unless
  // paused), drawing into the renderer (if set), auto-release pool drain.
  void step(float dt) { step(dt, true); }
  // The same, drawing only when `draw`: a host that runs several logic frames for one
  // display frame draws the last of them.
  void step(float dt, bool draw);
  // Draws the running scene into the renderer (a no-op without one).
  void drawScene();
  // Thread-safe: queued and run on the main thread at the start of the next step (also
  // while paused or while the loop is stopped it waits for the next step that runs).
  void runOnMainThread(std::function<void()> task);

  void setRenderer(Renderer* r) { renderer_ = r; }
  Renderer* getRenderer() const { return renderer_; }
  Scheduler* getScheduler() const { return scheduler_.get(); }
  ActionManager* getActionManager() const { return actionManager_.get(); }
  EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }

  // Frames run so far (stopped frames do not count) and the sum of their dt.
  uint64_t getFrameCount() const { return frames_; }
  double getTotalTime() const { return totalTime_; }
  float getDeltaTime() const { return lastDt_; }

  // Called by TransitionScene when it ends: its in-scene becomes the running scene.
  void finishTransition(TransitionScene* t);

  ~SceneManager();

 private:
  SceneManager();
  void setRunning(Scene* s);

  RefPtr<Scene> running_;
  RefPtr<Scene> next_;
  RefPtr<GLView> view_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actionManager_;
  std::unique_ptr<EventDispatcher> dispatcher_;
  Renderer* renderer_ = nullptr;
  std::mutex tasksMutex_;
  std::vector<std::function<void()>> tasks_, runningTasks_;
  bool paused_ = false;
  bool animating_ = true;
  bool endRequested_ = false;
  bool displayStats_ = false;
  double interval_ = 1.0 / 60;
  uint64_t frames_ = 0;
  double totalTime_ = 0;
  float lastDt_ = 0;
};

}  // namespace qe
