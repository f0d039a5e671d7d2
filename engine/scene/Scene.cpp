/*
 * Sets up the root node of a screen, sized to the visible area as it is during init().
 */
#include "engine/scene/Scene.h"

#include "engine/scene/SceneManager.h"

namespace qe {

Scene* Scene::create() { return createWithInit<Scene>(); }

bool Scene::init() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(SceneManager::getInstance()->getVisibleSize());
  return true;
}

}  // namespace qe
