/*
 * Checks the pause dialog over a live battle: its layout, that it swallows touches, and what its
 * three buttons lead to. Each test starts from pauseBattle(), which runs a new battle, pauses it
 * through the HUD and returns the dialog found among the HUD's children. Resume goes through real
 * touch events, while retry and home are called directly. Those two replace the running scene, so
 * hud_ and the dialog pointer must not be used after them.
 */
#include <gtest/gtest.h>

#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "GameTestEnv.h"
#include "screens/HelloWorld.h"
#include "battle/MainScen.h"
#include "battle/PauseGameDialogLayer.h"
#include "craft/Player.h"
#include "engine/2d/Menu.h"
#include "engine/2d/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

class PauseGameDialogLayerTest : public GameTestEnv {
 protected:
  // A battle two seconds in, paused through its HUD button.
  PauseGameDialogLayer* pauseBattle() {
    runScene(MainScen::createScene());
    hud_ = scene()->getChildByTag<MainScen>(MainScen::kTag);
    advance(3.0f);
    hud_->stopGameCallBack(nullptr);
    for (qe::Node* n : hud_->getChildren())
      if (auto* d = dynamic_cast<PauseGameDialogLayer*>(n)) return d;
    // Null means the pause opened no dialog, so callers assert on the result before using it.
    return nullptr;
  }
  // Depth-first search that tests the root itself first; with duplicate names the first match in
  // child order wins.
  static qe::Node* named(qe::Node* root, const std::string& name) {
    if (root->getName() == name) return root;
    for (qe::Node* c : root->getChildren())
      if (qe::Node* n = named(c, name)) return n;
    return nullptr;
  }
  // Not owned: set by pauseBattle() and valid only while that battle's scene lives.
  MainScen* hud_ = nullptr;
};

TEST_F(PauseGameDialogLayerTest, Layout) {
  PauseGameDialogLayer* d = pauseBattle();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getWinCenter(), qe::Vec2(320, 480));
  ASSERT_EQ(d->getChildrenCount(), 2u);
  auto* bg = dynamic_cast<qe::Sprite*>(d->getChildren().at(0));
  auto* menu = dynamic_cast<qe::Menu*>(d->getChildren().at(1));
  ASSERT_NE(bg, nullptr);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(bg->getPosition(), qe::Vec2(320, 480));
  EXPECT_EQ(bg->getAnchorPoint(), qe::Vec2(0.5f, 0.5f));
  EXPECT_EQ(menu->getPosition(), qe::Vec2(0, 0));
  struct Item { const char* name; qe::Vec2 anchor, pos; };
  // The row is symmetrical about x = 320. Home is anchored on its right edge at 240 and retry on
  // its left edge at 400, so both outer buttons keep 80 points from the centre whatever their
  // image widths.
  const Item items[] = {{"home", {1, 0.5f}, {240, 480}}, {"resume", {0.5f, 0.5f}, {320, 480}},
                        {"retry", {0, 0.5f}, {400, 480}}};
  ASSERT_EQ(menu->getChildrenCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    qe::Node* item = menu->getChildren().at(i);
    EXPECT_EQ(item->getName(), items[i].name);
    EXPECT_EQ(item->getAnchorPoint(), items[i].anchor) << items[i].name;
    EXPECT_EQ(item->getPosition(), items[i].pos) << items[i].name;
  }
}

TEST_F(PauseGameDialogLayerTest, TouchesOutsideTheButtonsReachNothingBelow) {
  PauseGameDialogLayer* d = pauseBattle();
  ASSERT_NE(d, nullptr);
  Player* player = hud_->getChildByTag<GameLayer>(MainScen::kGameLayerTag)->getPlayer();
  ASSERT_NE(player, nullptr);
  // Taken after the pause, so any later difference can only come from the drag.
  const qe::Vec2 before = player->getPosition();
  auto* events = qe::SceneManager::getInstance()->getEventDispatcher();
  // A drag that would move the craft if it got through.
  events->dispatchTouchBegan(1, qe::Vec2(100, 800));
  events->dispatchTouchMoved(1, qe::Vec2(160, 700));
  events->dispatchTouchEnded(1, qe::Vec2(160, 700));
  EXPECT_EQ(player->getPosition(), before);
  EXPECT_TRUE(qe::SceneManager::getInstance()->isPaused());
  EXPECT_EQ(d->getParent(), hud_);
}

TEST_F(PauseGameDialogLayerTest, PressingResumeContinuesTheSameBattle) {
  PauseGameDialogLayer* d = pauseBattle();
  ASSERT_NE(d, nullptr);
  qe::Node* resume = named(d, "resume");
  ASSERT_NE(resume, nullptr);
  // The position is relative to the menu, so the parent does the conversion. Resume is anchored at
  // its middle, which makes this point the button's centre.
  const qe::Vec2 at = resume->getParent()->convertToWorldSpace(resume->getPosition());
  const int score = hud_->getScore();
  auto* events = qe::SceneManager::getInstance()->getEventDispatcher();
  events->dispatchTouchBegan(1, at);
  events->dispatchTouchEnded(1, at);
  EXPECT_FALSE(qe::SceneManager::getInstance()->isPaused());
  step(1, 0.1f);
  EXPECT_EQ(scene()->getChildByTag(MainScen::kTag), hud_);
  // One step of 0.1 s adds one point to the old score, which shows the same battle carrying on
  // instead of a new one.
  EXPECT_EQ(hud_->getScore(), score + 1);
  for (qe::Node* n : hud_->getChildren()) EXPECT_EQ(dynamic_cast<PauseGameDialogLayer*>(n), nullptr);
}

TEST_F(PauseGameDialogLayerTest, RetryAndHomeLeaveNoPauseBehindAndKeepTheBattlesCoins) {
  for (bool retry : {true, false}) {
    SCOPED_TRACE(retry ? "retry" : "home");
    store()->deleteValueForKey("Ljinbi");
    PauseGameDialogLayer* d = pauseBattle();
    ASSERT_NE(d, nullptr);
    GameGlobal::getGlobalInstance()->setJinbi(4);  // a coin picked up in this battle
    const int coins = GameGlobal::getGlobalInstance()->getJinbi();
    // Holding the old scene keeps its memory from being reused, so the new scene cannot land on
    // the same address and the comparison below means what it says.
    qe::RefPtr<qe::Scene> old(scene());
    if (retry) {
      d->retyMenuItemCallback(nullptr);
    } else {
      d->homeMenuItemCallback(nullptr);
    }
    EXPECT_FALSE(qe::SceneManager::getInstance()->isPaused());
    step(2, 0.1f);
    EXPECT_NE(scene(), old.get());
    // Stored as the battle leaves, so quitting before the next battle ends loses nothing.
    EXPECT_EQ(store()->getIntegerForKey("Ljinbi", -1), coins);
    if (retry) {
      auto* hud = scene()->getChildByTag<MainScen>(MainScen::kTag);
      ASSERT_NE(hud, nullptr);
      // Both steps above already ran in the new battle, one point each.
      EXPECT_EQ(hud->getScore(), 2);  // a new battle, ticking from zero
    } else {
      ASSERT_EQ(scene()->getChildrenCount(), 1u);  // the main menu, with no transition
      EXPECT_NE(dynamic_cast<HelloWorld*>(scene()->getChildren().at(0)), nullptr);
    }
  }
}
