#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "app/GameGlobal.h"
#include "MenuTestHelpers.h"
#include "screens/SUpgrade.h"
#include "engine/2d/Label.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/Widget.h"

namespace {

const char* const kLevelKeys[4] = {"LifeNum", "Bulpower", "Mispower", "BulletSpeed"};

int globalLevel(int line) {
  GameGlobal* g = GameGlobal::getGlobalInstance();
  const int levels[4] = {g->getCurrentLifeNum(), g->getBulpower(), g->getMispower(), g->getBullSpeed()};
  return levels[line];
}

}  // namespace

class SUpgradeTest : public MenuTest {
 protected:
  // Opens the shop over a store holding `coins` and the four levels; `unstored` coins are
  // in memory only, as a battle left through the pause dialog leaves them.
  SUpgrade* openShop(int coins, const int (&levels)[4], int unstored = 0) {
    store()->setIntegerForKey("Ljinbi", coins);
    for (int i = 0; i < 4; ++i) store()->setIntegerForKey(kLevelKeys[i], levels[i]);
    if (unstored) GameGlobal::getGlobalInstance()->setJinbi(unstored);
    open(SUpgrade::createScene());
    return dynamic_cast<SUpgrade*>(scene()->getChildren().at(0));
  }
  // A finger on the button's centre and off again, through the dispatcher.
  static void tapLine(SUpgrade* shop, int line) { tapAt(centreOf(shop->getUpButton(line))); }
};

// Titles: "BUY" is the layout's own caption, kept while a button is enabled; a disabled
// button shows a price or "Up Full".
TEST_F(SUpgradeTest, OpeningTapsAndPurchases) {
  struct Case {
    const char* what;
    int coins;
    int levels[4];
    int unstored;
    std::vector<int> taps;  // lines 0..3 tapped in order
    const char* label;
    int storedCoins;
    int after[4];
    const char* titles[4];
  };
  const Case cases[] = {
      {"first visit, no coins", 0, {0, 0, 0, 0}, 0, {}, "0", 0, {0, 0, 0, 0}, {"100", "150", "90", "50"}},
      {"exactly 100 enables extra life but buys nothing", 100, {0, 0, 0, 0}, 0, {0}, "100", 100, {0, 0, 0, 0},
       {"BUY", "150", "BUY", "BUY"}},
      {"95 is short of missile power's 1.1 steps", 95, {0, 0, 0, 0}, 0, {2}, "95", 95, {0, 0, 0, 0},
       {"100", "150", "90", "BUY"}},
      {"100 buys missile power 1 for 90", 100, {0, 0, 0, 0}, 0, {2}, "10", 10, {0, 0, 1, 0},
       {"100", "150", "180", "50"}},
      {"two taps take extra life from 2 to its cap", 1000, {2, 0, 0, 0}, 0, {0, 0}, "300", 300, {4, 0, 0, 0},
       {"Up Full", "BUY", "BUY", "BUY"}},
      {"bullet speed bought to its cap", 200, {0, 0, 0, 2}, 0, {3}, "50", 50, {0, 0, 0, 3},
       {"100", "150", "90", "Up Full"}},
      {"a line at its cap opens full", 5000, {4, 4, 5, 3}, 0, {0, 1, 2, 3}, "5000", 5000, {4, 4, 5, 3},
       {"Up Full", "Up Full", "Up Full", "Up Full"}},
      {"bullet power re-checks extra life at its current level", 400, {2, 0, 0, 0}, 0, {1}, "250", 250,
       {2, 1, 0, 0}, {"400", "300", "BUY", "BUY"}},
      {"taps spend coins that are not stored yet", 100, {0, 0, 0, 0}, 150, {0}, "150", 150, {1, 0, 0, 0},
       {"200", "150", "BUY", "BUY"}},
      // Missile power's steps sit below its prices (160 against 180 for level 2): with 170
      // left the tap must not buy and leave the balance below zero.
      {"never sold below the price", 360, {0, 0, 0, 0}, 0, {2, 0, 2}, "170", 170, {1, 0, 1, 0},
       {"200", "BUY", "BUY", "BUY"}},
      {"a full line stays full when another is bought", 200, {0, 0, 0, 3}, 0, {0}, "100", 100, {1, 0, 0, 3},
       {"200", "150", "BUY", "Up Full"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    SUpgrade* shop = openShop(c.coins, c.levels, c.unstored);
    ASSERT_NE(shop, nullptr);
    for (int line : c.taps) tapLine(shop, line);
    EXPECT_EQ(shop->getCoinLabel()->getString(), c.label);
    EXPECT_EQ(store()->getIntegerForKey("Ljinbi"), c.storedCoins);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(store()->getIntegerForKey(kLevelKeys[i]), c.after[i]);
      EXPECT_EQ(globalLevel(i), c.after[i]);
      qe::ui::Button* b = shop->getUpButton(i);
      EXPECT_EQ(b->getTitleText(), c.titles[i]);
      const bool enabled = std::string(c.titles[i]) == "BUY";
      EXPECT_EQ(b->isEnabled(), enabled);
      if (!enabled) {
        EXPECT_EQ(b->getTitleColor(), SUpgrade::kDisabledTitle);
      }
    }
  }
}

TEST_F(SUpgradeTest, LaterVisitStartsFromWhatWasBought) {
  SUpgrade* shop = openShop(400, {2, 0, 0, 0});
  tapLine(shop, 1);  // bullet power 1 for 150
  open(SUpgrade::createScene());
  shop = dynamic_cast<SUpgrade*>(scene()->getChildren().at(0));
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->getCoinLabel()->getString(), "250");
  const char* titles[4] = {"300", "300", "BUY", "BUY"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shop->getUpButton(i)->getTitleText(), titles[i]) << i;
  // The balance sits where the layout's caption expects it.
  EXPECT_EQ(shop->getCoinLabel()->getPosition(), qe::Vec2(640 / 1.42f, 960 / 1.26f));
}

TEST_F(SUpgradeTest, ReturnLeadsToTheMainMenu) {
  openShop(0, {0, 0, 0, 0});
  ASSERT_TRUE(tap("btn_return"));
  EXPECT_EQ(followFade(), "HelloWorld");
}

TEST_F(SUpgradeTest, OnlyAReleaseBuysAndOnlyTheFirstTwoLinesLogTheRest) {
  using T = qe::ui::TouchEventType;
  struct Case {
    void (SUpgrade::*handler)(qe::Ref*, T);
    int logged;  // "impossible" lines for began, moved and cancelled
  };
  const Case cases[] = {{&SUpgrade::up1Onclick, 3}, {&SUpgrade::up2Onclick, 3}, {&SUpgrade::up3Onclick, 0},
                        {&SUpgrade::up4Onclick, 0}, {&SUpgrade::up5Onclick, 0}};
  SUpgrade* shop = openShop(1000, {0, 0, 0, 0});
  ASSERT_NE(shop, nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    LogCopy log;
    // Copied out first: GCC 12 with -fsanitize=bounds calls the first entry's handler for
    // every i when the pointer is read from the array inside this loop.
    const auto handler = cases[i].handler;
    for (T t : {T::BEGAN, T::MOVED, T::CANCELED}) (shop->*handler)(nullptr, t);
    EXPECT_EQ(log.count("menu: impossible"), cases[i].logged);
    EXPECT_EQ(static_cast<int>(log.lines.size()), cases[i].logged);
  }
  step(2);
  EXPECT_EQ(store()->getIntegerForKey("Ljinbi"), 1000);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(globalLevel(i), 0) << i;
  EXPECT_EQ(screen(), "SUpgrade");
}
