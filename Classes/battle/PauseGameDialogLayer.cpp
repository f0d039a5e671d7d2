/*
 * Offers the three ways out of a paused battle and carries out the chosen one. init builds the
 * panel and its buttons and fails as a whole when a piece is missing, so MainScen gets either a
 * usable dialog or null. onEnter then blocks touches to whatever lies below. Each button callback
 * first secures the dialog's lifetime, then resumes the engine and either uncovers the same battle
 * or changes the scene.
 */
#include "battle/PauseGameDialogLayer.h"

#include "screens/MenuNavigation.h"
#include "screens/HelloWorld.h"
#include "battle/MainScen.h"
#include "engine/2d/Menu.h"
#include "engine/2d/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/SceneManager.h"

namespace {

// A button's callback may take the dialog (and the button) off the stage; the extra
// reference handed to the auto-release pool keeps both alive until the frame ends.
void keepUntilFrameEnd(qe::Ref* self) {
  // The pair leaves the reference count balanced once the pool drains. It has to come before any
  // call that can detach the dialog, since the callback is still running inside it.
  self->retain();
  self->autorelease();
}

}  // namespace

PauseGameDialogLayer* PauseGameDialogLayer::create() { return qe::createWithInit<PauseGameDialogLayer>(); }

bool PauseGameDialogLayer::init() {
  if (!Layer::init()) return false;
  return setUpdateView();
}

qe::Size PauseGameDialogLayer::getWinSize() const { return qe::SceneManager::getInstance()->getVisibleSize(); }

qe::Vec2 PauseGameDialogLayer::getWinOrigin() const { return qe::SceneManager::getInstance()->getVisibleOrigin(); }

// The origin is added because the visible area need not start at (0, 0): origin (0, 40) with size
// 480 x 720 gives (240, 400).
qe::Vec2 PauseGameDialogLayer::getWinCenter() const {
  const qe::Size s = getWinSize();
  const qe::Vec2 o = getWinOrigin();
  return qe::Vec2(o.x + s.width / 2, o.y + s.height / 2);
}

// The background is added before the menu so that the buttons draw on top of it. A false return
// can leave the background attached, which is harmless only because init then fails too. A second
// call would add another panel and menu.
bool PauseGameDialogLayer::setUpdateView() {
  const qe::Vec2 centre = getWinCenter();

  qe::Sprite* homeUp = qe::Sprite::createWithSpriteFrameName("btn_home_up.png");
  qe::Sprite* homeDown = qe::Sprite::createWithSpriteFrameName("btn_home_down.png");
  qe::Sprite* background = qe::Sprite::createWithSpriteFrameName("pause_bg.png");
  if (!background) return false;
  background->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
  background->setPosition(centre);
  addChild(background);

  auto* home = homeUp && homeDown
                   ? qe::MenuItemSprite::create(homeUp, homeDown, [this](qe::Ref* s) { homeMenuItemCallback(s); })
                   : nullptr;
  if (!home) return false;
  home->setName("home");
  // The right edge sits 80 left of the centre, and retry mirrors this with its left edge 80 to the
  // right. For a centre at x = 240 the edges are at 160 and 320, which leaves 160 points for
  // resume.
  home->setAnchorPoint(qe::Vec2(1, 0.5f));
  home->setPosition(centre);
  home->setPositionX(home->getPositionX() - 80);

  qe::Sprite* resumeUp = qe::Sprite::createWithSpriteFrameName("btn_resume_up.png");
  qe::Sprite* resumeDown = qe::Sprite::createWithSpriteFrameName("btn_resume_down.png");
  auto* resume = resumeUp && resumeDown
                     ? qe::MenuItemSprite::create(resumeUp, resumeDown, [this](qe::Ref* s) { resumeMenuItemCallback(s); })
                     : nullptr;
  if (!resume) return false;
  resume->setName("resume");
  resume->setPosition(centre);

  qe::Sprite* retryUp = qe::Sprite::createWithSpriteFrameName("btn_rety_up.png");
  qe::Sprite* retryDown = qe::Sprite::createWithSpriteFrameName("btn_retry_down.png");
  auto* retry = retryUp && retryDown
                    ? qe::MenuItemSprite::create(retryUp, retryDown, [this](qe::Ref* s) { retyMenuItemCallback(s); })
                    : nullptr;
  if (!retry) return false;
  retry->setName("retry");
  retry->setAnchorPoint(qe::Vec2(0, 0.5f));
  retry->setPosition(centre);
  retry->setPositionX(retry->getPositionX() + 80);

  qe::Menu* menu = qe::Menu::create(home, resume, retry);
  if (!menu) return false;
  menu->setPosition(qe::Vec2(0, 0));
  addChild(menu);
  return true;
}

void PauseGameDialogLayer::onEnter() {
  Layer::onEnter();
  // Entering the stage again must not register a second listener.
  if (_touchListener) return;
  // Everything the menu above does not take stops here: nothing under the dialog sees it.
  _touchListener = qe::EventListenerTouchOneByOne::create();
  _touchListener->setSwallowTouches(true);
  // Only a claimed touch can be swallowed, so returning true here matters as much as the swallow
  // flag above.
  _touchListener->onTouchBegan = [](qe::Touch*, qe::Event*) { return true; };
  _touchListener->onTouchMoved = [](qe::Touch*, qe::Event*) {};
  _touchListener->onTouchEnded = [](qe::Touch*, qe::Event*) {};
  _touchListener->onTouchCancelled = [](qe::Touch*, qe::Event*) {};
  // Scene-graph priority offers a touch to the topmost node first, so the menu, a child of this
  // layer, gets it before this listener does.
  qe::SceneManager::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

// The dialog is not detached here; it stays a child of the battle that is being replaced. Without
// the resume, the menu scene would start under the engine's pause.
void PauseGameDialogLayer::homeMenuItemCallback(qe::Ref*) {
  keepUntilFrameEnd(this);
  auto* sm = qe::SceneManager::getInstance();
  menu::replaceWith(HelloWorld::createScene(), "HelloWorld");
  sm->resume();
}

// Nothing is rebuilt: the same MainScen carries on with its score and its battle layer.
void PauseGameDialogLayer::resumeMenuItemCallback(qe::Ref*) {
  keepUntilFrameEnd(this);
  qe::SceneManager::getInstance()->resume();
  removeFromParentAndCleanup(true);
}

// The new battle is fully built while the old one still exists, so its init has already replaced
// the notification centre. When the old MainScen is destroyed later, it finds no observers of its
// own there and leaves the new ones alone.
void PauseGameDialogLayer::retyMenuItemCallback(qe::Ref*) {
  keepUntilFrameEnd(this);
  auto* sm = qe::SceneManager::getInstance();
  menu::replaceWith(MainScen::createScene(), "MainScen");
  sm->resume();
  removeFromParentAndCleanup(true);
}
