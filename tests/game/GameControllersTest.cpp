// Registries and pools of combatants, and the per-frame collision pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "craft/BigDude.h"
#include "craft/Boss.h"
#include "craft/Bullets.h"
#include "CombatTestHelpers.h"
#include "effects/EffectManager.h"
#include "craft/Fodder.h"
#include "battle/GameControllers.h"
#include "app/GameGlobal.h"
#include "EnemyStage.h"
#include "effects/Pickups.h"
#include "craft/Player.h"
#include "engine/base/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Scheduler.h"

namespace {

constexpr float kDt = 1.0f / 60;

// Shared fixture for the pool and registry tests. The collision fixture further down derives from
// it, so both get their enemies through spawn().
class GameControllersTest : public EnemyStage {
 protected:
  bool battleAssets() const override { return false; }

  // Goes through EnemyController, so the craft is registered in enemies and not merely created. A
  // negative hp keeps the hit points the spawn gave it, while 0 or more replaces them. On failure
  // it records the error and returns null, so a caller that chains a call onto the result depends
  // on the spawn succeeding.
  AirCraft* spawn(int type, qe::Vec2 at, float hp = -1) {
    AirCraft* e = EnemyController::spawnEnemy(type);
    EXPECT_NE(e, nullptr) << "type " << type;
    if (!e) return nullptr;
    e->setPosition(at);
    if (hp >= 0) e->setHP(hp);
    return e;
  }
};

// ---- pools -------------------------------------------------------------------------------

TEST_F(GameControllersTest, AReturnedCraftIsHandedOutAgainAlreadyReset) {
  AirCraft* first = spawn(kFodder, {100, 100});
  ASSERT_NE(first, nullptr);
  // The damage far exceeds the 10 hit points a fodder starts with. The craft therefore enters the
  // pool dead, and the alive() check after the second spawn can pass only if reuse resets it.
  first->hurt(1000);
  ASSERT_FALSE(first->alive());
  EnemyController::erase(0);
  EXPECT_TRUE(EnemyController::enemies.empty());
  EXPECT_EQ(first->getParent(), nullptr);
  // The back of the pool matters because that is the end the next spawn takes from.
  EXPECT_EQ(EnemyController::_fodderPool.back(), first);

  AirCraft* again = EnemyController::spawnEnemy(kFodder);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->alive());
  EXPECT_FLOAT_EQ(again->getHP(), 10);
  EXPECT_EQ(again->getParent(), layer());
}

TEST_F(GameControllersTest, EveryRecyclableCodeHasItsPoolAndOtherCodesGiveNothing) {
  // The lambdas capture nothing, so they convert to plain function pointers and read the pool's
  // size when called, not when the table is built.
  struct Case { int type; size_t (*poolSize)(); };
  const Case cases[] = {
      {kFodder, [] { return EnemyController::_fodderPool.size(); }},
      {kFodderLeader, [] { return EnemyController::_fodderLPool.size(); }},
      {kBigDude, [] { return EnemyController::_bigDudePool.size(); }},
      {kBoss, [] { return EnemyController::_bossPool.size(); }},
      {kWeapenChange, [] { return EnemyController::_weapPool.size(); }},
      {kCoiln1, [] { return EnemyController::_coiln1Pool.size(); }},
      {kCoiln, [] { return EnemyController::_coilnPool.size(); }},
  };
  for (const Case& c : cases) {
    AirCraft* e = EnemyController::spawnEnemy(c.type);
    ASSERT_NE(e, nullptr) << c.type;
    EXPECT_EQ(e->getType(), c.type);
    // Taken after the spawn, because a spawn may itself draw from the pool. Measured earlier, a
    // reused craft would leave the pool with a net change of zero after the erase.
    const size_t before = c.poolSize();
    EnemyController::erase(static_cast<int>(EnemyController::enemies.size()) - 1);
    EXPECT_EQ(c.poolSize(), before + 1) << c.type;
  }
  // None of these codes has a pool. Both ways of creating must return null and, as the checks
  // after the loop confirm, leave nothing behind in either list.
  for (int type : {-1, 0, 5, 9, kEntityTypeCount}) {
    EXPECT_EQ(EnemyController::spawnEnemy(type), nullptr) << type;
    EXPECT_EQ(EnemyController::showCaseEnemy(type), nullptr) << type;
  }
  EXPECT_TRUE(EnemyController::enemies.empty());
  EXPECT_TRUE(EnemyController::showCaseEnemies.empty());
}

