#include "screens/ResultScreen.h"

#include <string>

#include "app/DrawOrder.h"
#include "craft/Bullets.h"
#include "battle/GameControllers.h"
#include "craft/GameEntity.h"
#include "battle/GameLayer.h"
#include "screens/HelloWorld.h"
#include "screens/MenuNavigation.h"
#include "ads/MOGOAd.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneManager.h"


namespace {

// A recycled object dropped from its list without going back to its pool would keep its
// pool reference for ever, out of every list: give that reference up at the frame's end,
// once nothing of this frame can still be walking over it.
void forgetPoolReference(GameEntity* e) {
  if (entityKind(e->getType()).recycled) e->autorelease();
}

// Battle models draw at raised global depths (app/DrawOrder.h); the screen and all it shows
// must come above them, not only above the battle layer's other children.
void raise(qe::Node* node) {
  node->setGlobalZOrder(draw_depth::kResultScreen);
  for (qe::Node* child : node->getChildren()) raise(child);
}

template <class T>
void removeAll(qe::Vector<T*>& list, bool cleanup) {
  for (ptrdiff_t i = static_cast<ptrdiff_t>(list.size()) - 1; i >= 0; --i) {
    T* e = list.at(static_cast<size_t>(i));
    e->removeFromParentAndCleanup(cleanup);
    forgetPoolReference(e);
  }
  list.clear();
}

}  // namespace

bool ResultScreen::init(int score) {
  _score = score;
  if (!LayerColor::initWithColor(qe::Color4B(255, 255, 255, 50))) return false;
  const qe::Size vs = qe::SceneManager::getInstance()->getVisibleSize();
  const Look lk = look();

  if (qe::Sprite* panel = qe::Sprite::create("res/bgmuohu_menu.jpg")) {
    panel->setName("panel");
    panel->setPosition(qe::Vec2(vs.width / 2, vs.height / 2));
    addChild(panel, 1);
    panel->setScale(0.2f);
    panel->runAction(qe::Sequence::create(qe::ScaleTo::create(0.2f, 1.1f), qe::ScaleTo::create(0.1f, 0.9f),
                                          qe::ScaleTo::create(0.1f, 1.0f),
                                          qe::CallFunc::create([this] { ShowScore(); })));
  } else {
    // Without the panel's picture the score still comes, when the panel would have settled.
    runAction(qe::Sequence::create(qe::DelayTime::create(0.4f), qe::CallFunc::create([this] { ShowScore(); })));
  }

  qe::Sprite* backNormal = qe::Sprite::createWithSpriteFrameName("blue1_menu.png");
  qe::Sprite* backPressed = qe::Sprite::createWithSpriteFrameName("blue2_menu.png");
  if (backNormal) {
    _backItem = qe::MenuItemSprite::create(backNormal, backPressed,
                                           [this](qe::Ref* s) { menu_backtomenu_Callback(s); });
  }
  qe::Sprite* againNormal = qe::Sprite::createWithSpriteFrameName(lk.againNormal);
  qe::Sprite* againPressed = qe::Sprite::createWithSpriteFrameName(lk.againPressed);
  if (againNormal) {
    _againItem = qe::MenuItemSprite::create(againNormal, againPressed,
                                            [this](qe::Ref* s) { menu_playagain_Callback(s); });
  }
  if (_backItem) _backItem->setName("backtomenu");
  if (_againItem) _againItem->setName("playagain");
  if (qe::Menu* menu = qe::Menu::create(_backItem, _againItem)) {
    menu->setScaleX(0.6f);
    menu->alignItemsHorizontallyWithPadding(120);
    menu->setPosition(qe::Vec2(vs.width / 3.2f, vs.height / 9));
    addChild(menu, 2);
  }

  if (qe::Sprite* title = qe::Sprite::createWithSpriteFrameName(lk.title)) {
    title->setName("title");
    title->setPosition(qe::Vec2(vs.width / 2, 0.8f * vs.height));
    title->setScale(2);
    addChild(title, 2);
  }

  raise(this);

  auto* events = qe::SceneManager::getInstance()->getEventDispatcher();
  // The buttons above take their own touches; every other one stops here, so nothing of
  // the battle below sees it.
  auto* touch = qe::EventListenerTouchOneByOne::create();
  touch->setSwallowTouches(true);
  touch->onTouchBegan = [this](qe::Touch* t, qe::Event* e) { return onTouchBegan(t, e); };
  touch->onTouchMoved = [this](qe::Touch* t, qe::Event* e) { onTouchMoved(t, e); };
  touch->onTouchEnded = [this](qe::Touch* t, qe::Event* e) { onTouchEnded(t, e); };
  events->addEventListenerWithSceneGraphPriority(touch, this);

  MOGOAd::showInterstitial();

  auto* pad = qe::EventListenerController::create();
  pad->onKeyDown = [this](qe::Controller* c, int key, qe::Event* e) { onKeyDown(c, key, e); };
  events->addEventListenerWithSceneGraphPriority(pad, this);
  events->startControllerDiscovery();
  // The battle's coins and level are written as it ends, just before and after this screen
  // is built: the first check comes once both are done.
  schedule(&ResultScreen::checkSaved, kSaveCheckInterval, qe::Scheduler::REPEAT_FOREVER, 0.5f);
  return true;
}

