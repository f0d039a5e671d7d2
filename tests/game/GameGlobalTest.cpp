/*
 * Checks the single GameGlobal instance against the settings store. Creation copies the stored
 * upgrades into the instance, and from then on the two are independent: setters change only the
 * copy and later store writes do not reach it. Values a test wants loaded must therefore be stored
 * before its first call of getGlobalInstance.
 */
#include <gtest/gtest.h>

#include "app/GameGlobal.h"
#include "GameTestEnv.h"
#include "engine/platform/SettingsStore.h"

class GameGlobalTest : public GameTestEnv {};

TEST_F(GameGlobalTest, EmptyStoreGivesFirstRunValues) {
  GameGlobal* g = GameGlobal::getGlobalInstance();
  EXPECT_EQ(g->getJinbi(), 0);
  EXPECT_EQ(g->getCurrentLifeNum(), 0);
  EXPECT_EQ(g->getBulpower(), 0);
  EXPECT_EQ(g->getMispower(), 0);
  EXPECT_EQ(g->getBullSpeed(), 0);
  EXPECT_EQ(g->getPsel(), 0);
  EXPECT_EQ(g->getBulletLevel(), 1);
  EXPECT_EQ(g->getCurrentLevel(), 1);
  EXPECT_EQ(g->getTotalLevels(), 8);
  // The keys the other screens read straight from the store.
  EXPECT_EQ(store()->getIntegerForKey("levelNum", 0), 0);
  EXPECT_EQ(store()->getIntegerForKey("disLeve", 0), 0);
  EXPECT_EQ(store()->getIntegerForKey("Psel", 0), 0);
  EXPECT_FALSE(store()->getBoolForKey("isMusic", false));
  // Reading defaults writes nothing.
  EXPECT_TRUE(store()->keys().empty());
}

TEST_F(GameGlobalTest, CreationLoadsStoredUpgradesOnceAndSettersStoreNothing) {
  store()->setIntegerForKey("LifeNum", 2);
  store()->setIntegerForKey("Ljinbi", 400);
  store()->setIntegerForKey("Bulpower", 3);
  store()->setIntegerForKey("Mispower", 5);
  store()->setIntegerForKey("BulletSpeed", 1);
  store()->setIntegerForKey("Psel", 2);  // read by the player directly, not here

  GameGlobal* g = GameGlobal::getGlobalInstance();
  EXPECT_EQ(g->getCurrentLifeNum(), 2);
  EXPECT_EQ(g->getJinbi(), 400);
  EXPECT_EQ(g->getBulpower(), 3);
  EXPECT_EQ(g->getMispower(), 5);
  EXPECT_EQ(g->getBullSpeed(), 1);
  EXPECT_EQ(g->getPsel(), 0);

  // Later store changes do not reach the copy, and the copy's changes do not reach the store.
  store()->setIntegerForKey("Ljinbi", 9);
  // The sum starts from the loaded 400, giving 250; had the store been read again, 9 - 150 would
  // give -141.
  g->setJinbi(-150);
  EXPECT_EQ(g->getJinbi(), 250);  // added, not assigned
  EXPECT_EQ(store()->getIntegerForKey("Ljinbi", 0), 9);
  EXPECT_EQ(GameGlobal::getGlobalInstance(), g);
}

TEST_F(GameGlobalTest, WeaponPickupsCycleOneTwoThreeOne) {
  GameGlobal* g = GameGlobal::getGlobalInstance();
  const int expected[] = {2, 3, 1, 2, 3, 1};
  // Each pickup writes the level just read plus one, so the wrap happens inside the setter: from 3
  // it is handed 4 and keeps 1.
  for (int want : expected) {
    g->setBulletLevel(g->getBulletLevel() + 1);
    EXPECT_EQ(g->getBulletLevel(), want);
  }
  struct Case { int in, out; };
  // Only values above 3 fall back to 1. There is no lower limit, so 0 and -2 are kept as given.
  for (Case c : {Case{3, 3}, Case{4, 1}, Case{100, 1}, Case{0, 0}, Case{-2, -2}}) {
    g->setBulletLevel(c.in);
    EXPECT_EQ(g->getBulletLevel(), c.out) << "setBulletLevel(" << c.in << ")";
  }
}

TEST_F(GameGlobalTest, LevelCounter) {
  GameGlobal* g = GameGlobal::getGlobalInstance();
  g->setCurrentLevel(5);
  g->currentLevelPlusOne();
  EXPECT_EQ(g->getCurrentLevel(), 6);
  // The reset goes to the first level, 1, whatever was set before.
  g->reSetLevel();
  EXPECT_EQ(g->getCurrentLevel(), 1);
}