TEST_F(GameControllersTest, SpawningWithoutAnEnemyLayerLogsAndCreatesNothing) {
  // After reset() the controller has no layer to put a craft on, which is the condition both calls
  // below have to report.
  EnemyController::reset();
  std::vector<std::string> errors;
  qe::setLogSink([&](qe::LogPriority p, std::string_view, std::string_view msg) {
    if (p == qe::LogPriority::Error) errors.emplace_back(msg);
  });
  // A refused spawn must not use up a pooled craft, so the size is compared again afterwards.
  const size_t pooled = EnemyController::_fodderPool.size();
  EXPECT_EQ(EnemyController::spawnEnemy(kFodder), nullptr);
  EXPECT_EQ(EnemyController::showCaseEnemy(kBigDude), nullptr);
  // The capturing sink is replaced before any assertion runs. It refers to the local errors
  // vector, and a failing ASSERT returns from the test at once, which would leave the sink
  // pointing at a dead object.
  qe::setLogSink({});
  EXPECT_EQ(EnemyController::_fodderPool.size(), pooled);
  // Fatal on a mismatch, because the loops below index both entries.
  ASSERT_EQ(errors.size(), 2u);
  for (const char* part : {"Classes/GameControllers", "spawnEnemy", "239"})
    EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];
  for (const char* part : {"Classes/GameControllers", "showCaseEnemy", "251"})
    EXPECT_NE(errors[1].find(part), std::string::npos) << errors[1];
}

TEST_F(GameControllersTest, ANewBattleStartsWithNoneOfTheLastOnesCraftAndLetsThemGo) {
  // Left in play by a battle quit through the pause dialog: a craft and a missile in flight.
  qe::RefPtr<AirCraft> craft(spawn(kFodder, {100, 100}));
  // The RefPtrs keep all three objects alive after the controllers drop them, so that their
  // parents and reference counts can still be read.
  qe::RefPtr<Bullet> missile(BulletController::spawnBullet(kMissile, {100, 300}, {}));
  qe::RefPtr<Bullet> shot(BulletController::spawnBullet(kPlayerBullet, {100, 400}, {}));
  ASSERT_TRUE(craft && missile && shot);
  // Both sizes are taken with the objects already in play. Staying unchanged across init() means
  // that leftovers are dropped from the lists and not recycled into the pools.
  const size_t pooled = EnemyController::_fodderPool.size();
  const size_t missiles = BulletController::_missilePool.size();
  ASSERT_TRUE(EnemyController::init(layer()));
  ASSERT_TRUE(BulletController::init(layer()));
  EXPECT_TRUE(EnemyController::enemies.empty());
  EXPECT_TRUE(BulletController::bullets.empty());
  EXPECT_EQ(EnemyController::_fodderPool.size(), pooled);
  EXPECT_EQ(BulletController::_missilePool.size(), missiles);

  // The old layer still shows them this frame; once it lets go, nothing else holds them.
  qe::AutoreleasePool::current().drain();
  // The casts give the list one common element type. For each node the layer's reference goes
  // first; a count above 1 after that would mean a controller still holds the object.
  for (qe::Node* n : {static_cast<qe::Node*>(craft.get()), static_cast<qe::Node*>(missile.get()),
                      static_cast<qe::Node*>(shot.get())}) {
    EXPECT_EQ(n->getParent(), layer());
    n->removeFromParentAndCleanup(false);
    EXPECT_EQ(n->getReferenceCount(), 1u) << n->getDescription();  // only the test's
  }
}

