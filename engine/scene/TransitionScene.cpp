/*
 * Entering turns off the event dispatcher, enters the in-scene and schedules the per-frame update.
 * Updates add up time until the duration is reached, then finish() hands over to SceneManager.
 * Until then visit() passes the current progress to drawScenes(), and onExit() puts the dispatcher
 * back as it was.
 */
#include "engine/scene/TransitionScene.h"

#include "engine/base/JsonWriter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/SceneManager.h"

namespace qe {

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
  auto* t = new TransitionScene();
  if (!t->initWithDuration(duration, scene)) { delete t; return nullptr; }
  t->autorelease();
  return t;
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
  if (!scene || !Scene::init()) return false;
  in_ = scene;
  // A negative duration becomes 0, which ends the transition on its first update.
  duration_ = duration > 0 ? duration : 0;
  return true;
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  EventDispatcher* d = SceneManager::getInstance()->getEventDispatcher();
  // Read before the switch-off, so input that was already disabled stays disabled after onExit().
  dispatcherWasEnabled_ = d->isEnabled();
  d->setEnabled(false);
  elapsed_ = 0;
  progress_ = 0;
  finished_ = false;
  if (in_) in_->onEnter();
  scheduleUpdate();
  onTransitionStart();
}

void TransitionScene::onExit() {
  Scene::onExit();
  SceneManager::getInstance()->getEventDispatcher()->setEnabled(dispatcherWasEnabled_);
}

void TransitionScene::cleanup() { Scene::cleanup(); }

void TransitionScene::update(float dt) {
  if (finished_) return;
  elapsed_ += dt;
  // Sums of frame times land a hair short of round durations (60 x 1/60 < 1).
  if (duration_ <= 0 || elapsed_ + 1e-5f >= duration_) {
    finish();
    return;
  }
  // Never divides by zero, as a duration of 0 has returned above; 0.2 s of 0.5 s gives 0.4.
  progress_ = elapsed_ / duration_;
}

void TransitionScene::finish() {
  if (finished_) return;
  // Set before the hand-over, so a nested or repeated call returns at once.
  finished_ = true;
  progress_ = 1;
  SceneManager::getInstance()->finishTransition(this);
}

void TransitionScene::visit(Renderer& r, const Mat4& parentTransform, uint32_t parentFlags) {
  if (!isVisible()) return;
  drawScenes(r, parentTransform, parentFlags, progress_);
}

void TransitionScene::drawScenes(Renderer& r, const Mat4& transform, uint32_t flags, float) {
  if (in_) in_->visit(r, transform, flags);
}

void TransitionScene::dumpFields(JsonWriter& w) const {
  w.field("duration", duration_);
  w.field("progress", progress_);
  w.key("in");
  if (in_) in_->dump(w); else w.value(nullptr);
  w.key("out");
  if (out_) out_->dump(w); else w.value(nullptr);
}

}  // namespace qe
