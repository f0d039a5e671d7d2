/*
 * Checks that the Cj screen shows five stored integers, each in a label named after its settings
 * key and placed by fractions of a 640 by 960 screen. One case reads an untouched store; the other
 * buys upgrades by tapping the SUpgrade buttons, so what the shop writes is checked against what
 * Cj reads. The shop is opened and tapped before Cj is opened.
 */
#include <gtest/gtest.h>

#include <string>

#include "screens/Cj.h"
#include "MenuTestHelpers.h"
#include "screens/SUpgrade.h"
#include "engine/2d/Label.h"
#include "engine/platform/SettingsStore.h"

class CjTest : public MenuTest {};

TEST_F(CjTest, RowsShowTheStoredValues) {
  struct Row { const char* key; float y; };
  const Row rows[] = {{"Ljinbi", 0.73f * 960}, {"LifeNum", 0.57f * 960}, {"Bulpower", 0.41f * 960},
                      {"Mispower", 0.26f * 960}, {"BulletSpeed", 0.12f * 960}};
  struct Case {
    const char* name;
    int coins;      // stored before the shop opens; 0: the shop is not visited
    int taps[4];    // how many times each upgrade line is tapped, in order
    int values[5];  // the rows then
  };
  // Both cases share one store, so the first run has to come first. The purchases cost 490 in all,
  // which leaves 510 of the 1000 coins.
  const Case cases[] = {
      {"first run", 0, {0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      // 1000 - 100 (life 1) - 150 (power 1) - 90 (missile 1) - 50 - 100 (speed 1 and 2)
      {"after purchases in the shop", 1000, {1, 1, 1, 2}, {510, 1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.coins) {
      store()->setIntegerForKey("Ljinbi", c.coins);
      open(SUpgrade::createScene());
      auto* shop = dynamic_cast<SUpgrade*>(scene()->getChildren().at(0));
      ASSERT_NE(shop, nullptr);
      for (int line = 0; line < 4; ++line)
        for (int t = 0; t < c.taps[line]; ++t) tapAt(centreOf(shop->getUpButton(line)));
    }
    open(Cj::createScene());
    qe::Node* cj = scene()->getChildren().at(0);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(rows[i].key);
      auto* label = dynamic_cast<qe::Label*>(cj->getChildByName(rows[i].key));
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->getString(), std::to_string(c.values[i]));
      EXPECT_FLOAT_EQ(label->getPositionX(), 0.7f * 640);
      EXPECT_FLOAT_EQ(label->getPositionY(), rows[i].y);
    }
  }
}