TEST_F(GameControllersTest, ProjectilesAreMadeByKindAndPlacedOnTheLayer) {
  struct Case { int kind; int type; int owner; };
  const Case cases[] = {{kPlayerBullet, 0, 4}, {kMissile, 1, 4}, {kBullet, 2, 5}, {kTKBullet, 3, 5}};
  for (const Case& c : cases) {
    Bullet* b = BulletController::spawnBullet(c.kind, {10, 20}, {3, 4});
    ASSERT_NE(b, nullptr) << c.kind;
    EXPECT_EQ(b->getType(), c.type);
    EXPECT_EQ(b->getOwner(), c.owner);
    EXPECT_EQ(b->getParent(), layer());
    EXPECT_EQ(b->getLocalZOrder(), 1);
    EXPECT_EQ(b->getPosition(), qe::Vec2(10, 20));
    EXPECT_EQ(b->getVector(), qe::Vec2(3, 4));
    EXPECT_EQ(BulletController::bullets.back(), b);
  }
  const size_t n = BulletController::bullets.size();
  // An unknown kind gives null and leaves the list as it was.
  EXPECT_EQ(BulletController::spawnBullet(4, {}, {}), nullptr);
  EXPECT_EQ(BulletController::bullets.size(), n);
  // A failed init() must also leave the list untouched, unlike a successful one, which empties it.
  EXPECT_FALSE(BulletController::init(nullptr));
  EXPECT_EQ(BulletController::bullets.size(), n);
}

TEST_F(GameControllersTest, ErasedShotsAreDestroyedAndMissilesComeBackLastInFirstOut) {
  // Held here because erase() would otherwise destroy the shot before it could be inspected.
  qe::RefPtr<Bullet> shot(BulletController::spawnBullet(kPlayerBullet, {0, 0}, {}));
  BulletController::erase(shot.get());
  qe::AutoreleasePool::current().drain();
  EXPECT_EQ(shot->getParent(), nullptr);
  EXPECT_EQ(shot->getReferenceCount(), 1u);  // only ours: list and layer let go

  auto* m1 = static_cast<Missile*>(BulletController::spawnBullet(kMissile, {0, 0}, {}));
  auto* m2 = static_cast<Missile*>(BulletController::spawnBullet(kMissile, {0, 0}, {}));
  ASSERT_TRUE(m1 && m2 && m1 != m2);
  // Half a second of flight comes first, so that the zero speed and null target checked below
  // speak for a reset and not for a missile that was never updated.
  m1->update(0.5f);
  m2->update(0.5f);
  // Returned in the order m1, m2, so m2 lies at the back of the pool. The next missile spawned is
  // m2 and the one after it m1.
  BulletController::erase(m1);
  BulletController::erase(m2);
  EXPECT_EQ(m1->getParent(), nullptr);
  EXPECT_EQ(BulletController::_missilePool.back(), m2);

  Missile* next = static_cast<Missile*>(BulletController::spawnBullet(kMissile, {0, 0}, {}));
  EXPECT_EQ(next, m2);
  EXPECT_FLOAT_EQ(next->getSpeed(), 0);
  EXPECT_EQ(next->getTarget(), nullptr);
  EXPECT_EQ(BulletController::spawnBullet(kMissile, {0, 0}, {}), m1);
}

// ---- the collision pass ------------------------------------------------------------------

class GameControllersTest_Collision : public GameControllersTest {
 protected:
  // The base SetUp() has to run first, because the player is added to the layer it provides.
  void SetUp() override {
    GameControllersTest::SetUp();
    player_ = Player::create();
    ASSERT_NE(player_, nullptr);
    player_->stop();  // no automatic fire: the tests place every shot themselves
    layer()->addChild(player_, 5);
    player_->setPosition(kPlayerAt);
  }
  // One collision pass against the test's player. Passing 0 for dt tests overlaps and bounds
  // without moving anything that travels by velocity.
  void update(float dt = kDt) { GameController::update(dt, player_); }

  static constexpr qe::Vec2 kPlayerAt{320, 200};
  Player* player_ = nullptr;
};

// Both enemies share one spot, so only the order of the pass decides who is hit. It runs from the
// highest index down, and the shot's 5 damage takes the later spawn from 100 to 95.
TEST_F(GameControllersTest_Collision, AShotOverTwoEnemiesHitsOnlyTheHigherIndex) {
  AirCraft* low = spawn(kFodder, {300, 600}, 100);
  AirCraft* high = spawn(kFodder, {300, 600}, 100);
  qe::RefPtr<Bullet> shot(BulletController::spawnBullet(kPlayerBullet, {300, 600}, {0, 1600}));
  update();
  EXPECT_FLOAT_EQ(low->getHP(), 100);
  EXPECT_FLOAT_EQ(high->getHP(), 95);
  EXPECT_FALSE(BulletController::bullets.contains(shot.get()));
  EXPECT_EQ(shot->getParent(), nullptr);
}

