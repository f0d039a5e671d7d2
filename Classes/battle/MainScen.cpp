#include "battle/MainScen.h"

#include <string>

#include "battle/Audio.h"
#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "screens/GameOverLayer.h"
#include "app/GameResources.h"
#include "screens/GameWin.h"
#include "battle/PauseGameDialogLayer.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/ProgressBar.h"
#include "engine/2d/Sprite.h"
#include "engine/events/NotificationCentre.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/SceneManager.h"

// The first band that contains hp decides the width: 70 lies in 65..82 and gives 500/7, about
// 71.4, while 5 gives 100/7, about 14.3. The bar therefore moves in steps, and even 1 hit point
// still shows a visible piece.
float PublicApi::hp2percent(float hp) {
  // Bands of the 100-point bar; a value between two integer bands (99.5) falls through
  // to a full bar, like anything at or above 100.
  struct Band {
    float lo, hi, percent;
  };
  static const Band kBands[] = {
      {83, 99, 600.0f / 7}, {65, 82, 500.0f / 7}, {47, 64, 400.0f / 7},
      {29, 46, 300.0f / 7}, {11, 28, 200.0f / 7}, {1, 10, 100.0f / 7},
  };
  if (hp >= 100) return 100;
  if (hp <= 0) return 0;
  for (const Band& b : kBands) {
    if (hp >= b.lo && hp <= b.hi) return b.percent;
  }
  return 100;
}

namespace {
// A number of the HUD in the score glyphs; without them (the label has named the file) a
// stand-in of the same cells keeps counting, unseen.
qe::LabelAtlas* hudNumber() {
  if (qe::LabelAtlas* label = qe::LabelAtlas::create("0", "score_right_top.png", 23, 25, '0')) return label;
  qe::LabelAtlas* standIn = qe::LabelAtlas::create(23, 25);
  if (standIn) standIn->setString("0");
  return standIn;
}
}  // namespace

// Null means that the scene itself could not be made. If only the root layer or the overlay fails,
// the scene is still returned without it, so lookups by tag must allow for a missing node.
qe::Scene* MainScen::createScene() {
  qe::Scene* scene = qe::Scene::create();
  if (!scene) return nullptr;
  if (MainScen* layer = MainScen::create()) {
    layer->setTag(kTag);
    scene->addChild(layer, 2);
  }
  if (qe::LayerColor* warning = qe::LayerColor::create(qe::Color4B(255, 0, 0, 60))) {
    // Overrides the alpha of 60 in the colour above, so the overlay starts invisible although it
    // already lies over the battle at z-order 7.
    warning->setOpacity(0);
    warning->setTag(kWarningTag);
    scene->addChild(warning, 7);
  }
  return scene;
}

MainScen* MainScen::create() { return qe::createWithInit<MainScen>(); }

MainScen::~MainScen() {
  // The next battle scene discards the whole registry anyway; dropping our own observers
  // here means a notification posted in between can never reach a destroyed scene.
  if (auto* centre = qe::NotificationCentre::peekInstance()) centre->removeAllObservers(this);
}

bool MainScen::init() {
  if (!Layer::init()) return false;
  auto* sm = qe::SceneManager::getInstance();
  const qe::Size vs = sm->getVisibleSize();
  const qe::Vec2 origin = sm->getVisibleOrigin();
  (void)origin;

  loadBattleAtlases();

  if (GameLayer* battle = GameLayer::create()) {
    battle->setTag(kGameLayerTag);
    addChild(battle);
  }

  _audio = Audio::getInstance();
  _audio2 = Audio::getInstance();

  if (qe::Sprite* banner = qe::Sprite::createWithSpriteFrameName("bann.png")) {
    banner->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
    banner->setPosition(qe::Vec2(vs.width / 2, vs.height / 24));
    addChild(banner);
  }

  if (qe::Sprite* barSprite = qe::Sprite::createWithSpriteFrameName("hhp.jpg")) {
    _hpView = qe::ProgressBar::create(barSprite);
  }
  if (_hpView) {
    _hpView->setType(qe::ProgressBar::Type::BAR);
    _hpView->setMidpoint(qe::Vec2(0, 0));
    _hpView->setBarChangeRate(qe::Vec2(1, 0));
    _hpView->setAnchorPoint(qe::Vec2(0, 1));
    _hpView->setPosition(qe::Vec2(vs.width / 2 + 111, vs.height / 26 - 3.2f));
    _hpView->setPercentage(1);
    _hpView->setPercentage(100);
    addChild(_hpView);
  }

  _scoreLabel = hudNumber();
  if (_scoreLabel) {
    _scoreLabel->setAnchorPoint(qe::Vec2(1, 0.5f));
    _scoreLabel->setPosition(qe::Vec2(vs.width / 2 + 40, vs.height / 20 + 7));
    addChild(_scoreLabel);
  }

  schedule(&MainScen::increaseScore, 0.1f);

  _jinbLabel = hudNumber();
  if (_jinbLabel) {
    _jinbLabel->setAnchorPoint(qe::Vec2(1, 0.5f));
    _jinbLabel->setPosition(qe::Vec2(vs.width / 2, vs.height / 20 - 28));
    addChild(_jinbLabel);
  }

  // Observers an earlier battle scene left behind go with the old centre.
  qe::NotificationCentre::destroyInstance();
  auto* centre = qe::NotificationCentre::getInstance();
  centre->addObserver(this, &MainScen::ShowGameOver, "ShowGameOver");
  centre->addObserver(this, &MainScen::ShowGameWin, "ShowGameWin");

  CreatPauseMenu();
  return true;
}

