#include "screens/SUpgrade.h"

#include "app/GameGlobal.h"
#include "screens/MenuNavigation.h"
#include "engine/2d/Label.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/LayoutReader.h"

const SUpgrade::Line SUpgrade::kLines[4] = {
    {"up_1", "LifeNum", 100, GameGlobal::kMaxLifeNum},
    {"up_2", "Bulpower", 150, GameGlobal::kMaxBulpower},
    {"up_3", "Mispower", 90, GameGlobal::kMaxMispower},
    {"up_4", "BulletSpeed", 50, GameGlobal::kMaxBullSpeed},
};

namespace {

constexpr const char* kFullTitle = "Up Full";

// A tap buys level L + 1 only when the balance is strictly above the entry for L;
// 0 marks levels that cannot be bought. Missile power's steps are its own.
constexpr int kThreshold[4][5] = {
    {100, 200, 300, 400, 0},
    {150, 300, 450, 600, 0},
    {90, 160, 240, 320, 400},
    {50, 100, 150, 0, 0},
};

int threshold(int line, int level) { return level >= 0 && level < 5 ? kThreshold[line][level] : 0; }

}  // namespace

SUpgrade* SUpgrade::create() { return qe::createWithInit<SUpgrade>(); }

qe::Scene* SUpgrade::createScene() { return menu::sceneWith(create()); }

int& SUpgrade::copyOf(int line) {
  switch (line) {
    case 0: return _lifeNum;
    case 1: return _bulPower;
    case 2: return _misPower;
    default: return _bulSpeed;
  }
}

int SUpgrade::globalLevel(int line) {
  GameGlobal* g = GameGlobal::getGlobalInstance();
  switch (line) {
    case 0: return g->getCurrentLifeNum();
    case 1: return g->getBulpower();
    case 2: return g->getMispower();
    default: return g->getBullSpeed();
  }
}

bool SUpgrade::init() {
  if (!Layer::init()) return false;
  const qe::Size v = qe::SceneManager::getInstance()->getVisibleSize();
  _openJinbi = qe::SettingsStore::getInstance()->getIntegerForKey("Ljinbi", 0);
  GameGlobal* g = GameGlobal::getGlobalInstance();
  _bulPower = g->getBulpower();
  _misPower = g->getMispower();
  _bulSpeed = g->getBullSpeed();
  _lifeNum = g->getCurrentLifeNum();

  qe::Node* root = qe::ui::LayoutReader::createNodeWithFile("upgrade.csb");
  if (!root) return false;
  addChild(root);

  using Handler = void (SUpgrade::*)(qe::Ref*, qe::ui::TouchEventType);
  const Handler handlers[4] = {&SUpgrade::up1Onclick, &SUpgrade::up2Onclick, &SUpgrade::up3Onclick,
                               &SUpgrade::up4Onclick};
  for (int i = 0; i < 4; ++i) {
    const Line& line = kLines[i];
    const int level = copyOf(i);
    _price = line.basePrice;
    _up[i] = qe::ui::findChildByName<qe::ui::Button>(root, line.button);
    if (!_up[i]) return false;
    // The opening check uses the stored balance; missile power asks for a little more.
    const double need = level + (i == 2 ? 1.1 : 1.0);
    const bool unaffordable = static_cast<double>(_openJinbi) / line.basePrice < need;
    const bool full = level >= line.cap;
    if (unaffordable || full) {
      _price = static_cast<double>(line.basePrice) * (level + 1);
      menuDisEnable(_up[i], static_cast<int>(_price));
      if (full) _up[i]->setTitleText(kFullTitle);
    } else {
      const Handler h = handlers[i];
      _up[i]->addTouchEventListener([this, h](qe::Ref* s, qe::ui::TouchEventType t) { (this->*h)(s, t); });
    }
  }

  _coinLabel = qe::LabelAtlas::create("0", "score_right_top.png", 23, 28, '0');
  if (!_coinLabel) return false;
  _coinLabel->setPosition(qe::Vec2(v.width / 1.42f, v.height / 1.26f));
  addChild(_coinLabel, 1);

  auto* back = qe::ui::findChildByName<qe::ui::Button>(root, "btn_return");
  if (!back) return false;
  back->addTouchEventListener([this](qe::Ref* s, qe::ui::TouchEventType t) { up5Onclick(s, t); });

  setJinbiS(_openJinbi);
  return true;
}