TEST_F(GameControllersTest_Collision, AShotOverACoinKeepsFlyingAndSparesWhatLiesBelowTheCoin) {
  AirCraft* fodder = spawn(kFodder, {300, 600}, 100);
  // Spawned after the fodder, the coin has the higher index and meets the shot first. That ends
  // the shot's search for a target without using the shot up.
  spawn(kCoiln, {300, 600});
  Bullet* shot = BulletController::spawnBullet(kPlayerBullet, {300, 600}, {0, 1600});
  update();
  EXPECT_FLOAT_EQ(fodder->getHP(), 100);
  ASSERT_TRUE(BulletController::bullets.contains(shot));
  // The shot still makes its normal move in this frame: 1600 / 60 is about 26.7, so y ends near
  // 626.7.
  EXPECT_NEAR(shot->getPositionY(), 600 + 1600 * kDt, 1e-3);
}

TEST_F(GameControllersTest_Collision, HitSoundsAndExplosionsDependOnTheShotAndWhetherTheEnemySurvives) {
  // A null sound means that neither effect may play. The hp column also decides the outcome: 100
  // survives either shot, while 5 and 20 are used up by the shot of their row.
  struct Case { int kind; float hp; const char* sound; size_t smallExplosions; };
  const Case cases[] = {
      {kPlayerBullet, 100, "hit.mp3", 0},
      {kMissile, 100, "boom2.mp3", 1},
      {kPlayerBullet, 5, nullptr, 0},  // destroyed: its own death makes the noise
      {kMissile, 20, nullptr, 0},
  };
  for (const Case& c : cases) {
    audio()->clearCalls();
    // Explosions from earlier rows may still be on the layer, so only the difference is compared.
    const size_t shownBefore = countShowing<SmallExplosion>();
    AirCraft* e = spawn(kFodder, {300, 600}, c.hp);
    BulletController::spawnBullet(c.kind, {300, 600}, {});
    GameController::update(0, player_);
    EXPECT_EQ(countEffects(audio(), "hit.mp3"), c.sound && std::string(c.sound) == "hit.mp3" ? 1u : 0u);
    EXPECT_EQ(countEffects(audio(), "boom2.mp3"), c.sound && std::string(c.sound) == "boom2.mp3" ? 1u : 0u);
    EXPECT_EQ(countShowing<SmallExplosion>() - shownBefore, c.smallExplosions) << c.kind << " " << c.hp;
    EXPECT_TRUE(BulletController::bullets.empty());
    // A destroyed enemy is back in its pool by the end of the same pass.
    EXPECT_EQ(EnemyController::enemies.contains(e), c.hp > 20);
    while (!EnemyController::enemies.empty()) EnemyController::erase(0);
  }
}

TEST_F(GameControllersTest_Collision, OnlyOneHostileShotHitsThePlayerEachFrame) {
  // Both shots overlap the player from the start. The one spawned later has the higher index and
  // is tested first, and its hit ends the pass over the shots for this frame.
  Bullet* lower = BulletController::spawnBullet(kBullet, kPlayerAt, {0, -500});
  Bullet* upper = BulletController::spawnBullet(kBullet, kPlayerAt, {0, -500});
  update();
  EXPECT_FLOAT_EQ(player_->getHP(), 90);
  EXPECT_FALSE(BulletController::bullets.contains(upper));
  ASSERT_TRUE(BulletController::bullets.contains(lower));
  EXPECT_EQ(lower->getPosition(), kPlayerAt);  // neither tested nor moved this frame
  EXPECT_EQ(countShowing<SmallExplosion>(), 1u);
  update();
  // The remaining shot lands in the second pass: 100, then 90, then 80, at 10 a hit.
  EXPECT_FLOAT_EQ(player_->getHP(), 80);
  EXPECT_TRUE(BulletController::bullets.empty());
}

