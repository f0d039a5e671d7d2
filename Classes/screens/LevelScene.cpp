/*
 * Builds the level selection: a horizontal strip of two pages of cards that follows the finger and
 * settles on a page, with page marks, a back button and snow around it. The scene creates the
 * pages and hands them to the strip, which places them side by side and keeps the current page
 * number. On release the strip finds the page indicator through the scene's static pointer and
 * moves it along. A tapped card stores its level, then opens the battle or, until the audio is
 * loaded, the loading screen.
 */
#include "screens/LevelScene.h"

#include <cmath>

#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "screens/LoadingScene.h"
#include "battle/MainScen.h"
#include "screens/MenuNavigation.h"
#include "engine/2d/Menu.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/JsonWriter.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneManager.h"

namespace {

// Lets a new slide find and stop the one before it.
constexpr int kSlideActionTag = 0x51DE;

qe::Size winSize() { return qe::SceneManager::getInstance()->getWinSize(); }

// Width of a picture file, 0 when it cannot be loaded.
float pictureWidth(const char* file) {
  qe::Sprite* s = qe::Sprite::create(file);
  return s ? s->getContentSize().width : 0.f;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// LevelLayer

LevelLayer* LevelLayer::create() { return qe::createWithInit<LevelLayer>(); }

bool LevelLayer::init() {
  if (!Layer::init()) return false;
  const qe::Size w = winSize();
  // Kept because page placement, slides and drag distances are all measured in these widths;
  // addNode needs them set.
  WINDOW_WIDTH = w.width;
  WINDOW_HEIGHT = w.height;

  auto* listener = qe::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](qe::Touch* t, qe::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchMoved = [this](qe::Touch* t, qe::Event* e) { onTouchMoved(t, e); };
  listener->onTouchEnded = [this](qe::Touch* t, qe::Event* e) { onTouchEnded(t, e); };
  qe::SceneManager::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}

void LevelLayer::addNode(qe::Node* node) {
  if (!node) return;
  node->setContentSize(qe::Size(WINDOW_WIDTH, WINDOW_HEIGHT));
  // Page n rests n screen widths from the strip's origin: at a width of 640 the second page sits
  // at 640. A null page returns earlier and takes up no place.
  node->setPosition(qe::Vec2(WINDOW_WIDTH * pageCount, 0));
  addChild(node);
  ++pageCount;
}

void LevelLayer::goToCurrNode() {
  // A new slide replaces one still running, so two never pull the strip at once.
  stopActionByTag(kSlideActionTag);
  // Showing a page means moving the whole strip left by its offset, so page 1 at a width of 640
  // puts the strip at -640.
  qe::Action* slide = qe::MoveTo::create(kSlideTime, qe::Vec2(-curPage * WINDOW_WIDTH, 0));
  slide->setTag(kSlideActionTag);
  runAction(slide);
}

bool LevelLayer::onTouchBegan(qe::Touch* touch, qe::Event*) {
  touchDownPoint = touch->getLocation();
  touchCurPoint = touchDownPoint;
  return true;
}

void LevelLayer::onTouchMoved(qe::Touch* touch, qe::Event*) {
  const qe::Vec2 at = touch->getLocation();
  const float dx = at.x - touchCurPoint.x;
  // Only the horizontal part moves the strip. A step shorter than kMinSwipe is dropped, not saved
  // up, because the last point advances either way.
  if (std::fabs(dx) >= kMinSwipe) setPositionX(getPositionX() + dx);
  touchCurPoint = at;
}

void LevelLayer::onTouchEnded(qe::Touch* touch, qe::Event*) {
  touchUpPoint = touch->getLocation();
  // A tap changes neither the page nor the strip's position.
  if (touchDownPoint.distance(touchUpPoint) < kMinSwipe) return;

  // The mark's width serves twice: as the drag needed to turn a page and as the indicator's step.
  // The indicator meets the marks only while both mark pictures are equally wide.
  const float k = pictureWidth("page_mark1.png");
  // How far the strip has been dragged from the current page's resting place.
  const int d = static_cast<int>(getPositionX() + curPage * WINDOW_WIDTH);
  // The indicator belongs to the scene, not to the strip, so it stays put while the pages slide.
  // The page still turns when it is absent.
  qe::Node* indicator = LevelScene::instance ? LevelScene::instance->getChildByTag(LevelScene::kIndicatorTag) : nullptr;
  // With marks 20 wide and a screen of 640, page 1 rests at -640. Released at -600, the strip has
  // d = 40, so page 0 becomes current and the indicator steps 20 to the left. The first and last
  // page stop the count at either end.
  if (d > k && curPage > 0) {
    --curPage;
    if (indicator) indicator->setPositionX(indicator->getPositionX() - k);
  } else if (d < -k && curPage < pageCount - 1) {
    ++curPage;
    if (indicator) indicator->setPositionX(indicator->getPositionX() + k);
  }
  // Also runs when the page did not change, so a drag that was too short, or one past either end,
  // glides back.
  goToCurrNode();
}

void LevelLayer::dumpFields(qe::JsonWriter& w) const {
  Layer::dumpFields(w);
  w.field("pageCount", pageCount);
  w.field("curPage", curPage);
}

// ---------------------------------------------------------------------------------------
// LevelSelectPage

LevelSelectPage* LevelSelectPage::create(const std::string& background, int pageIndex) {
  return qe::createWithInit<LevelSelectPage>(background, pageIndex);
}

// Returns false only when the node, every card picture, a card or the menu fails; the scene then
// fails as well.
bool LevelSelectPage::initLevelPage(const std::string& background, int pageIndex) {
  if (!Node::init()) return false;
  const qe::Size win = winSize();
  qe::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Particle.plist", "Particle.png");

  auto* store = qe::SettingsStore::getInstance();
  // Music starts when the stored flag is false or absent; a stored true skips it.
  if (!store->getBoolForKey("isMusic", false)) {
    auto* audio = qe::AudioEngine::getInstance();
    audio->pauseBackgroundMusic();
    audio->playBackgroundMusic("Star_Chaser.mp3", true);
  }

  // A damaged picture costs the page only that picture: without its levels the player
  // would be stuck on the main menu.
  if (qe::Sprite* bg = qe::Sprite::create(background)) {
    bg->setPosition(qe::Vec2(win.width / 2, win.height / 2));
    addChild(bg, -2);
  } else {
    qe::log(qe::LogPriority::Error, "LevelSelectPage", "page %d: background '%s' cannot be loaded; shown without it",
            pageIndex, background.c_str());
  }

  // The normal card picture sets the cards' size; when it cannot be loaded the pressed or
  // the disabled one stands in for it.
  const char* normal = nullptr;
  qe::Sprite* sizer = nullptr;
  for (const char* file : {"card_1.png", "card_2.png", "card_3.png"})
    if ((sizer = qe::Sprite::create(file))) {
      normal = file;
      break;
    }
  if (!sizer) {
    qe::log(qe::LogPriority::Error, "LevelSelectPage", "page %d: no card picture can be loaded", pageIndex);
    return false;
  }
  if (std::string(normal) != "card_1.png")
    qe::log(qe::LogPriority::Error, "LevelSelectPage", "page %d: card picture 'card_1.png' cannot be loaded; cards show '%s'",
            pageIndex, normal);
  const float w = sizer->getContentSize().width, h = sizer->getContentSize().height;
  const float gap = w / 4;
  // Centres three columns with two gaps. On a screen 640 wide, cards of 160 have gaps of 40 and
  // start at 40, 240 and 440, which leaves 40 on the right too.
  const float x0 = (win.width - 3 * w - 2 * gap) / 2;
  // Bottom edge of the upper row, with the same gap between rows. For a height of 960, cards 200
  // high and a gap of 40, the rows start at 500 and 260, with 260 free above and below.
  const float y0 = (win.height + gap + 2 * h) / 2 - h;

  // A damaged store may hold any number; below 0 it would lock even the first card.
  const int unlocked = GameGlobal::storedLevel("levelNum");
  qe::Vector<qe::MenuItem*> cards;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Counts row by row from 0 and continues on the next page. On the first page, row 1 and
      // column 2 give card 5.
      const int number = 3 * r + c + kCardsPerPage * pageIndex;
      auto* card = qe::MenuItemImage::create(normal, "card_2.png", "card_3.png",
                                             [this](qe::Ref* sender) { menuStartCallback(sender); });
      if (!card) return false;
      // The positions computed above are lower left corners.
      card->setAnchorPoint(qe::Vec2(0, 0));
      card->setPosition(qe::Vec2(x0 + (w + gap) * c, y0 - (h + gap) * r));
      card->setTag(number);
      card->setName("card_" + std::to_string(number));  // for input scripts
      // The stored level itself is open: a value of 2 enables cards 0, 1 and 2.
      card->setEnabled(number <= unlocked);
      cards.pushBack(card);
    }
  }
  qe::Menu* menu = qe::Menu::createWithArray(cards);
  if (!menu) return false;
  menu->setPosition(qe::Vec2(0, 0));
  addChild(menu, -1);
  return true;
}