void ResultScreen::checkSaved(float) {
  qe::SettingsStore* store = qe::SettingsStore::getInstance();
  const bool saved = store->lastWriteSucceeded() || store->flush();
  if (saved && !_saveNotice) return;
  if (!_saveNotice) {
    _saveNotice = qe::Label::createWithBMFont("ui_text.fnt", kNotSavedText);
    if (!_saveNotice) return;
    const qe::Size vs = qe::SceneManager::getInstance()->getVisibleSize();
    _saveNotice->setName("saveNotice");
    _saveNotice->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
    _saveNotice->setPosition(qe::Vec2(vs.width / 2, vs.height / 9 + 80));
    addChild(_saveNotice, 3);
    raise(_saveNotice);
  }
  _saveNotice->setString(saved ? kSavedText : kNotSavedText);
}

void ResultScreen::ShowScore() {
  const qe::Size vs = qe::SceneManager::getInstance()->getVisibleSize();
  if (qe::Sprite* caption = qe::Sprite::createWithSpriteFrameName("gameover_score.png")) {
    caption->setName("scoreCaption");
    caption->setPosition(qe::Vec2(-200, vs.height / 2 + 30));
    addChild(caption, 2);
    raise(caption);
    caption->runAction(qe::MoveTo::create(0.5f, qe::Vec2(vs.width / 2, vs.height / 2 + 30)));
  }
  _scoreLabel = qe::Label::createWithBMFont("gameover_score_num.fnt", std::to_string(_score));
  if (_scoreLabel) {
    _scoreLabel->setName("score");
    _scoreLabel->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
    _scoreLabel->setPosition(qe::Vec2(1000, vs.height / 2 - 40));
    addChild(_scoreLabel, 2);
    raise(_scoreLabel);
    _scoreLabel->runAction(qe::Sequence::create(qe::MoveTo::create(0.5f, qe::Vec2(vs.width / 2, vs.height / 2 - 30)),
                                                qe::ScaleTo::create(0.1f, 1.3f), qe::ScaleTo::create(0.1f, 0.98f),
                                                qe::ScaleTo::create(0.1f, 1.2f)));
  }
}

void ResultScreen::bounce(qe::MenuItemSprite* item, void (ResultScreen::*then)()) {
  auto* done = qe::CallFunc::create([this, then] { (this->*then)(); });
  if (!item) {
    (this->*then)();
    return;
  }
  item->runAction(qe::Sequence::create(qe::ScaleTo::create(0.1f, 1.1f), qe::ScaleTo::create(0.1f, 0.9f),
                                       qe::ScaleTo::create(0.1f, 1.0f), done));
}

void ResultScreen::menu_backtomenu_Callback(qe::Ref*) {
  // The menu is built once the bounce is over: its pictures load meanwhile.
  HelloWorld::preloadPictures();
  bounce(_backItem, &ResultScreen::menu_backtomenu);
}

void ResultScreen::menu_playagain_Callback(qe::Ref*) { bounce(_againItem, &ResultScreen::menu_playagain); }

void ResultScreen::menu_backtomenu() {
  // Emptied before the next screen is built: a screen that sets up the registries afresh
  // must not find, or silently drop, this battle's craft.
  removeAll(EnemyController::enemies, true);
  removeAll(EnemyController::showCaseEnemies, true);
  // Bullets stay on the battle layer, which goes with the old scene.
  auto& bullets = BulletController::bullets;
  for (ptrdiff_t i = static_cast<ptrdiff_t>(bullets.size()) - 1; i >= 0; --i) {
    forgetPoolReference(bullets.at(static_cast<size_t>(i)));
  }
  bullets.clear();
  menu::replaceWith(HelloWorld::createScene(), "HelloWorld");
}

void ResultScreen::menu_playagain() {
  GameLayer::isDie = look().isDieOnAgain;
  for (ptrdiff_t i = static_cast<ptrdiff_t>(EnemyController::enemies.size()) - 1; i >= 0; --i) {
    EnemyController::erase(static_cast<int>(i));
  }
  removeAll(EnemyController::showCaseEnemies, false);
  for (ptrdiff_t i = static_cast<ptrdiff_t>(BulletController::bullets.size()) - 1; i >= 0; --i) {
    BulletController::erase(static_cast<int>(i));
  }
  playAgainScene();
}

void ResultScreen::onKeyDown(qe::Controller*, int keyCode, qe::Event*) {
  if (keyCode == kBackKey) menu_backtomenu_Callback(_backItem);
}

bool ResultScreen::onTouchBegan(qe::Touch*, qe::Event*) { return true; }
void ResultScreen::onTouchMoved(qe::Touch*, qe::Event*) {}
void ResultScreen::onTouchEnded(qe::Touch*, qe::Event*) {}
