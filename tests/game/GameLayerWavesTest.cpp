/*
 * Calls the battle clock and the wave patterns directly on a GameLayer without a HUD and checks
 * which craft appear, where and how armed. The random patterns are tested by replay: save the
 * generator's state, run the pattern, put the state back and make the same draws in the
 * expectation. The pools must be stocked before the state is saved. Spawned craft live in static
 * EnemyController lists shared by all battles, so they are returned to the pools between cases and
 * after each test.
 */
#include <cmath>
#include <vector>

#include "craft/BigDude.h"
#include "craft/Boss.h"
#include "craft/Fodder.h"
#include "EnemyStage.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "craft/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Scheduler.h"

namespace {

class GameLayerWavesTest : public GameTestEnv {
 protected:
  // The craft go back before the base teardown, while the scene they were spawned into is still
  // there.
  void TearDown() override {
    returnCraftToPools();
    GameTestEnv::TearDown();
  }
  // The level is stored before create because the layer reads it while being built. Gives null if
  // the layer cannot be created.
  GameLayer* battle(int level) {
    store()->setIntegerForKey("disLeve", level);
    GameLayer* gl = GameLayer::create();
    if (gl) scene()->addChild(gl);
    return gl;
  }
  // Idle craft in the pools, so that a pattern's only random draws are its own.
  static void stock(int type, int count) {
    std::vector<AirCraft*> out;
    // Spawns the whole number before returning any: returned at once, the same craft could be
    // handed out again, and the pool would end up with one instead of count.
    for (int i = 0; i < count; ++i) out.push_back(EnemyController::spawnEnemy(type));
    // The index is looked up anew for each craft, since erasing one can shift the places of those
    // behind it.
    for (AirCraft* c : out) EnemyController::erase(static_cast<int>(EnemyController::enemies.getIndex(c)));
  }
  // Compares the complete generator state. After a replay from the same start, equal states mean
  // that as many values were drawn on both sides.
  static bool sameState(const qe::Random::State& a, const qe::Random::State& b) {
    return std::equal(std::begin(a.s), std::end(a.s), std::begin(b.s));
  }
};

// The clock adds 5 - level index per tick, whole seconds only; past 60 the boss comes,
// once, with its music, and no more waves follow.
TEST_F(GameLayerWavesTest, ClockPacesWavesAndBringsTheBossOnItsTick) {
  // The boss needs a clock above 60, not at 60. At 5 a tick, tick 12 gives 60 and tick 13 gives
  // 65; at level 3, 2 a tick gives 60 on tick 30 and 62 on tick 31; at level 1, 4 a tick gives 60
  // on tick 15 and 64 on tick 16. The fractional times catch a clock that keeps fractions: 5.4 a
  // tick would pass 60 on tick 12 already.
  struct Case {
    int level;
    float dt;
    int perTick;
    int bossTick;
  } cases[] = {{0, 5.f, 5, 13}, {3, 5.f, 2, 31}, {0, 5.4f, 5, 13}, {1, 5.9f, 4, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " dt " << c.dt);
    GameLayer* gl = battle(c.level);
    ASSERT_NE(gl, nullptr);
    ASSERT_EQ(gl->getLevelIndex(), c.level);
    // Drops the calls made while the battle was built, so only music started by the ticks is
    // counted.
    audio()->clearCalls();
    size_t enemiesAtBoss = 0;
    // Three ticks past the boss are enough to show a second boss, a restarted track or a further
    // wave.
    for (int tick = 1; tick <= c.bossTick + 3; ++tick) {
      gl->gameMaster(c.dt);
      ASSERT_EQ(gl->getBattleClock(), tick * c.perTick) << "tick " << tick;
      ASSERT_EQ(gl->isBossSpawned(), tick >= c.bossTick) << "tick " << tick;
      if (tick == c.bossTick) {
        enemiesAtBoss = EnemyController::enemies.size();
        ASSERT_GE(enemiesAtBoss, 1u);
        // The boss is looked for at the end of the list, so it must be the last craft added on its
        // tick.
        EXPECT_EQ(EnemyController::enemies.back()->getType(), kBoss);
        EXPECT_EQ(EnemyController::enemies.back()->getPosition(), qe::Vec2(240, 960));
      }
    }
    // No frame is stepped here, so craft do not fly out of the field, and a changed count can only
    // come from the ticks.
    EXPECT_EQ(EnemyController::enemies.size(), enemiesAtBoss);
    int bossMusic = 0;
    for (const auto& call : audio()->calls())
      if (call.op == "playBackgroundMusic" && call.file == "Orbital Colossus_0.mp3" && call.loop) ++bossMusic;
    EXPECT_EQ(bossMusic, 1);
    // The next case counts in the same static list, so this one's craft have to leave it first.
    returnCraftToPools();
    gl->removeFromParent();
  }
}

TEST_F(GameLayerWavesTest, NoTickOnceTheBattleIsOver) {
  GameLayer* gl = battle(0);
  ASSERT_NE(gl, nullptr);
  gl->gameMaster(5);
  const size_t enemies = EnemyController::enemies.size();
  GameLayer::isDie = true;
  // Twenty more ticks of 5 would bring the clock to 105, well past the boss, so a tick that
  // slipped through would show in the clock, the boss and the enemy count.
  for (int i = 0; i < 20; ++i) gl->gameMaster(5);
  EXPECT_EQ(gl->getBattleClock(), 5);
  EXPECT_FALSE(gl->isBossSpawned());
  EXPECT_EQ(EnemyController::enemies.size(), enemies);
}

// A V of seven: six fodder in pairs (right one first) 60 apart and the leader at the lower
// tip, all heading straight down; only the leader targets the player and none fires. It
// takes a single random draw.
TEST_F(GameLayerWavesTest, PatternOneIsAVOfSevenFromOneDraw) {
  GameLayer* gl = battle(0);
  ASSERT_NE(gl, nullptr);
  stock(kFodder, 6);
  stock(kFodderLeader, 1);
  const qe::Random::State before = qe::Random::getState();
  gl->enemySpe_1();
  const qe::Random::State after = qe::Random::getState();
  // Goes back to the state before the pattern, so that the next draw returns the very value the
  // pattern used.
  qe::Random::setState(before);
  const float bx = 260 * qe::Random::rand01();
  EXPECT_TRUE(sameState(qe::Random::getState(), after));

  ASSERT_EQ(EnemyController::enemies.size(), 7u);
  // Offsets from the leader in spawn order. With bx = 130 the leader is at (130, 770) and the last
  // pair at (310, 950) and (-50, 950).
  const qe::Vec2 offsets[6] = {{60, 60}, {-60, 60}, {120, 120}, {-120, 120}, {180, 180}, {-180, 180}};
  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    auto* f = dynamic_cast<Fodder*>(EnemyController::enemies.at(i));
    ASSERT_NE(f, nullptr);
    const bool leader = i == 6;
    EXPECT_EQ(f->getType(), leader ? kFodderLeader : kFodder);
    const qe::Vec2 want = qe::Vec2(bx, 770) + (leader ? qe::Vec2() : offsets[i]);
    EXPECT_NEAR(f->getPositionX(), want.x, 1e-3);
    EXPECT_NEAR(f->getPositionY(), want.y, 1e-3);
    EXPECT_EQ(f->getRotation3D(), qe::Vec3(0, 0, 0));
    EXPECT_EQ(f->getMoveMode(), 0);
    // The cast gives both branches of the conditional the type that getTarget is compared with.
    EXPECT_EQ(f->getTarget(), leader ? static_cast<AirCraft*>(gl->getPlayer()) : nullptr);
    EXPECT_FALSE(f->isScheduled(&Fodder::shoot));
  }
}

