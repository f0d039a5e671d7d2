#include <cmath>

#include "craft/BigDude.h"
#include "craft/Bullets.h"
#include "EnemyStage.h"
#include "battle/GameLayer.h"
#include "engine/audio/AudioEngine.h"

namespace {

class BigDudeTest : public EnemyStage {
 protected:
  // A gunship in the fighting state: from the show-case list through the end of its entrance.
  BigDude* fighting(qe::Vec2 pos) {
    auto* g = dynamic_cast<BigDude*>(EnemyController::showCaseEnemy(kBigDude));
    if (!g) return nullptr;
    g->setPosition(pos);
    g->setRotation3D({0, 0, 0});
    g->setScale(1);
    g->showFinished();
    return g;
  }
  int plays(const std::string& file) const {
    int n = 0;
    for (const auto& c : audio()->calls())
      if (c.op == "playEffect" && c.file == file) ++n;
    return n;
  }
};

TEST_F(BigDudeTest, VolleyLeavesBothMuzzlesSideBySideAwayFromTheHeading) {
  BigDude* g = fighting({300, 600});
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(EnemyController::enemies.contains(g));
  EXPECT_FALSE(EnemyController::showCaseEnemies.contains(g));

  struct Case {
    float rotation;
    qe::Vec2 first, second, vec;
    float shotRotation;
  } cases[] = {
      {0, {335.36f, 564.64f}, {264.64f, 564.64f}, {0, -500}, -180},
      // Facing right (90): fires to the left, the muzzles above and below.
      {90, {264.64f, 564.64f}, {264.64f, 635.36f}, {-500, 0}, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    BulletController::reset();
    ASSERT_TRUE(BulletController::init(layer()));
    audio()->clearCalls();
    g->setRotation(c.rotation);
    g->shoot(0);
    ASSERT_EQ(BulletController::bullets.size(), 2u);
    Bullet* a = BulletController::bullets.at(0);
    Bullet* b = BulletController::bullets.at(1);
    EXPECT_TRUE(near(a->getPosition(), c.first)) << a->getPositionX() << "," << a->getPositionY();
    EXPECT_TRUE(near(b->getPosition(), c.second)) << b->getPositionX() << "," << b->getPositionY();
    EXPECT_TRUE(near(a->getVector(), c.vec, 0.01f));
    EXPECT_TRUE(near(b->getVector(), c.vec, 0.01f));
    EXPECT_NEAR(a->getRotation(), c.shotRotation, 1e-3);
    EXPECT_EQ(plays("boom.mp3"), 1);
  }
}

TEST_F(BigDudeTest, TurnsTowardsThePlayerAtFiftyDegreesASecond) {
  BigDude* g = fighting({300, 600});
  ASSERT_NE(g, nullptr);
  qe::Node* player = qe::Node::create();
  player->setPosition(300, 100);  // straight below: wanted rotation 0
  g->setRotation(30);
  const float dt = 0.1f;
  g->update(dt, player);
  EXPECT_NEAR(g->getRotation(), 25, 1e-4);
  for (int i = 0; i < 10; ++i) g->update(dt, player);
  EXPECT_NEAR(g->getRotation(), 0, 1e-4);  // arrives and stays
  // Player to the right: the guns (which point away from the heading) swing to face it.
  player->setPosition(600, 600);
  for (int i = 0; i < 40; ++i) g->update(dt, player);
  EXPECT_NEAR(g->getRotation(), -90, 1e-3);
}

TEST_F(BigDudeTest, ScheduledVolleyAfterTheBattleIsLostCancelsItself) {
  BigDude* g = fighting({300, 600});
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->isScheduled(&BigDude::shoot));
  GameLayer::isDie = true;
  advance(3.5f);
  EXPECT_EQ(BulletController::bullets.size(), 0u);
  EXPECT_FALSE(g->isScheduled(&BigDude::shoot));
}

// The fall: out of reach at once, the 20 points and the big explosion only at its end, then
// back in the pool alive, with 15 hit points, shrunk and tumbled.
TEST_F(BigDudeTest, DeathFallsForTwoSecondsThenExplodesScoresAndReturnsToThePool) {
  BigDude* g = fighting({300, 600});
  ASSERT_NE(g, nullptr);
  audio()->clearCalls();
  EXPECT_TRUE(g->hurt(1000));
  EXPECT_FALSE(g->alive());
  EXPECT_FALSE(EnemyController::enemies.contains(g));
  EXPECT_TRUE(EnemyController::showCaseEnemies.contains(g));
  EXPECT_EQ(plays("boom2.mp3"), 1);
  EXPECT_EQ(plays("explodeEffect.mp3"), 0);
  EXPECT_FALSE(g->isScheduled(&BigDude::shoot));

  advance(1.9f);
  EXPECT_EQ(g->getParent(), layer());
  EXPECT_EQ(plays("explodeEffect.mp3"), 0);
  advance(0.2f);
  EXPECT_EQ(plays("explodeEffect.mp3"), 1);
  EXPECT_EQ(g->getParent(), nullptr);
  EXPECT_FALSE(EnemyController::showCaseEnemies.contains(g));
  EXPECT_EQ(EnemyController::_bigDudePool.back(), g);
  EXPECT_TRUE(g->alive());
  EXPECT_FLOAT_EQ(g->getHP(), 15);
  EXPECT_NEAR(g->getScale(), 0.3f, 1e-4);
  EXPECT_NEAR(g->getPositionY(), 400, 0.5);
}

}  // namespace
