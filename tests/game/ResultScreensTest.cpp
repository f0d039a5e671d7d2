/*
 * Runs five tests on both screens that can close a battle, the won one and the lost one, with the
 * bool parameter choosing between them. A test calls endBattle, which plays a battle for three
 * seconds, posts the notification that ends it and returns the result screen found among the HUD's
 * children. The test then advances time, taps or sends controller keys, and looks at which scene
 * is running and what is still cached or registered. hud_ points into the running battle and is
 * overwritten by the next endBattle. The registries, the texture cache, GameLayer::isDie and the
 * log sink are global, so the order of steps matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "craft/Bullets.h"
#include "craft/Fodder.h"
#include "battle/GameControllers.h"
#include "craft/GameEntity.h"
#include "battle/GameLayer.h"
#include "screens/GameOverLayer.h"
#include "GameTestEnv.h"
#include "screens/GameWin.h"
#include "screens/HelloWorld.h"
#include "screens/LevelScene.h"
#include "battle/MainScen.h"
#include "battle/PauseGameDialogLayer.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/NotificationCentre.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transitions.h"

namespace {

class ResultScreensTest : public GameTestEnv, public testing::WithParamInterface<bool> {
 protected:
  bool won() const { return GetParam(); }

  // A battle three seconds in (the craft answers touches by then), ended by its notification.
  ResultScreen* endBattle(int score) {
    // A new battle replaces the running scene, so a test may call this again in a loop; nodes of
    // the earlier battle survive only where a RefPtr holds them.
    runScene(MainScen::createScene());
    hud_ = scene()->getChildByTag<MainScen>(MainScen::kTag);
    if (!hud_) return nullptr;
    battle_ = hud_->getChildByTag<GameLayer>(MainScen::kGameLayerTag);
    advance(3.0f);
    hud_->setScore(score);
    GameLayer::isDie = true;  // as the craft's or the boss's end leaves it
    // Every result screen asks the Java side for an interstitial while it is built.
    std::vector<std::string> adLines;
    qe::setLogSink([&adLines](qe::LogPriority, std::string_view tag, std::string_view msg) {
      if (tag == "MOGOAd") adLines.emplace_back(msg);
    });
    // The screen is searched for right below with no step in between, so the handler has to build
    // and attach it before this call returns.
    qe::NotificationCentre::getInstance()->postNotification(won() ? "ShowGameWin" : "ShowGameOver");
    // The sink writes into the local adLines, so it must be gone before this function returns, or
    // a later log line would land in a dead vector.
    qe::setLogSink(nullptr);
    EXPECT_EQ(adLines.size(), 1u);
    // EXPECT_EQ does not leave the function, so the index below needs its own guard.
    if (!adLines.empty()) {
      EXPECT_NE(adLines[0].find("showInterstitialStatic"), std::string::npos) << adLines[0];
    }
    for (qe::Node* n : hud_->getChildren())
      if (auto* r = dynamic_cast<ResultScreen*>(n)) {
        EXPECT_EQ(n->getLocalZOrder(), 10);
        // The cast must agree with the parameter: a GameWin for true, anything else for false.
        EXPECT_EQ(won(), dynamic_cast<GameWin*>(n) != nullptr);
        return r;
      }
    return nullptr;
  }

  // Looks at the scene's direct children only; a T deeper in the tree, or the scene itself being
  // one, does not count.
  template <class T>
  static bool holds(qe::Node* scene) {
    for (qe::Node* n : scene->getChildren())
      if (dynamic_cast<T*>(n)) return true;
    return false;
  }

  static void tap(qe::Node* item) {
    // An item's position is in its parent's space, so the parent has to do the conversion.
    const qe::Vec2 at = item->getParent()->convertToWorldSpace(item->getPosition());
    auto* events = qe::SceneManager::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(1, at);
    events->dispatchTouchEnded(1, at);
  }

  MainScen* hud_ = nullptr;
  GameLayer* battle_ = nullptr;
};

TEST_P(ResultScreensTest, ScoreSlidesInWithItsDigits) {
  struct Case {
    int score;
    const char* digits;
  };
  // The two ends of the range: zero must still show one digit, and the largest int needs ten,
  // hence 1 and 10 quads below.
  for (const Case& c : {Case{0, "0"}, Case{2147483647, "2147483647"}}) {
    SCOPED_TRACE(c.digits);
    ResultScreen* screen = endBattle(c.score);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getScoreLabel(), nullptr);  // not before the panel has popped in
    advance(0.45f);
    qe::Label* label = screen->getScoreLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), c.digits);
    EXPECT_EQ(label->getQuadCount(), std::string(c.digits).size());
    // By now the slide is over, so the label's resting place and final scale can be compared
    // exactly.
    advance(1.0f);
    EXPECT_EQ(label->getPosition(), qe::Vec2(320, 450));
    EXPECT_FLOAT_EQ(label->getScale(), 1.2f);
  }
}

TEST_P(ResultScreensTest, ControllerBackKeyReturnsToTheMenuAfterTheBounce) {
  ResultScreen* screen = endBattle(10);
  ASSERT_NE(screen, nullptr);
  // Holding the old scene keeps its address from being reused, so the pointer comparisons below
  // really tell the two scenes apart.
  qe::RefPtr<qe::Scene> battleScene(scene());
  auto* events = qe::SceneManager::getInstance()->getEventDispatcher();
  // Other keys must do nothing: after a full second, longer than the bounce takes, the button is
  // unscaled and the battle is still there.
  for (int key : {1004, 1006, 1000, 0}) events->dispatchControllerKey(0, key, true, 1);
  advance(1.0f);
  EXPECT_EQ(scene(), battleScene.get());
  EXPECT_FLOAT_EQ(screen->getBackItem()->getScale(), 1.0f);

  events->dispatchControllerKey(0, ResultScreen::kBackKey, true, 1);
  step(6);  // the bounce's first step, to 1.1
  EXPECT_GT(screen->getBackItem()->getScale(), 1.05f);
  EXPECT_EQ(scene(), battleScene.get());
  advance(0.3f);
  EXPECT_TRUE(holds<HelloWorld>(scene()));
}

// The files the sprites under `node` draw.
std::set<std::string> texturesDrawnBy(qe::Node* node) {
  std::set<std::string> files;
  if (auto* sprite = dynamic_cast<qe::Sprite*>(node))
    if (sprite->getTexture()) files.insert(sprite->getTexture()->getPath());
  // A picture drawn by several sprites counts once, as merge leaves out names already in the set.
  for (qe::Node* child : node->getChildren()) files.merge(texturesDrawnBy(child));
  return files;
}

TEST_P(ResultScreensTest, TheMenusTexturesGoForTheBattleAndAreBackWhenTheMenuShows) {
  runScene(HelloWorld::createScene());
  step(2);
  const std::set<std::string> menu = texturesDrawnBy(scene());
  // With an empty set the loops below would check nothing and pass.
  ASSERT_FALSE(menu.empty());
  auto* cache = qe::TextureCache::getInstance();
  // A craft skin the loading screen warms and no node of this battle holds.
  qe::Texture2D* warmed = cache->addImage("11hao.jpg");
  ASSERT_NE(warmed, nullptr);
  step(1);

  ResultScreen* screen = endBattle(10);
  ASSERT_NE(screen, nullptr);
  const std::set<std::string> battle = texturesDrawnBy(scene());
  for (const std::string& file : menu) {
    // Files the battle draws too are exempt, since its own sprites need them.
    if (!battle.count(file)) {
      EXPECT_EQ(cache->getTextureForKey(file), nullptr) << file << " stayed cached in the battle";
    }
  }
  // Comparing the pointer shows that it is the same texture object, not one dropped and loaded
  // again.
  EXPECT_EQ(cache->getTextureForKey("11hao.jpg"), warmed);

  // Loaded again in the background while the button bounces, before the menu is built.
  qe::RefPtr<qe::Scene> battleScene(scene());
  qe::SceneManager::getInstance()->getEventDispatcher()->dispatchControllerKey(0, ResultScreen::kBackKey, true, 1);
  // Waiting here makes the result independent of the worker's speed; the two steps after it are
  // too short to finish the bounce, so the old scene must still be showing.
  cache->waitForWorker();
  step(2);
  ASSERT_EQ(scene(), battleScene.get());
  for (const std::string& file : menu) EXPECT_NE(cache->getTextureForKey(file), nullptr) << file << " not loaded ahead";
  advance(0.5f);
  ASSERT_TRUE(holds<HelloWorld>(scene()));
  EXPECT_EQ(texturesDrawnBy(scene()), menu);
  for (const std::string& file : menu) EXPECT_NE(cache->getTextureForKey(file), nullptr) << file;
}

TEST_P(ResultScreensTest, TouchOutsideTheButtonsReachesNothingBelow) {
  ResultScreen* screen = endBattle(10);
  ASSERT_NE(screen, nullptr);
  advance(1.0f);
  // The HUD's pause button lies below the veil, outside the screen's own buttons.
  qe::Node* pause = nullptr;
  for (qe::Node* n : hud_->getChildren())
    if (auto* menu = dynamic_cast<qe::Menu*>(n))
      if (qe::Node* item = menu->getChildByName("pause")) pause = item;
  ASSERT_NE(pause, nullptr);
  tap(pause);
  // Gives a pause that the tap might have caused the time to show up.
  step();
  EXPECT_FALSE(qe::SceneManager::getInstance()->isPaused());
  for (qe::Node* n : hud_->getChildren()) EXPECT_EQ(dynamic_cast<PauseGameDialogLayer*>(n), nullptr);
  EXPECT_EQ(screen->getParent(), hud_);
}

TEST_P(ResultScreensTest, EitherButtonEmptiesTheRegistries) {
  for (bool again : {false, true}) {
    SCOPED_TRACE(again ? "second button" : "menu button");
    ResultScreen* screen = endBattle(10);
    ASSERT_NE(screen, nullptr);
    // High enough to stay on the field through the button's bounce.
    AirCraft* fodder = EnemyController::spawnEnemy(kFodder);
    ASSERT_NE(fodder, nullptr);
    fodder->setPosition(qe::Vec2(320, 1000));
    AirCraft* dying = EnemyController::showCaseEnemy(kFodderLeader);
    ASSERT_NE(dying, nullptr);
    dying->setPosition(qe::Vec2(200, 1000));
    Bullet* missile = BulletController::spawnBullet(kMissile, qe::Vec2(300, 300), qe::Vec2(0, 1));
    ASSERT_NE(missile, nullptr);
    ASSERT_NE(BulletController::spawnBullet(kPlayerBullet, qe::Vec2(300, 300), qe::Vec2(0, 1)), nullptr);
    // These references keep both objects alive after the registries let go, so the raw pointers
    // can still be looked up in the pools and the counts read.
    qe::RefPtr<AirCraft> heldFodder(fodder);
    qe::RefPtr<Bullet> heldMissile(missile);
    qe::RefPtr<qe::Scene> battleScene(scene());

    tap(again ? static_cast<qe::Node*>(screen->getAgainItem()) : screen->getBackItem());
    // Stops at the first step that changes the scene, before the new one has run on; if none does
    // within 60 steps, the EXPECT_NE below fails.
    for (int i = 0; i < 60 && scene() == battleScene.get(); ++i) step();
    EXPECT_TRUE(EnemyController::enemies.empty());
    EXPECT_TRUE(EnemyController::showCaseEnemies.empty());
    EXPECT_TRUE(BulletController::bullets.empty());
    EXPECT_NE(scene(), battleScene.get());
    if (again) {
      // Through the registries' own erase: back in their pools.
      EXPECT_GE(EnemyController::_fodderPool.getIndex(static_cast<Fodder*>(fodder)), 0);
      EXPECT_GE(BulletController::_missilePool.getIndex(static_cast<Missile*>(missile)), 0);
      // After a win the flag stays true, as the level selection starts no battle; after a loss the
      // new battle has already cleared it.
      EXPECT_EQ(GameLayer::isDie, won());
      if (won()) {
        // The level selection behind the tiled fade.
        auto* fade = dynamic_cast<qe::TransitionFadeTiles*>(scene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
        // Outlasts the fade's 1.0 second, after which the level selection itself is the running
        // scene.
        advance(1.1f);
        EXPECT_TRUE(holds<LevelScene>(scene()));
      } else {
        EXPECT_NE(scene()->getChildByTag(MainScen::kTag), nullptr);
      }
    } else {
      EXPECT_TRUE(holds<HelloWorld>(scene()));
      // Not pooled on this path, and nothing keeps them once the old battle is gone.
      battleScene.reset();
      step();
      EXPECT_LT(EnemyController::_fodderPool.getIndex(static_cast<Fodder*>(fodder)), 0);
      // A count of 1 is the test's own RefPtr, so nobody else still holds the craft.
      EXPECT_EQ(heldFodder->getReferenceCount(), 1u);
      EXPECT_EQ(heldMissile->getReferenceCount(), 1u);
    }
    // The flag is static and would otherwise carry over into the next round's battle or the next
    // test.
    GameLayer::isDie = false;
  }
}

// The generator replaces the index in the test names, giving for example
// Twins/ResultScreensTest.EitherButtonEmptiesTheRegistries/GameWin.
INSTANTIATE_TEST_SUITE_P(Twins, ResultScreensTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("GameWin") : std::string("GameOverLayer");
                         });

}  // namespace