// Two gunships, each from a side drawn at random, diving to a random point while growing
// from scale 2 + 2m to 1 and levelling out; out of reach until the entrance ends.
TEST_F(GameLayerWavesTest, PatternThreeBringsTwoGunshipsThroughTheShowCase) {
  GameLayer* gl = battle(0);
  ASSERT_NE(gl, nullptr);
  stock(kBigDude, 2);
  const size_t enemiesBefore = EnemyController::enemies.size();
  const qe::Random::State before = qe::Random::getState();
  gl->enemySpe_3();

  qe::Random::setState(before);
  struct Expect {
    qe::Vec2 start, target;
    float scale, duration, zRot;
  } expect[2];
  // Repeats the pattern's draws for each gunship: side, place along that side, target x, target y,
  // scale and duration. The first gunship uses up its six values before the second one starts.
  for (Expect& e : expect) {
    // Cuts the range into four equal parts, 0 to 3: the edge at y 1440, the edge at y 0, the one
    // at x -80 and the one at x 960.
    const int side = static_cast<int>(4 * qe::Random::rand01());
    const float u = qe::Random::rand01();
    e.start = side == 0 ? qe::Vec2(960 * u, 1440)
              : side == 1 ? qe::Vec2(960 * u, 0)
              : side == 2 ? qe::Vec2(-80, 1340 * u)
                          : qe::Vec2(960, 1340 * u);
    // Drawn in two statements because C++ leaves the order of evaluating function arguments open,
    // and x must get the earlier value.
    const float px = 800 * qe::Random::rand01();
    const float py = 1140 * qe::Random::rand01();
    e.target = {px, py};
    e.scale = 2 + 2 * qe::Random::randMinus1_1();
    // Has to be drawn in its turn even though the checks below do not compare it; left out, each
    // value of the second gunship would shift by one.
    e.duration = 1 + qe::Random::rand01();
    // The angle is in radians, hence the factor to degrees. A start straight above its target has
    // the angle 90 and gives 0; a start straight to its left has 180 and gives -90.
    e.zRot = 90 - (e.start - e.target).angle() * 57.29578f;
  }

  ASSERT_EQ(EnemyController::showCaseEnemies.size(), 2u);
  // During the entrance the gunships are kept in a list of their own, so the ordinary enemy list
  // must not grow yet.
  EXPECT_EQ(EnemyController::enemies.size(), enemiesBefore);
  BigDude* g[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    g[i] = dynamic_cast<BigDude*>(EnemyController::showCaseEnemies.at(static_cast<size_t>(i)));
    ASSERT_NE(g[i], nullptr);
    EXPECT_EQ(g[i]->getPosition(), expect[i].start);
    EXPECT_FLOAT_EQ(g[i]->getScale(), expect[i].scale);
    EXPECT_FLOAT_EQ(g[i]->getRotation3D().x, 300);
    EXPECT_NEAR(g[i]->getRotation3D().z, expect[i].zRot, 1e-3);
  }
  // Longer than the longest entrance, which is 1 plus a draw of at most 1 second.
  advance(2.3f);
  EXPECT_TRUE(EnemyController::showCaseEnemies.empty());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(EnemyController::enemies.contains(g[i]));
    EXPECT_NEAR(g[i]->getScale(), 1, 1e-4);
    EXPECT_NEAR(g[i]->getRotation3D().x, 0, 1e-3);
    // Firing is checked only here, after the move into the enemy list.
    EXPECT_TRUE(g[i]->isScheduled(&BigDude::shoot));
  }
}