TEST_F(GameControllersTest_Collision, ProjectilesLeavingTheirBoundsGoWithoutHittingAnything) {
  // Each enemy sits 6 points inside the field from its shot, close enough to be hit.
  struct Case { qe::Vec2 shot, enemy; bool inside; };
  // Each side of the field gets one shot exactly on the limit and one a unit beyond it. The limits
  // are x from -120 to 680 and y from -60 to 1080, and a shot on the limit still counts as inside.
  const Case cases[] = {
      {{680, 500}, {674, 500}, true},   {{681, 500}, {675, 500}, false},
      {{-120, 500}, {-114, 500}, true}, {{-121, 500}, {-115, 500}, false},
      {{300, -60}, {300, -54}, true},   {{300, -61}, {300, -55}, false},
      {{300, 1080}, {300, 1074}, true}, {{300, 1081}, {300, 1075}, false},
  };
  for (const Case& c : cases) {
    AirCraft* e = spawn(kFodder, c.enemy, 100);
    Bullet* b = BulletController::spawnBullet(kPlayerBullet, c.shot, {});
    GameController::update(0, player_);
    // The shot is gone in both cases, used up by the hit or removed at the bounds. Only the
    // enemy's hit points tell the two apart: 95 after a hit, 100 when the bounds check came first.
    EXPECT_FALSE(BulletController::bullets.contains(b)) << c.shot.x << "," << c.shot.y;
    EXPECT_FLOAT_EQ(e->getHP(), c.inside ? 95 : 100) << c.shot.x << "," << c.shot.y;
    while (!EnemyController::enemies.empty()) EnemyController::erase(0);
  }
}

TEST_F(GameControllersTest_Collision, EnemiesOnTheEdgeOfTheirBoundsStayAndOnePixelBeyondArePooled) {
  // Enemies may stray further than shots on two sides: x runs from -280 to 680 and y from -60 to
  // 1280, limits included.
  struct Case { qe::Vec2 at; bool stays; };
  const Case cases[] = {
      {{-280, 500}, true},  {{-281, 500}, false}, {{680, 500}, true},   {{681, 500}, false},
      {{300, -60}, true},   {{300, -61}, false},  {{300, 1280}, true},  {{300, 1281}, false},
  };
  for (const Case& c : cases) {
    AirCraft* e = spawn(kFodder, c.at);
    GameController::update(0, player_);
    EXPECT_EQ(EnemyController::enemies.contains(e), c.stays) << c.at.x << "," << c.at.y;
    EXPECT_EQ(EnemyController::_fodderPool.contains(static_cast<Fodder*>(e)), !c.stays);
    while (!EnemyController::enemies.empty()) EnemyController::erase(0);
  }
  // The same bounds do not apply to a boss, which stays registered however far out it is.
  AirCraft* boss = spawn(kBoss, {5000, 5000});
  GameController::update(0, player_);
  EXPECT_TRUE(EnemyController::enemies.contains(boss));
}

TEST_F(GameControllersTest_Collision, RammingCostsBothFiftyAndOnlyOrdinaryEnemiesGoBackToTheirPools) {
  // An ordinary enemy is removed by the ram itself, although 500 - 50 would leave it 450 hit
  // points. The big dude and the boss stay in play with that remainder.
  struct Case { int type; bool pooled; };
  const Case cases[] = {{kFodder, true}, {kFodderLeader, true}, {kBigDude, false}, {kBoss, false}};
  for (const Case& c : cases) {
    // Restored for each row, since a ram costs 50 and a second one would bring the player to 0.
    player_->setHP(100);
    AirCraft* e = spawn(c.type, kPlayerAt, 500);
    update();
    EXPECT_FLOAT_EQ(player_->getHP(), 50) << c.type;
    EXPECT_EQ(EnemyController::enemies.contains(e), !c.pooled) << c.type;
    if (!c.pooled) {
      EXPECT_FLOAT_EQ(e->getHP(), 450) << c.type;
    }
    while (!EnemyController::enemies.empty()) EnemyController::erase(0);
  }
}

