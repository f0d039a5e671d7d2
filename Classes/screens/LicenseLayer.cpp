/*
 * Builds a modal overlay from a layout file and a picture, and leaves it on the first touch. The
 * stored picture name, the page and the touch listener are set up in that order, and a missing
 * name or page makes the build fail. A touch starts a shrink action on the whole layer, and the
 * end of that action calls dismiss, which asks for the menu and takes the layer down.
 */
#include "screens/LicenseLayer.h"

#include "screens/MenuNavigation.h"
#include "engine/2d/Sprite.h"
#include "engine/actions/Actions.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/LayoutReader.h"

LicenseLayer* LicenseLayer::create(const char* pictureFile) {
  if (!pictureFile) return nullptr;
  return qe::createWithInit<LicenseLayer>(pictureFile);
}

bool LicenseLayer::init(const char* pictureFile) {
  // Only the pointer is kept, so the text must outlive the layer.
  _pictureFile = pictureFile;
  return init();
}

bool LicenseLayer::init() {
  if (!_pictureFile || !Layer::init()) return false;
  qe::Node* page = qe::ui::LayoutReader::createNodeWithFile("help.csb");
  if (!page) return false;
  addChild(page);

  // Without its picture (the texture cache has named the file) the page still shows and a
  // tap still leaves.
  if (qe::Sprite* picture = qe::Sprite::create(_pictureFile)) {
    const qe::Size win = qe::SceneManager::getInstance()->getWinSize();
    picture->setName("picture");
    picture->setPosition(qe::Vec2(win.width / 2, win.height / 9));
    addChild(picture, 1);
    picture->setScale(1.0f);
    // The pop overshoots and settles in 0.4 s: up to 1.1, down to 0.9, then 1.0.
    picture->runAction(qe::Sequence::create(qe::ScaleTo::create(0.2f, 1.1f), qe::ScaleTo::create(0.1f, 0.9f),
                                            qe::ScaleTo::create(0.1f, 1.0f)));
  }

  _listener = qe::EventListenerTouchOneByOne::create();
  _listener->setSwallowTouches(true);
  _listener->onTouchBegan = [this](qe::Touch*, qe::Event*) {
    runAction(qe::Sequence::create(qe::ScaleTo::create(0.2f, 0.2f), qe::CallFunc::create([this] { dismiss(); })));
    // Claiming the touch here is what makes the listener swallow it.
    return true;
  };
  _listener->onTouchMoved = [](qe::Touch*, qe::Event*) {};
  _listener->onTouchEnded = [](qe::Touch*, qe::Event*) {};
  qe::SceneManager::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
  return true;
}

void LicenseLayer::dismiss() {
  // Called from our own action: stay alive until the frame ends, after we leave the stage.
  retain();
  autorelease();
  menu::fadeToMainMenu();
  removeFromParentAndCleanup(true);
}
