#include <cmath>
#include <vector>

#include "craft/Boss.h"
#include "craft/Bullets.h"
#include "EnemyStage.h"
#include "battle/GameLayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/NotificationCentre.h"

// Reaches the draw-free half of _next.
class BossTestAccess {
 public:
  static void next(Boss* b, float u) { b->nextWith(u); }
};

namespace {

class BossTest : public EnemyStage {
 protected:
  Boss* spawnBoss() {
    auto* b = dynamic_cast<Boss*>(EnemyController::spawnEnemy(kBoss));
    if (b) b->setPosition(240, 960);
    return b;
  }
  int plays(const std::string& file) const {
    int n = 0;
    for (const auto& c : audio()->calls())
      if (c.op == "playEffect" && c.file == file) ++n;
    return n;
  }
};

TEST_F(BossTest, BuildsWithTwoThousandHitPointsAndCannonsEitherSideOfTheFiringLine) {
  Boss* b = Boss::create();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getType(), kBoss);
  EXPECT_FLOAT_EQ(b->getHP(), 2000);
  EXPECT_FLOAT_EQ(b->getRadius(), 150);
  EXPECT_EQ(b->getScore(), 666);
  EXPECT_FLOAT_EQ(b->getCannon1()->getRotation(), -45);
  EXPECT_FLOAT_EQ(b->getCannon2()->getRotation(), 45);

