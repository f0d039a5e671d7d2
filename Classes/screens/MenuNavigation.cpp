/*
 * Builds the destination before giving up the current screen, so a failure leaves the player where
 * they are. Null is the failure signal throughout: it passes through sceneWith and fadeTo to
 * replaceWith, which reports it and is the one function here that calls the scene manager. The
 * touch helpers reduce a touch phase to a yes or no for button listeners.
 */
#include "screens/MenuNavigation.h"

#include "screens/HelloWorld.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transitions.h"
#include "engine/ui/LayoutReader.h"

namespace menu {

qe::Scene* sceneWith(qe::Node* layer) {
  if (!layer) return nullptr;
  qe::Scene* scene = qe::Scene::create();
  if (scene) scene->addChild(layer);
  return scene;
}

bool fadeTo(qe::Node* layer, const char* what) {
  qe::Scene* scene = sceneWith(layer);
  // No transition is created around a null scene; the null goes on to replaceWith, which logs it
  // and returns false.
  return replaceWith(scene ? qe::TransitionFadeTiles::create(kFadeSeconds, scene) : nullptr, what);
}

bool replaceWith(qe::Scene* scene, const char* what) {
  if (!scene) {
    // A blank scene would strand the player; staying on this screen keeps the way back.
    qe::log(qe::LogPriority::Error, kLogTag, "cannot build the screen %s: staying here", what);
    return false;
  }
  qe::SceneManager::getInstance()->replaceScene(scene);
  return true;
}

bool fadeToMainMenu() { return fadeTo(HelloWorld::create(), "HelloWorld"); }

bool fullFormEnded(qe::ui::TouchEventType type) {
  using T = qe::ui::TouchEventType;
  switch (type) {
    case T::BEGAN:
      qe::log(qe::LogPriority::Debug, kLogTag, "on began");
      return false;
    case T::MOVED:
      qe::log(qe::LogPriority::Debug, kLogTag, "on moved");
      return false;
    case T::ENDED:
      return true;
    case T::CANCELED:
      qe::log(qe::LogPriority::Debug, kLogTag, "on canceled");
      return false;
  }
  // Each case above returns, so only a value outside the enumerators gets here.
  qe::log(qe::LogPriority::Debug, kLogTag, "impossible");
  return false;
}

bool shortFormEnded(qe::ui::TouchEventType type) {
  if (type == qe::ui::TouchEventType::ENDED) return true;
  qe::log(qe::LogPriority::Debug, kLogTag, "impossible");
  return false;
}

qe::Node* seekByName(qe::Node* node, const std::string& name) { return qe::ui::findChildByName(node, name); }

}  // namespace menu