TEST_F(GameControllersTest_Collision, AtMostOnePickupIsCollectedEachFrame) {
  GameGlobal* global = GameGlobal::getGlobalInstance();
  const int coins = global->getJinbi();
  // Spawn order fixes the indices: this fodder 0, the first coin 1, the second coin 2. The pass
  // works downwards, so the second coin is collected first for 4, and the other follows in the
  // next frame for 2, making 6.
  AirCraft* below = spawn(kFodder, {100, 900});
  AirCraft* coin = spawn(kCoiln, kPlayerAt);
  spawn(kCoiln1, kPlayerAt);
  update();
  EXPECT_EQ(global->getJinbi(), coins + 4);
  EXPECT_EQ(countShowing<Coiln1Explosion>(), 1u);
  EXPECT_TRUE(EnemyController::enemies.contains(coin));
  EXPECT_EQ(below->getPosition(), qe::Vec2(100, 900));  // the pass ended before it moved
  update();
  EXPECT_EQ(global->getJinbi(), coins + 6);
  EXPECT_EQ(countShowing<CoilnExplosion>(), 1u);
  EXPECT_FALSE(EnemyController::enemies.contains(coin));
  EXPECT_FLOAT_EQ(player_->getHP(), 100);  // pickups never hurt
}

TEST_F(GameControllersTest_Collision, AWeaponPickupRaisesTheLevelAndWrapsFromThreeToOne) {
  GameGlobal* global = GameGlobal::getGlobalInstance();
  // Pairs of the level before the pickup and the level expected after it.
  const int expected[][2] = {{1, 2}, {2, 3}, {3, 1}};
  for (const auto& e : expected) {
    global->setBulletLevel(e[0]);
    spawn(kWeapenChange, kPlayerAt);
    update();
    EXPECT_EQ(global->getBulletLevel(), e[1]) << "from " << e[0];
  }
  // The effects of all three rounds are still on the layer, one for each pickup.
  EXPECT_EQ(countShowing<EnumeSpear>(), 3u);
}

TEST_F(GameControllersTest_Collision, CoinsStartTheMissileSeriesEveryNowAndThen) {
  // Whether a coin starts the series is left to chance, so up to 30 are collected and the loop
  // stops at the first success. The bound keeps a series that never starts from hanging the test.
  for (int i = 0; i < 30 && !player_->isScheduled(&Player::shootMissile); ++i) {
    spawn(kCoiln, kPlayerAt);
    update();
  }
  ASSERT_TRUE(player_->isScheduled(&Player::shootMissile));
  auto* scheduler = qe::SceneManager::getInstance()->getScheduler();
  EXPECT_FLOAT_EQ(scheduler->getInterval(qe::ScheduleKey::of(&Player::shootMissile), player_), 1.5f);
}

TEST_F(GameControllersTest_Collision, DestroyedEnemiesLeaveACoinAboutHalfTheTimeAndCoinsNever) {
  int kills = 0, coins = 0;
  for (int round = 0; round < 20; ++round) {
    // The craft die in a row at x = 0, 20, ... 380 and y = 700. A coin left by one of them must
    // therefore sit at a multiple of 20, which the loop below checks.
    for (int i = 0; i < 20; ++i) spawn(kFodder, {20.0f * i, 700})->hurt(1000);
    kills += 20;
    update(0);
    // Walks backwards because erase() removes by index, which would shift the entries still to be
    // visited in a forward walk.
    for (int j = static_cast<int>(EnemyController::enemies.size()) - 1; j >= 0; --j) {
      AirCraft* e = EnemyController::enemies.at(static_cast<size_t>(j));
      EXPECT_EQ(e->getType(), kCoiln);
      EXPECT_EQ(static_cast<int>(e->getPositionX()) % 20, 0);  // where a craft died
      EXPECT_FLOAT_EQ(e->getPositionY(), 700);
      ++coins;
      EnemyController::erase(j);
    }
  }
  // 20 rounds of 20 make 400 kills, so between 160 and 240 coins pass. At even odds the spread is
  // about 10, which puts both limits some four deviations from the expected 200.
  EXPECT_GT(coins, kills * 4 / 10);
  EXPECT_LT(coins, kills * 6 / 10);

  // If destroyed coins could leave coins too, some of these forty would almost surely be replaced
  // and the list would not be empty.
  for (int i = 0; i < 40; ++i) spawn(kCoiln, {20.0f * i, 700})->hurt(1000);
  update(0);
  EXPECT_TRUE(EnemyController::enemies.empty());
}

}  // namespace
