/*
 * Builds the shop from upgrade.csb and sells levels on four lines, all driven by the table kLines.
 * At opening, levels come from GameGlobal and the balance from the settings store, and a line that
 * is full or too dear is greyed out. A tap goes from its handler to tap, which checks the current
 * level and balance, then through the line's setter to buy, which updates GameGlobal and the store
 * and checks all four lines again.
 */
#include "screens/SUpgrade.h"

#include "app/GameGlobal.h"
#include "screens/MenuNavigation.h"
#include "engine/2d/Label.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/LayoutReader.h"

namespace {

constexpr const char* kFullTitle = "Up Full";
// Missile power's tap steps are its own and sit below its prices.
constexpr int kMissileTapSteps[5] = {90, 160, 240, 320, 400};

}  // namespace

// Row order matters: the handlers, the setters and buy's special cases name rows by number. The
// missile row's step table has five entries indexed by current level, so its cap must not exceed
// 5.
const SUpgrade::Line SUpgrade::kLines[4] = {
    {"up_1", "LifeNum", 100, GameGlobal::kMaxLifeNum, 1.0, nullptr,  //
     &GameGlobal::getCurrentLifeNum, &GameGlobal::setCurrentLifeNum, &SUpgrade::_lifeNum, &SUpgrade::setLifeNum,
     &SUpgrade::up1Onclick},
    {"up_2", "Bulpower", 150, GameGlobal::kMaxBulpower, 1.0, nullptr,  //
     &GameGlobal::getBulpower, &GameGlobal::setBulpower, &SUpgrade::_bulPower, &SUpgrade::setBulPower,
     &SUpgrade::up2Onclick},
    {"up_3", "Mispower", 90, GameGlobal::kMaxMispower, 1.1, kMissileTapSteps,  //
     &GameGlobal::getMispower, &GameGlobal::setMispower, &SUpgrade::_misPower, &SUpgrade::setMisPower,
     &SUpgrade::up3Onclick},
    {"up_4", "BulletSpeed", 50, GameGlobal::kMaxBullSpeed, 1.0, nullptr,  //
     &GameGlobal::getBullSpeed, &GameGlobal::setBullSpeed, &SUpgrade::_bulSpeed, &SUpgrade::setBulSepeed,
     &SUpgrade::up4Onclick},
};

SUpgrade* SUpgrade::create() { return qe::createWithInit<SUpgrade>(); }

qe::Scene* SUpgrade::createScene() { return menu::sceneWith(create()); }

int& SUpgrade::copyOf(int line) { return this->*kLines[line].copy; }

int SUpgrade::globalLevel(int line) { return (GameGlobal::getGlobalInstance()->*kLines[line].level)(); }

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

  for (int i = 0; i < 4; ++i) {
    const Line& line = kLines[i];
    const int level = copyOf(i);
    _price = line.basePrice;
    _up[i] = qe::ui::findChildByName<qe::ui::Button>(root, line.button);
    if (!_up[i]) return false;
    // The opening check uses the stored balance.
    const bool unaffordable = static_cast<double>(_openJinbi) / line.basePrice < level + line.openingMargin;
    const bool full = level >= line.cap;
    if (unaffordable || full) {
      // The title shows the next level's price: with 250 coins and life at 2, 250 / 100 = 2.5 is
      // below 2 + 1.0, so the button is greyed and reads 100 * 3 = 300.
      _price = static_cast<double>(line.basePrice) * (level + 1);
      menuDisEnable(_up[i], static_cast<int>(_price));
      if (full) _up[i]->setTitleText(kFullTitle);
    } else {
      // Only a line that passes gets a listener, and nothing here enables a button again, so a
      // greyed line stays shut until the shop is rebuilt.
      const Handler h = line.onClick;
      _up[i]->addTouchEventListener([this, h](qe::Ref* s, qe::ui::TouchEventType t) { (this->*h)(s, t); });
    }
  }

  _coinLabel = qe::LabelAtlas::create("0", "score_right_top.png", 23, 28, '0');
  // Without its glyphs (the label has named the file) the balance is kept, unseen.
  if (!_coinLabel) _coinLabel = qe::LabelAtlas::create(23, 28);
  if (_coinLabel) _coinLabel->setString("0");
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

void SUpgrade::tap(int i) {
  const Line& line = kLines[i];
  // Refreshes the shop's copy before the sale. buy does not update it, so during the sale it still
  // holds the old level, which the new price title counts on.
  const int level = copyOf(i) = globalLevel(i);
  if (level < 0 || level >= line.cap) return;  // no level left to buy
  const int price = line.basePrice * (level + 1);
  // Missile power at level 2 has a bar of 240 but costs 90 * 3 = 270, so 250 coins beat the bar
  // and are still refused. On the other lines the bar is the price, and exactly the price is not
  // enough.
  const int bar = line.tapSteps ? line.tapSteps[level] : price;
  const int balance = GameGlobal::getGlobalInstance()->getJinbi();
  // Missile power's steps sit below its prices; never sell a level the balance cannot pay.
  if (balance <= bar || balance < price) return;
  (this->*line.purchase)(level + 1);
}

void SUpgrade::setLifeNum(int level) { buy(0, level); }
void SUpgrade::setBulPower(int level) { buy(1, level); }
void SUpgrade::setMisPower(int level) { buy(2, level); }
void SUpgrade::setBulSepeed(int level) { buy(3, level); }

// Takes the new level, not an increment, and checks neither cap nor balance: tap does both before
// it calls a setter.
void SUpgrade::buy(int bought, int level) {
  auto* store = qe::SettingsStore::getInstance();
  GameGlobal* g = GameGlobal::getGlobalInstance();
  const Line& line = kLines[bought];
  store->setIntegerForKey(line.key, level);
  (g->*line.setLevel)(level);
  // The cost goes in as a negative amount, -300 for life level 3, and must be booked before the
  // balance is read back to be stored and shown.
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
    // Integer division counts whole base prices: 250 coins at base 100 give 2, so a line at level
    // 2, which needs 3, is greyed. The second test catches a full line whatever the balance.
    if (balance / other.basePrice < checked + 1 || checked > other.cap - 1) {
      _step = (i == bought || copy != 0) ? 2 : 1;
      // After a tap the bought line's copy is one level behind, hence its step of 2: life going
      // from 2 to 3 shows (2 + 2) * 100 = 400, the price of level 4.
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
