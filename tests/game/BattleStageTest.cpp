// The stages the benchmarks measure are what they say they are, for as long as they measure.
#include <gtest/gtest.h>

#include <map>

#include "BattleStage.h"
#include "DenseBattle.h"
#include "GameTestEnv.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "craft/GameEntity.h"
#include "craft/Player.h"
#include "effects/EffectManager.h"

namespace {

class BattleStageTest : public GameTestEnv {
 protected:
  void TearDown() override {
    stage::closeBareStage();
    GameTestEnv::TearDown();
  }
};

// The whole-battle benchmark rebuilds its battle every 600 frames: each stretch must be a
// battle still being fought, with enemies arriving and shots in the air.
TEST_F(BattleStageTest, ABattleInProgressIsStillFoughtSixHundredFramesOn) {
  GameLayer* layer = stage::battleInProgress(7);
  ASSERT_NE(layer, nullptr);
  ASSERT_NE(layer->getPlayer(), nullptr);
  EXPECT_FALSE(GameLayer::isDie);
  size_t enemiesSeen = 0, shotsSeen = 0;
  for (int i = 0; i < 600; ++i) {
    stage::stepFrames(1);
    ASSERT_FALSE(GameLayer::isDie) << "frame " << i;
    enemiesSeen += EnemyController::enemies.size();
    shotsSeen += BulletController::bullets.size();
  }
  EXPECT_EQ(stage::runningBattle(), layer);
  EXPECT_TRUE(layer->getPlayer() && layer->getPlayer()->alive());
  // About two of each on average in this stretch of the first level.
  EXPECT_GT(enemiesSeen / 600.0, 1.0);
  EXPECT_GT(shotsSeen / 600.0, 1.0);
}

// The dense benchmark's stage holds its counts, kind by kind, frame after frame.
TEST_F(BattleStageTest, TheDenseBattleHoldsItsCountsEveryFrame) {
  stage::DenseBattle battle(QARVO_ASSET_DIR);
  ASSERT_EQ(battle.error(), "");
  ASSERT_NE(battle.player(), nullptr);
  const std::map<int, size_t> mix = {{kFodder, 16}, {kFodderLeader, 10}, {kBigDude, 2},
                                     {kCoiln, 6},   {kCoiln1, 3},        {kWeapenChange, 3}};
  size_t effects = 0;
  for (int frame = 0; frame < 120; ++frame) {
    std::map<int, size_t> have;
    for (AirCraft* e : EnemyController::enemies) ++have[e->getType()];
    // The gunships are shown ones: they fight from the show-case list.
    for (AirCraft* e : EnemyController::showCaseEnemies)
      if (e->getParent() && e->alive()) ++have[e->getType()];
    ASSERT_EQ(have, mix) << "frame " << frame;
    // Topped up to 300 between frames; the turrets' and the player's fire of the frame adds to it.
    ASSERT_GE(BulletController::bullets.size(), stage::DenseBattle::kProjectiles) << "frame " << frame;
    ASSERT_LE(BulletController::bullets.size(), stage::DenseBattle::kProjectiles + 40) << "frame " << frame;
    ASSERT_EQ(battle.turrets(), stage::DenseBattle::kTurrets);
    ASSERT_FALSE(GameLayer::isDie);
    effects += EffectManager::showing().size();
    battle.step(stage::kFrame);
  }
  EXPECT_GT(effects / 120.0, 20.0);  // about six of each of the five kinds
}

}  // namespace