void LevelSelectPage::menuStartCallback(qe::Ref* sender) {
  auto* card = dynamic_cast<qe::Node*>(sender);
  if (!card) return;
  // The tag is the card's number from initLevelPage. It is stored in both places before the next
  // scene is built, so that scene can already read it.
  const int level = card->getTag();
  qe::SettingsStore::getInstance()->setIntegerForKey("disLeve", level);
  GameGlobal::getGlobalInstance()->setCurrentLevel(level);
  startgame_callback();
}

void LevelSelectPage::startgame_callback() {
  // Reset before the next scene is created, so a value left by an earlier battle does not carry
  // over.
  GameLayer::isDie = false;
  // The loading screen preloads once per run; later battles start at once.
  qe::Scene* next = LoadingScene::audioloaded ? MainScen::createScene() : LoadingScene::createScene();
  menu::replaceWith(next, LoadingScene::audioloaded ? "MainScen" : "LoadingScene");
}

// ---------------------------------------------------------------------------------------
// LevelScene

LevelScene* LevelScene::instance = nullptr;

LevelScene* LevelScene::create() { return qe::createWithInit<LevelScene>(); }

LevelScene::~LevelScene() {
  // A newer scene may have registered while this one was still alive; its pointer must survive
  // this destructor.
  if (instance == this) instance = nullptr;
}