// A score set from outside reaches the label at the next tick with that tick's point added:
// setScore(500) is followed by 501 here.
void MainScen::increaseScore(float) {
  ++_score;
  if (_scoreLabel) _scoreLabel->setString(std::to_string(_score));
  if (_jinbLabel) _jinbLabel->setString(std::to_string(GameGlobal::getGlobalInstance()->getJinbi()));
}

namespace {
void storeCoins() {
  qe::SettingsStore::getInstance()->setIntegerForKey("Ljinbi", GameGlobal::getGlobalInstance()->getJinbi());
}
}  // namespace

void MainScen::onEnter() {
  Layer::onEnter();
  releaseFrontEndTextures();
  // The screen left behind lets go of its pictures only as this frame ends (a battle
  // started straight from the main menu still holds the menu's here): a frame later
  // they go too, so the battle keeps only what it draws.
  scheduleOnce([](float) { releaseFrontEndTextures(); }, 0, "releaseFrontEndTextures");
}

void MainScen::onExit() {
  storeCoins();
  Layer::onExit();
}

// Stopping the timer first freezes _score, so the result screen gets the final value. At z-order
// 10 the screen covers the pause button (2) and the pause dialog (4). The coins are stored even if
// the screen could not be made.
void MainScen::ShowGameOver(qe::Ref*) {
  unschedule(&MainScen::increaseScore);
  if (qe::Node* screen = GameOverLayer::create(_score)) addChild(screen, 10);
  storeCoins();
}

// Boss::dead writes the advanced level to the store before it posts this notification, so the win
// screen is created with the new level already in place.
void MainScen::ShowGameWin(qe::Ref*) {
  unschedule(&MainScen::increaseScore);
  if (qe::Node* screen = GameWin::create(_score)) addChild(screen, 10);
  storeCoins();
}

void MainScen::CreatPauseMenu() {
  auto* sm = qe::SceneManager::getInstance();
  const qe::Size win = sm->getWinSize();
  qe::Texture2D* texture = qe::TextureCache::getInstance()->addImage("pause/pause_button.png");
  // Without its picture (the cache has named the file) the button stays, unseen, where the
  // player taps it.
  auto picture = [texture] {
    if (texture) return qe::Sprite::createWithTexture(texture);
    qe::Sprite* blank = qe::Sprite::create();
    if (blank) blank->setTextureRect(qe::Rect(0, 0, kPauseButtonSide, kPauseButtonSide));
    return blank;
  };
  qe::Sprite* normal = picture();
  qe::Sprite* selected = picture();
  if (!normal || !selected) return;
  auto* item = qe::MenuItemSprite::create(normal, selected, [this](qe::Ref* sender) { stopGameCallBack(sender); });
  if (!item) return;
  item->setName("pause");
  item->setAnchorPoint(qe::Vec2(0, 1));
  item->setPosition(qe::Vec2(win.width - 90, win.height / 12));
  qe::Menu* menu = qe::Menu::create(item);
  if (!menu) return;
  menu->setPosition(qe::Vec2(0, 0));
  addChild(menu, 2);
}

void MainScen::stopGameCallBack(qe::Ref*) {
  _audio->stopAlL();
  _audio2->stopAlL();
  // Created before the engine is paused: if it fails, the battle goes on, whereas pausing first
  // would freeze the game with no button to end the pause.
  PauseGameDialogLayer* dialog = PauseGameDialogLayer::create();
  if (!dialog) return;
  qe::SceneManager::getInstance()->pause();
  dialog->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
  addChild(dialog, 4);
}
