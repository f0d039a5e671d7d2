/*
 * Lets the player turn through three pages and passes the index of the shown one to the level
 * selection. init does its work through initPageView, and createScene wraps the finished layer for
 * a scene change. The page view keeps the current page: the arrows only ask it to scroll, and its
 * listener then brings the counter and both arrows into line.
 */
#include "screens/Lselct.h"

#include <cstdio>

#include "screens/LevelScene.h"
#include "screens/MenuNavigation.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transitions.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

Lselct* Lselct::create() { return qe::createWithInit<Lselct>(); }

qe::Scene* Lselct::createScene() { return menu::sceneWith(create()); }

bool Lselct::init() {
  if (!Layer::init()) return false;
  return initPageView();
}

bool Lselct::initPageView() {
  qe::Node* root = qe::ui::LayoutReader::createNodeWithFile("Layer.csb");
  if (!root) return false;
  addChild(root);
  using qe::ui::findChildByName;
  auto* left = findChildByName<qe::ui::Button>(root, "Button_Left");
  auto* right = findChildByName<qe::ui::Button>(root, "Button_Right");
  auto* enter = findChildByName<qe::ui::Button>(root, "Button_Enter");
  auto* pages = findChildByName<qe::ui::PageView>(root, "PageView_SelectPage");
  auto* counter = findChildByName<qe::ui::TextAtlas>(root, "LA_1");
  if (!left || !right || !enter || !pages || !counter) return false;
  // The page listener has not run yet, and nothing lies left of page 0.
  left->setVisible(false);

  // The layout owns all of these, and the layout lives as long as this layer.
  pages->addEventListener([=](qe::Ref*, qe::ui::PageView::EventType) {
    // Index 0 gives "1/3" and hides the left arrow; index 2 gives "3/3" and hides the right one.
    const int n = pages->getCurrentPageIndex();
    char text[16];
    std::snprintf(text, sizeof text, "%d/3", n + 1);
    counter->setString(text);
    left->setVisible(n != 0);
    right->setVisible(n != kPages - 1);
  });
  left->addClickEventListener([=](qe::Ref*) { pages->scrollToPage(pages->getCurrentPageIndex() - 1); });
  right->addClickEventListener([=](qe::Ref*) { pages->scrollToPage(pages->getCurrentPageIndex() + 1); });
  enter->addClickEventListener([=](qe::Ref*) {
    // Stored before LevelScene is created, so the choice is already there while that screen is
    // built.
    qe::SettingsStore::getInstance()->setIntegerForKey("Psel", pages->getCurrentPageIndex());
    if (auto* fade = qe::TransitionCrossFade::create(kEnterFade, LevelScene::create()))
      qe::SceneManager::getInstance()->replaceScene(fade);
  });
  return true;
}