bool LevelScene::init() {
  if (!Scene::init()) return false;
  instance = this;
  const qe::Size win = winSize();

  _levelLayer = LevelLayer::create();
  if (!_levelLayer) return false;
  for (int i = 0; i < 2; ++i) {
    LevelSelectPage* page = LevelSelectPage::create("selectLevelBg.png", i);
    // One page that cannot be built fails the whole scene, while the decorations below are simply
    // left out.
    if (!page) return false;
    page->setTag(i);
    _levelLayer->addNode(page);
  }

  if (qe::Sprite* bg = qe::Sprite::create("gameBackground.jpg")) {
    bg->setPosition(qe::Vec2(win.width / 2, win.height / 2));
    addChild(bg);
  }

  const qe::MenuCallback leave = [this](qe::Ref* sender) { menuCloseCallback(sender); };
  qe::MenuItem* back = qe::MenuItemImage::create("btn_back.png", "btn_back_press.png", leave);
  if (!back) {
    // Without its picture the way back stays, unseen, where the player taps it.
    qe::log(qe::LogPriority::Error, "LevelScene", "back button: picture 'btn_back.png' cannot be loaded; shown without it");
    if ((back = qe::MenuItem::create(leave))) back->setContentSize(kBackButtonSize);
  }
  if (back) {
    back->setName("btn_back");
    // The height comes from the screen's width: 720 wide puts the button at 80.
    back->setPosition(qe::Vec2(win.width / 2, win.width / 9));
    qe::Menu* menu = qe::Menu::create(back);
    menu->setPosition(qe::Vec2(0, 0));
    addChild(menu, 1);
  }

  // Added after the background with the same z order, so the pages draw over it, and before the
  // marks, which draw over the pages.
  addChild(_levelLayer);

  const float m = pictureWidth("page_mark2.png");
  // Marks 20 wide on a screen of 640 are placed at 300 and 320.
  const float x0 = (win.width - 2 * m) / 2;
  for (int j = 0; j < 2; ++j) {
    if (qe::Sprite* mark = qe::Sprite::create("page_mark2.png")) {
      mark->setPosition(qe::Vec2(x0 + j * m, win.height / 7));
      addChild(mark);
    }
  }
  // Starts on the first mark, matching the strip's first page, and is added later so that it
  // covers that mark. The tag is how onTouchEnded finds it.
  if (qe::Sprite* current = qe::Sprite::create("page_mark1.png")) {
    current->setPosition(qe::Vec2(x0, win.height / 7));
    current->setTag(kIndicatorTag);
    addChild(current);
  }

  if (qe::ParticleSystem* snow = qe::ParticleSystem::create("snow.plist")) {
    // The batch is made from the snow's own texture, which its particles must share. Without a
    // batch the snow is not shown.
    if (qe::ParticleBatchNode* batch = qe::ParticleBatchNode::createWithTexture(snow->getTexture(), 500)) {
      snow->setPosition(qe::Vec2(win.width / 2, win.height));
      batch->addChild(snow);
      addChild(batch, 10);
    }
  }
  return true;
}

void LevelScene::menuCloseCallback(qe::Ref*) { menu::fadeToMainMenu(); }
