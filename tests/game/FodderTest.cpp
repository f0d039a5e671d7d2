/*
 * Flies, fires, damages and recycles the two small enemy craft, and checks the numbers that come
 * out. The flight cases set a turn rate and then call move by hand, frame by frame, so no scene
 * step is involved. The firing case lets a leader shoot at a target and reads the result from the
 * shared bullet list. The last two cases send craft through spawnEnemy and erase to see which
 * values are reset by the pool and which survive it. Lists, pools and the lost-battle flag are
 * static, so cases must restore or empty what they change.
 */
#include <cmath>

#include "craft/Bullets.h"
#include "EnemyStage.h"
#include "craft/Fodder.h"
#include "battle/GameLayer.h"
#include "engine/platform/SettingsStore.h"

namespace {

// Keeps the stage's default of loading the battle's atlases.
class FodderTest : public EnemyStage {};

TEST_F(FodderTest, TurningAtRate45ForOneSecondCurvesDownTowardsTheLowerRight) {
  Fodder* f = Fodder::create();
  ASSERT_NE(f, nullptr);
  layer()->addChild(f);
  f->setPosition(300, 800);
  f->setTurnRate(45);
  EXPECT_EQ(f->getMoveMode(), 1);
  EXPECT_FLOAT_EQ(f->getRotation(), 0);  // banking resets the heading

  const float dt = 1.0f / 60;
  qe::Vec2 before = f->getPosition();
  qe::Vec2 firstStep, lastStep;
  for (int i = 0; i < 60; ++i) {
    // The first argument is the distance for this frame, about -6.67 points, and the second is the
    // time used for turning, 0.75 degrees a frame.
    f->move(-400 * dt, dt);
    qe::Vec2 now = f->getPosition();
    if (i == 0) firstStep = now - before;
    lastStep = now - before;
    before = now;
  }
  // 45 degrees a second for one second; a positive rate turns the rotation negative.
  EXPECT_NEAR(f->getRotation(), -45, 1e-3);
  // Starts almost straight down, ends heading down and to the right at 45 degrees.
  EXPECT_LT(std::fabs(firstStep.x), 0.1f);
  // The craft turns before it moves, so even the first step leans slightly: 6.67 * sin(0.75
  // degrees) is about 0.09, just under the limit above. For the same reason the last step is flown
  // at the full 45 degrees, with x and y equal in size.
  EXPECT_LT(firstStep.y, 0);
  EXPECT_NEAR(lastStep.x, -lastStep.y, 1e-3);
  EXPECT_GT(lastStep.x, 0);
  EXPECT_GT(f->getPositionX(), 300);
  // The path is an eighth of a circle with a radius of about 509 points, so the craft drops about
  // 360, to y = 440, and drifts about 149 to the right.
  EXPECT_LT(f->getPositionY(), 800 - 300);  // most of the 400 points went downwards
}

TEST_F(FodderTest, TurnRateBanksAndZeroRateFliesStraight) {
  Fodder* f = Fodder::create();
  ASSERT_NE(f, nullptr);
  f->setTurnRate(-90);
  EXPECT_EQ(f->getMoveMode(), 1);
  // The tilt is 0.15 of the rate in size: 0.15 * 90 = 13.5. The rate itself goes into y.
  EXPECT_NEAR(f->getRotation3D().x, 13.5f, 1e-4);
  EXPECT_FLOAT_EQ(f->getRotation3D().y, -90);
  EXPECT_FLOAT_EQ(f->getRotation3D().z, 0);

  // A rate of zero ends the turning, so the rotation set next is kept through all thirty moves.
  f->setTurnRate(0);
  f->setRotation(-175);  // pattern 10: rising up the screen
  f->setPosition(200, -10);
  for (int i = 0; i < 30; ++i) f->move(-400.f / 60, 1.f / 60);
  EXPECT_FLOAT_EQ(f->getRotation(), -175);
  // Thirty steps of 400 / 60 make 200 points, flown 5 degrees off vertical: 200 * cos(5 degrees)
  // is about 199.2, ending near y = 189.2.
  EXPECT_NEAR(f->getPositionY(), -10 + 200 * std::cos(5 * 0.017453292f), 0.05);
}

// Who fires and how: a dead target or a lost battle silences the shooter; a live target
// straight below gets a shot falling at 500 points a second, pointing down.
TEST_F(FodderTest, AimedShotNeedsALiveTargetAndABattleInProgress) {
  struct Case {
    const char* name;
    bool targetAlive;
    bool battleLost;
    bool fires;
  } cases[] = {
      {"live target", true, false, true},
      {"dead target", false, false, false},
      {"battle lost", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the bullet list, so each case counts its own shots; init then has to supply the
    // layer again before anything can be fired.
    BulletController::reset();
    ASSERT_TRUE(BulletController::init(layer()));
    FodderLeader* shooter = FodderLeader::create();
    Fodder* target = Fodder::create();
    ASSERT_TRUE(shooter && target);
    layer()->addChild(shooter);
    layer()->addChild(target);
    shooter->setPosition(320, 700);
    target->setPosition(320, 200);
    shooter->setTarget(target);
    if (!c.targetAlive) target->hurt(1000);
    GameLayer::isDie = c.battleLost;
    shooter->shoot(0);
    // The flag is static and is cleared before the first assertion, because a failing ASSERT
    // returns at once and would leave the battle lost for later tests.
    GameLayer::isDie = false;
    ASSERT_EQ(BulletController::bullets.size(), c.fires ? 1u : 0u);
    if (!c.fires) continue;
    Bullet* b = BulletController::bullets.at(0);
    EXPECT_EQ(b->getType(), kBullet);
    EXPECT_TRUE(near(b->getPosition(), {320, 700}));
    // The target is straight below at the same x, so the whole speed of 500 goes into negative y.
    EXPECT_TRUE(near(b->getVector(), {0, -500}, 1e-3f));
    EXPECT_NEAR(b->getRotation(), -180, 1e-3);
  }
}

// Hit points depend on the stored level only at build; a recycled craft comes back with 10.
TEST_F(FodderTest, HitPointsFromTheLevelAtBuildAndTenAfterThePool) {
  // Has to be stored before the craft are created, since it is read while they are built.
  store()->setIntegerForKey("disLeve", 4);
  struct Case {
    int type;
    float built;
    float radius;
    int score;
  } cases[] = {{kFodder, 17, 5, 10}, {kFodderLeader, 22, 35, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    AirCraft* fresh = c.type == kFodder ? static_cast<AirCraft*>(Fodder::create())
                                        : static_cast<AirCraft*>(FodderLeader::create());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getType(), c.type);
    EXPECT_FLOAT_EQ(fresh->getHP(), c.built);
    EXPECT_FLOAT_EQ(fresh->getRadius(), c.radius);
    EXPECT_EQ(fresh->getScore(), c.score);
    EXPECT_TRUE(fresh->alive());

    AirCraft* spawned = EnemyController::spawnEnemy(c.type);
    ASSERT_NE(spawned, nullptr);
    spawned->hurt(3);
    // Enemies are erased by index, so the craft's place in the list is looked up first.
    EnemyController::erase(static_cast<int>(EnemyController::enemies.getIndex(spawned)));
    AirCraft* again = EnemyController::spawnEnemy(c.type);
    // The same pointer shows that the craft came from the pool; a newly built one would have 17 or
    // 22 hit points at this level.
    EXPECT_EQ(again, spawned);
    EXPECT_FLOAT_EQ(again->getHP(), 10);
    EXPECT_TRUE(again->alive());
  }
}

TEST_F(FodderTest, PoolingClearsAFodderTargetButALeaderKeepsIt) {
  Fodder* target = Fodder::create();
  ASSERT_NE(target, nullptr);
  for (int type : {kFodder, kFodderLeader}) {
    auto* craft = dynamic_cast<Fodder*>(EnemyController::spawnEnemy(type));
    ASSERT_NE(craft, nullptr);
    craft->setTarget(target);
    craft->setTurnRate(30);
    EnemyController::erase(static_cast<int>(EnemyController::enemies.getIndex(craft)));
    // The pool keeps the craft alive, so it can still be inspected after the erase. A recycled
    // leader brings its old target along until a new one is set.
    EXPECT_EQ(craft->getTarget(), type == kFodder ? nullptr : target);
    // Mode and turn rate survive the pool; the next spawner sets them again.
    EXPECT_EQ(craft->getMoveMode(), 1);
    EXPECT_FLOAT_EQ(craft->getTurnRate(), 30);
  }
}

}  // namespace