// The turning formations, one row each: who is spawned in which order, where, with what
// turn rate and heading, and which of them target the player and fire. Each expectation
// makes the pattern's own draws in the pattern's own order (base height, per-member bend,
// firing interval), so a draw made out of turn shows as a wrong place or interval. The
// bank (3D rotation from the turn rate) surviving next to the heading shows that the turn
// rate went first.
TEST_F(GameLayerWavesTest, TurningPatternsPlaceTurnAndArmTheirMembers) {
  // One expected craft. The interval counts only where leads is set; fodder carries 0 there.
  struct Member {
    int type;
    qe::Vec2 pos;
    float turnRate, heading;
    bool leads;     // targets the player and fires
    float interval; // of the firing schedule
  };
  using Expect = std::vector<Member> (*)();
  // Each call draws one value for the firing interval, between 1 and 2 s, so the place of the call
  // among the other draws matters; fodder draws nothing. Both helpers are static so that the
  // lambdas in the table can use them without a capture, which would keep those from turning into
  // plain function pointers.
  static auto lead = [](qe::Vec2 p, float rate, float heading) {
    return Member{kFodderLeader, p, rate, heading, true, 1 + qe::Random::rand01()};
  };
  static auto fodder = [](qe::Vec2 p, float rate, float heading) {
    return Member{kFodder, p, rate, heading, false, 0};
  };
  struct Case {
    int pattern;
    void (GameLayer::*run)();
    Expect expect;
  } cases[] = {
      {2, &GameLayer::enemySpe_2,
       [] {
         std::vector<Member> m;
         const qe::Vec2 b(-100, 285 * qe::Random::rand01() + 500);
         for (int i = 1; i <= 3; ++i) {
           // One bend for both members of a pair. With t = 40 both turn at 20 and head for -130.
           const float t = 70 * qe::Random::randMinus1_1();
           m.push_back(fodder(b + qe::Vec2(60.f * i, 60.f * i), t * 0.5f, -t - 90));
           m.push_back(fodder(b + qe::Vec2(-60.f * i, 60.f * i), t * 0.5f, -t - 90));
         }
         // The leader comes last, so its interval is drawn after the three bends.
         m.push_back(lead(b, 45, -45));
         return m;
       }},
      {4, &GameLayer::enemySpe_4,
       [] {
         std::vector<Member> m;
         const qe::Vec2 b(-100, 285 * qe::Random::rand01() + 500);
         // The first leader's interval is drawn before the second leader's, and the base height
         // before both.
         m.push_back(lead(b, 45, -45));
         m.push_back(lead({0, 400}, 90, 90));
         return m;
       }},
      {5, &GameLayer::enemySpe_5,
       [] {
         std::vector<Member> m;
         const qe::Vec2 b(660, 285 * qe::Random::rand01() + 600);
         // The line runs down and to the left from the base: with b at (660, 700) the members are
         // at (600, 640), (540, 580) and (480, 520).
         for (int i = 1; i <= 3; ++i) m.push_back(lead(b + qe::Vec2(-60.f * i, -60.f * i), 55, 75));
         return m;
       }},
      {6, &GameLayer::enemySpe_6,
       [] {
         std::vector<Member> m;
         const qe::Vec2 b(720, 285 * qe::Random::rand01() + 500);
         for (int i = 1; i <= 3; ++i) {
           // Drawn from 0 up, unlike pattern 2, so the bend goes one way only: t = 40 gives a turn
           // rate of 20 and a heading of 50.
           const float t = 70 * qe::Random::rand01();
           m.push_back(fodder(b + qe::Vec2(-60.f * i, 60.f * i), t * 0.5f, 90 - t));
         }
         return m;
       }},
      {7, &GameLayer::enemySpe_7,
       [] {
         std::vector<Member> m;
         const qe::Vec2 b(660, 285 * qe::Random::rand01() + 600);
         // Same turn and heading as pattern 5, but each member is 60 higher than the one before
         // instead of lower.
         for (int i = 1; i <= 3; ++i) m.push_back(lead(b + qe::Vec2(-60.f * i, 60.f * i), 55, 75));
         return m;
       }},
      {8, &GameLayer::enemySpe_8,
       [] {
         std::vector<Member> m;
         const qe::Vec2 b(-100, 285 * qe::Random::rand01() + 630);
         // Pattern 5 seen from the left side: the signs of the turn rate and heading are reversed,
         // and the line runs down to the right.
         for (int i = 1; i <= 3; ++i) m.push_back(lead(b + qe::Vec2(60.f * i, -60.f * i), -55, -75));
         return m;
       }},
      {9, &GameLayer::enemySpe_9,
       [] {
         std::vector<Member> m;
         const qe::Vec2 b(-100, 285 * qe::Random::rand01() + 600);
         for (int i = 1; i <= 3; ++i) m.push_back(lead(b + qe::Vec2(60.f * i, 60.f * i), -55, -75));
         return m;
       }},
      {11, &GameLayer::enemySpe_11,
       [] {
         std::vector<Member> m;
         const qe::Vec2 b(30, 285 * qe::Random::rand01() + 100);
         for (int i = 1; i <= 3; ++i) m.push_back(lead(b + qe::Vec2(60.f * i, 60.f * i), 90, -45));
         return m;
       }},
      {12, &GameLayer::enemySpe_12,
       [] {
         std::vector<Member> m;
         const qe::Vec2 b(720, 285 * qe::Random::rand01() + 50);
         // Fodder takes no interval, so the base height is this pattern's only draw.
         for (int i = 1; i <= 3; ++i) m.push_back(fodder(b + qe::Vec2(-60.f * i, 60.f * i), -90, 45));
         return m;
       }},
  };
  GameLayer* gl = battle(0);
  ASSERT_NE(gl, nullptr);
  auto* scheduler = qe::SceneManager::getInstance()->getScheduler();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pattern " << c.pattern);
    // Empties the enemy list, since the members are compared by their index from 0.
    returnCraftToPools();
    // Six fodder and three leaders cover the largest needs in the table: pattern 2 takes six
    // fodder, patterns 5, 7, 8, 9 and 11 take three leaders.
    stock(kFodder, 6);
    stock(kFodderLeader, 3);
    const qe::Random::State before = qe::Random::getState();
    (gl->*c.run)();
    const qe::Random::State after = qe::Random::getState();
    qe::Random::setState(before);
    // Must run after the state is put back and before it is compared, since building the
    // expectation makes the draws.
    const std::vector<Member> want = c.expect();
    EXPECT_TRUE(sameState(qe::Random::getState(), after)) << "the pattern drew a different number of values";

    ASSERT_EQ(EnemyController::enemies.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "member " << i);
      const Member& w = want[i];
      auto* f = dynamic_cast<Fodder*>(EnemyController::enemies.at(i));
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->getType(), w.type);
      EXPECT_NEAR(f->getPositionX(), w.pos.x, 1e-3);
      EXPECT_NEAR(f->getPositionY(), w.pos.y, 1e-3);
      EXPECT_EQ(f->getMoveMode(), 1);
      EXPECT_FLOAT_EQ(f->getTurnRate(), w.turnRate);
      EXPECT_FLOAT_EQ(f->getRotation(), w.heading);
      // A turn rate of 45 tilts the craft by 6.75 about x and 45 about y; -55 gives 8.25 and -55,
      // as only the x tilt uses the absolute value.
      EXPECT_NEAR(f->getRotation3D().x, std::fabs(w.turnRate) * 0.15f, 1e-4);
      EXPECT_FLOAT_EQ(f->getRotation3D().y, w.turnRate);
      EXPECT_EQ(f->getTarget(), w.leads ? static_cast<AirCraft*>(gl->getPlayer()) : nullptr);
      // Stops the test on a mismatch, so the interval below is only asked for a schedule that
      // exists.
      ASSERT_EQ(f->isScheduled(&Fodder::shoot), w.leads);
      if (w.leads) {
        EXPECT_FLOAT_EQ(scheduler->getInterval(qe::ScheduleKey::of(&Fodder::shoot), f), w.interval);
      }
    }
  }
  // The second leader of pattern 4 is the only member with an action of its own: its curve.
  returnCraftToPools();
  stock(kFodderLeader, 2);
  gl->enemySpe_4();
  ASSERT_EQ(EnemyController::enemies.size(), 2u);
  EXPECT_EQ(EnemyController::enemies.at(0)->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(EnemyController::enemies.at(1)->getNumberOfRunningActions(), 1u);
}

// Two fodder rising from just below the bottom edge, 90 and 180 left of a random x.
TEST_F(GameLayerWavesTest, PatternTenIsAPairRisingFromTheBottomEdge) {
  GameLayer* gl = battle(0);
  ASSERT_NE(gl, nullptr);
  stock(kFodder, 2);
  const qe::Random::State before = qe::Random::getState();
  gl->enemySpe_10();
  qe::Random::setState(before);
  // The lowest value, 180, puts the second craft at x = 0, so neither starts beyond the left edge.
  // With 300 the two are at 210 and 120.
  const int bx = qe::Random::randInt(180, 600);

  ASSERT_EQ(EnemyController::enemies.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto* f = dynamic_cast<Fodder*>(EnemyController::enemies.at(static_cast<size_t>(i)));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getType(), kFodder);
    EXPECT_EQ(f->getPosition(), qe::Vec2(static_cast<float>(bx - 90 * (i + 1)), -10));
    EXPECT_FLOAT_EQ(f->getRotation(), -175);
    EXPECT_EQ(f->getMoveMode(), 1);
    EXPECT_FLOAT_EQ(f->getTurnRate(), 0);
  }
}

}  // namespace