void SUpgrade::up1Onclick(qe::Ref*, qe::ui::TouchEventType type) {
  if (menu::shortFormEnded(type)) tap(0);
}

void SUpgrade::up2Onclick(qe::Ref*, qe::ui::TouchEventType type) {
  if (menu::shortFormEnded(type)) tap(1);
}

void SUpgrade::up3Onclick(qe::Ref*, qe::ui::TouchEventType type) {
  if (type == qe::ui::TouchEventType::ENDED) tap(2);
}

void SUpgrade::up4Onclick(qe::Ref*, qe::ui::TouchEventType type) {
  if (type == qe::ui::TouchEventType::ENDED) tap(3);
}

void SUpgrade::up5Onclick(qe::Ref*, qe::ui::TouchEventType type) {
  if (type == qe::ui::TouchEventType::ENDED) menuCloseCallback();
}

void SUpgrade::tap(int line) {
  const int level = copyOf(line) = globalLevel(line);
  const int balance = GameGlobal::getGlobalInstance()->getJinbi();
  const int bar = threshold(line, level);
  if (bar <= 0 || balance <= bar) return;
  // Missile power's steps sit below its prices; never sell a level the balance cannot pay.
  if (balance < kLines[line].basePrice * (level + 1)) return;
  switch (line) {
    case 0: setLifeNum(level + 1); break;
    case 1: setBulPower(level + 1); break;
    case 2: setMisPower(level + 1); break;
    default: setBulSepeed(level + 1); break;
  }
}

void SUpgrade::setLifeNum(int level) { buy(0, level); }
void SUpgrade::setBulPower(int level) { buy(1, level); }
void SUpgrade::setMisPower(int level) { buy(2, level); }
void SUpgrade::setBulSepeed(int level) { buy(3, level); }

void SUpgrade::buy(int bought, int level) {
  auto* store = qe::SettingsStore::getInstance();
  GameGlobal* g = GameGlobal::getGlobalInstance();
  const Line& line = kLines[bought];
  store->setIntegerForKey(line.key, level);
  switch (bought) {
    case 0: g->setCurrentLifeNum(level); break;
    case 1: g->setBulpower(level); break;
    case 2: g->setMispower(level); break;
    default: g->setBullSpeed(level); break;
  }
  g->setJinbi(-line.basePrice * level);
  store->setIntegerForKey("Ljinbi", g->getJinbi());
  setJinbiS(g->getJinbi());

  const int balance = g->getJinbi();
  for (int i = 0; i < 4; ++i) {
    const Line& other = kLines[i];
    // Extra life and the bought line are checked at their current level; a bullet-power
    // purchase checks every line that way; the rest use the shop's copies.
    const bool current = i == 0 || i == bought || bought == 1;
    const int copy = copyOf(i);
    const int checked = current ? globalLevel(i) : copy;
    if (balance / other.basePrice < checked + 1 || checked > other.cap - 1) {
      _step = (i == bought || copy != 0) ? 2 : 1;
      menuDisEnable(_up[i], (copy + _step) * other.basePrice);
      // A line at its cap reads "Up Full", whichever purchase re-checked it.
      if (globalLevel(i) >= other.cap) _up[i]->setTitleText(kFullTitle);
    }
  }
}

void SUpgrade::setJinbiS(int balance) {
  if (_coinLabel) _coinLabel->setString(std::to_string(balance));
}

void SUpgrade::menuDisEnable(qe::ui::Button* button, int price) {
  if (!button) return;
  button->setEnabled(false);
  button->setTouchEnabled(false);
  button->setTitleText(std::to_string(price));
  button->setTitleColor(kDisabledTitle);
}

void SUpgrade::menuCloseCallback() { menu::fadeToMainMenu(); }