  struct Case {
    float rotation;
    qe::Vec2 c1, c2;
  } cases[] = {
      {0, {46.95f, -88.29f}, {-46.95f, -88.29f}},
      {180, {-46.95f, 88.29f}, {46.95f, 88.29f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    b->setPosition(300, 700);
    b->setRotation(c.rotation);
    EXPECT_TRUE(near(b->_getCannon1Position(), qe::Vec2(300, 700) + c.c1));
    EXPECT_TRUE(near(b->_getCannon2Position(), qe::Vec2(300, 700) + c.c2));
  }
}

TEST_F(BossTest, CannonsAimAtThePlayerWhateverTheHullRotation) {
  Boss* b = Boss::create();
  ASSERT_NE(b, nullptr);
  qe::Node* player = qe::Node::create();
  for (float hull : {0.f, 20.f, -35.f}) {
    SCOPED_TRACE(hull);
    b->setPosition(300, 700);
    b->setRotation(hull);
    player->setPosition(120, 150);
    b->update(1.f / 60, player);
    const qe::Vec2 toPlayer1 = (player->getPosition() - b->_getCannon1Position()).normalized() * 500;
    const qe::Vec2 toPlayer2 = (player->getPosition() - b->_getCannon2Position()).normalized() * 500;
    EXPECT_TRUE(near(b->_getCannon1Vector(), toPlayer1, 0.05f));
    EXPECT_TRUE(near(b->_getCannon2Vector(), toPlayer2, 0.05f));
  }
  // A player straight below cannon 1 gets shots falling straight down from it.
  b->setRotation(0);
  player->setPosition(b->_getCannon1Position() - qe::Vec2(0, 400));
  b->update(1.f / 60, player);
  EXPECT_TRUE(near(b->_getCannon1Vector(), {0, -500}, 0.01f));
}

TEST_F(BossTest, NextPicksTurnsOrDashByHalves) {
  // Turns run a 10 s script and the dash a 5.5 s one; what tells them apart at once is that
  // only the dash starts with a wait before it moves, while turns move from the first frame.
  struct Case {
    float u;
    bool moves;
  } cases[] = {{0.49f, true}, {0.5f, false}, {0.f, true}, {0.99f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    Boss* b = spawnBoss();
    ASSERT_NE(b, nullptr);
    b->stopAllActions();
    b->setPosition(300, 600);
    b->setRotation3D({0, 0, 0});
    BossTestAccess::next(b, c.u);
    step(6);
    EXPECT_EQ(b->getPosition() != qe::Vec2(300, 600), c.moves);
    EXPECT_EQ(b->getNumberOfRunningActions(), 2u);
    EnemyController::erase(static_cast<int>(EnemyController::enemies.getIndex(b)));
  }
}

// The turns lift the boss 70 points each, up to where the whole hull is still on the screen
// and in reach of the player's shots; from there they bring it down again.
TEST_F(BossTest, TurnsNeverEndAboveTheScreen) {
  struct Case {
    float from, to;
  } cases[] = {{500, 570}, {710, 780}, {711, 641}, {740, 670}, {5000, 4930}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Boss* b = spawnBoss();
    ASSERT_NE(b, nullptr);
    b->stopAllActions();
    b->setPosition(300, c.from);
    BossTestAccess::next(b, 0);  // turns
    advance(8.5f);               // its moves take 8 s
    EXPECT_NEAR(b->getPositionX(), 300, 0.01f);
    EXPECT_NEAR(b->getPositionY(), c.to, 0.01f);
    b->stopAllActions();
    EnemyController::erase(static_cast<int>(EnemyController::enemies.getIndex(b)));
  }
  // Back to back, from the entrance's end: up to the top, then never above it.
  Boss* b = spawnBoss();
  ASSERT_NE(b, nullptr);
  b->stopAllActions();
  b->setPosition(200, 500);
  float highest = 0;
  for (int i = 0; i < 30; ++i) {
    BossTestAccess::next(b, 0);
    advance(8.5f);
    b->stopAllActions();
    highest = std::max(highest, b->getPositionY());
    EXPECT_GE(b->getPositionY(), 500 - 0.01f);
  }
  EXPECT_NEAR(highest, 780, 0.01f);
  EnemyController::erase(static_cast<int>(EnemyController::enemies.getIndex(b)));
}

// A battle left while the boss fights (the defeat screen's replay) gives it back to the pool;
// the replay's boss is a whole one again: full hit points, its entrance from where the
// waves place it, then its bursts.
TEST_F(BossTest, ABossTakenBackByThePoolComesBackWhole) {
  // A fresh boss: one pooled by an earlier test lost its queued entrance with that test's
  // scheduler.
  qe::RefPtr<Boss> held(Boss::create());
  Boss* b = held.get();
  ASSERT_NE(b, nullptr);
  b->retain();  // the extra reference a spawned boss carries, which keeps it in the pool later
  EnemyController::enemies.pushBack(b);
  layer()->addChild(b);
  b->setPosition(240, 960);
  advance(7.f);  // entrance over, turning and firing
  b->hurt(500);
  ASSERT_TRUE(b->isScheduled(&Boss::shoot) ||
              b->isScheduled(static_cast<void (Boss::*)(float)>(&Boss::startShooting)));
  EnemyController::erase(static_cast<int>(EnemyController::enemies.getIndex(b)));
  ASSERT_EQ(EnemyController::_bossPool.back(), b);
  EXPECT_FLOAT_EQ(b->getHP(), 2000);
  EXPECT_TRUE(b->alive());

  ASSERT_EQ(spawnBoss(), b);
  const size_t shotsBefore = BulletController::bullets.size();
  advance(2.f);
  EXPECT_EQ(BulletController::bullets.size(), shotsBefore);  // no bursts during the entrance
  EXPECT_LT(b->getScale(), 1.f);
  advance(2.2f);  // the move is over at 4 s, the turns start at 4.5 s
  EXPECT_TRUE(near(b->getPosition(), {200, 500}, 0.01f));
  EXPECT_FLOAT_EQ(b->getScale(), 1);
  advance(0.5f);
  EXPECT_GT(BulletController::bullets.size(), shotsBefore);
  EnemyController::erase(static_cast<int>(EnemyController::enemies.getIndex(b)));
}

// The whole end: 37 big explosions with their sound, then the score, the level advance, the
// music stopping and one victory notification. The cannons keep firing while it burns.
// The shooting cycle from its first burst on: the entrance's end starts a burst of seven
// double shots 0.15 s (9 frames) apart, the first 9 frames after that start, and each next
// burst starts 3 s after the first shot of the one before, so first shots are 189 apart.
TEST_F(BossTest, BurstsKeepTheirSpacingFromTheFirstOne) {
  Boss* b = spawnBoss();
  ASSERT_NE(b, nullptr);
  int entranceEnd = 0;
  std::vector<int> shotsAt;
  for (int frame = 1; frame <= 900; ++frame) {
    const size_t before = BulletController::bullets.size();
    step();
    if (!entranceEnd && b->isScheduled(&Boss::shoot)) entranceEnd = frame;
    if (BulletController::bullets.size() == before + 2) shotsAt.push_back(frame);
    else ASSERT_EQ(BulletController::bullets.size(), before) << "frame " << frame;
  }
  ASSERT_EQ(entranceEnd, 270);  // the entrance's 4.5 s rotation
  std::vector<int> expected;
  for (int burst = 0; 270 + 189 * burst + 63 <= 900; ++burst)
    for (int shot = 1; shot <= 7; ++shot) expected.push_back(270 + 189 * burst + 9 * shot);
  EXPECT_EQ(shotsAt, expected);
}

TEST_F(BossTest, DeathChainEndsInOneVictoryAndAdvancesTheLevel) {
  store()->setIntegerForKey("levelNum", 3);
  store()->setIntegerForKey("disLeve", 3);
  int wins = 0;
  qe::Node* observer = qe::Node::create();
  scene()->addChild(observer);
  qe::NotificationCentre::getInstance()->addObserver(observer, [&](qe::Ref*) { ++wins; }, "ShowGameWin");

  // A freshly built boss carrying the pool's reference, as the wave director's spawn hands it
  // out; dead() gives that reference up, so the boss is freed once its death has run. The
  // test's own hold keeps it to look at afterwards.
  Boss* b = Boss::create();
  ASSERT_NE(b, nullptr);
  b->retain();  // the pool's
  qe::RefPtr<Boss> held(b);
  EnemyController::enemies.pushBack(b);
  layer()->addChild(b);
  b->setPosition(240, 960);
  advance(5.f);  // entrance done, first burst under way
  ASSERT_TRUE(b->isScheduled(&Boss::shoot) ||
              b->isScheduled(static_cast<void (Boss::*)(float)>(&Boss::startShooting)));
  audio()->clearCalls();

  // 400 gun hits of 5: the last one kills.
  int hits = 0;
  while (hits < 1000 && !b->hurt(5)) ++hits;
  EXPECT_EQ(hits + 1, 400);
  EXPECT_FALSE(b->alive());
  EXPECT_FALSE(EnemyController::enemies.contains(b));
  EXPECT_TRUE(EnemyController::showCaseEnemies.contains(b));

  const size_t shotsBefore = BulletController::bullets.size();
  advance(3.0f);
  EXPECT_EQ(wins, 0);
  EXPECT_GT(BulletController::bullets.size(), shotsBefore);  // still firing while dying
  advance(0.3f);
  EXPECT_EQ(plays("explodeEffect.mp3"), 37);
  EXPECT_EQ(wins, 1);
  EXPECT_TRUE(GameLayer::isDie);
  EXPECT_EQ(store()->getIntegerForKey("levelNum"), 4);
  EXPECT_EQ(store()->getIntegerForKey("disLeve"), 4);
  EXPECT_EQ(b->getParent(), nullptr);
  EXPECT_FALSE(EnemyController::showCaseEnemies.contains(b));
  // Nothing but the test holds it: no pool reference is left to keep it for ever.
  EXPECT_EQ(b->getReferenceCount(), 1u);
  bool musicStopped = false;
  for (const auto& c : audio()->calls())
    if (c.op == "stopBackgroundMusic" && !c.releaseData) musicStopped = true;
  EXPECT_TRUE(musicStopped);

  // After the end nothing more: no shots, no second notification.
  const size_t shotsAfter = BulletController::bullets.size();
  advance(5.f);
  EXPECT_EQ(wins, 1);
  EXPECT_EQ(BulletController::bullets.size(), shotsAfter);
  EXPECT_EQ(plays("explodeEffect.mp3"), 37);
}

}  // namespace
