/*
 * Plays whole battles in a running scene and checks the battle layer frame by frame: the choice of
 * level, the scrolling maps, the player's entrance and effects, and the shutdown once the battle
 * is over. The tests start a battle through the fixture and then advance time in fixed steps,
 * reading the state of the layer and its children in between. The stored level has to be written
 * before the battle starts, because it is read while the scene is built. Objects that the layer
 * lets go during a test are retained first if they are to be inspected afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "craft/Bullets.h"
#include "battle/GameControllers.h"
#include "battle/GameLayer.h"
#include "battle/GameMap.h"
#include "GameTestEnv.h"
#include "battle/MainScen.h"
#include "craft/Player.h"
#include "engine/2d/MotionStreak.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/base/Random.h"
#include "engine/render/Texture2D.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Scheduler.h"

class GameLayerTest : public GameTestEnv {
 protected:
  // Runs a new main scene and finds the battle layer by tag, first the HUD in the scene and then
  // the layer inside it. Returns null if either is absent. The layer belongs to the scene, so a
  // test that starts several battles takes the new pointer each time.
  GameLayer* startBattle() {
    runScene(MainScen::createScene());
    auto* hud = scene()->getChildByTag<MainScen>(MainScen::kTag);
    return hud ? hud->getChildByTag<GameLayer>(MainScen::kGameLayerTag) : nullptr;
  }
  // Map size is counted in tiles, so it is multiplied by the tile height to get the scroll length
  // in pixels.
  static float fullHeight(qe::TMXTiledMap* map) { return map->getMapSize().height * map->getTileSize().height; }
};

TEST_F(GameLayerTest, LevelIndexFromStoredLevel) {
  // Levels 0 to 3 are used exactly as stored, and the layer and its ground map must agree on them.
  for (int stored = 0; stored <= 3; ++stored) {
    store()->setIntegerForKey("disLeve", stored);
    GameLayer* gl = startBattle();
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->getLevelIndex(), stored);
    EXPECT_EQ(gl->getGameMap()->getthisLevel().asInt(), stored);
  }
  // Beyond the last map a map is drawn at random, 4 included; so is a negative value from a
  // damaged store, which has no map of its own.
  std::set<int> seen;
  for (int stored : {4, 5, 11, -1, -7}) {
    store()->setIntegerForKey("disLeve", stored);
    for (unsigned seed = 1; seed <= 25; ++seed) {
      // Seeding before each start makes the random draw repeatable. Five stored values with 25
      // seeds each give 125 battles, enough for all five levels to turn up.
      qe::Random::seed(seed);
      GameLayer* gl = startBattle();
      ASSERT_GE(gl->getLevelIndex(), 0);
      ASSERT_LE(gl->getLevelIndex(), 4);
      EXPECT_EQ(gl->getGameMap()->getthisLevel().asInt(), gl->getLevelIndex());
      EXPECT_NE(gl->getGameMap()->getTileMap(), nullptr) << "stored " << stored;
      seen.insert(gl->getLevelIndex());
    }
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(GameLayerTest, ScrollingCopiesHandOver) {
  GameLayer* gl = startBattle();
  qe::TMXTiledMap* first = gl->getCurrentScrollMap();
  ASSERT_NE(first, nullptr);
  const float full = fullHeight(first);
  // The first copy starts with 200 pixels of its length already used up. After a handover the
  // count starts from the full height instead, as checked at the end.
  EXPECT_FLOAT_EQ(gl->getRemainingScroll(), full - 200);
  EXPECT_EQ(first->getParent(), gl);

  const float dt = 1.0f / 60;
  // Up to the frame where the remaining scroll first drops to the screen height.
  int guard = 0;
  // Looks one frame ahead: a step takes 200 / 60, about 3.3 pixels. The loop ends just before the
  // step that brings the remainder to 960 or less, so the second copy must appear in exactly the
  // next step.
  while (gl->getRemainingScroll() - 200 * dt > 960) {
    step(1, dt);
    EXPECT_EQ(gl->getNextScrollMap(), nullptr);
    // The guard stops the test if the scroll ever stands still. It counts on through the second
    // loop.
    ASSERT_LT(++guard, 100000);
  }
  step(1, dt);
  qe::TMXTiledMap* second = gl->getNextScrollMap();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->getParent(), gl);
  EXPECT_EQ(second->getPosition(), qe::Vec2(0, 960));

  // The same look-ahead for the handover: up to the last step that leaves something to scroll, the
  // first copy stays current.
  while (gl->getRemainingScroll() - 200 * dt > 0) {
    step(1, dt);
    EXPECT_EQ(gl->getCurrentScrollMap(), first);
    ASSERT_LT(++guard, 100000);
  }
  // The layer drops the first copy during the next step, so an extra reference is needed to ask
  // for its parent afterwards.
  first->retain();
  step(1, dt);
  EXPECT_EQ(first->getParent(), nullptr);
  first->release();
  EXPECT_EQ(gl->getCurrentScrollMap(), second);
  EXPECT_EQ(gl->getNextScrollMap(), nullptr);
  EXPECT_FLOAT_EQ(gl->getRemainingScroll(), full);
  // Once steady, the map's top edge runs 300 pixels above the remaining scroll.
  EXPECT_NEAR(second->getPositionY() + full - gl->getRemainingScroll(), 300, 2);
}

TEST_F(GameLayerTest, GroundMapCreepsHalfAPixelAFrameWhateverTheFrameTime) {
  GameLayer* gl = startBattle();
  GameMap* ground = gl->getGameMap();
  ASSERT_NE(ground, nullptr);
  // Being the first child puts the ground beneath siblings of the same z-order.
  EXPECT_EQ(gl->getChildren().at(0), ground);
  const float y0 = ground->getPositionY();
  step(10, 1.0f / 60);
  EXPECT_FLOAT_EQ(ground->getPositionY(), y0 - 5);
  // These ten frames last three times as long as the first ten, yet the map moves the same 5
  // pixels, for 10 in all.
  step(10, 1.0f / 20);
  EXPECT_FLOAT_EQ(ground->getPositionY(), y0 - 10);
}

// The entrance frame by frame: from (240, -900) after 0.75 s, up to (240, 200) over 1.7 s
// eased back-out (constant 1.70158), which overshoots to y 310 (1100 x 1.1 above the start)
// about 0.58 of the way and settles on exactly 200 at 2.45 s, when the craft gets its update.
TEST_F(GameLayerTest, PlayerFliesInThenGetsItsUpdate) {
  GameLayer* gl = startBattle();
  Player* player = gl->getPlayer();
  ASSERT_NE(player, nullptr);
  auto* scheduler = qe::SceneManager::getInstance()->getScheduler();
  EXPECT_EQ(player->getPosition(), qe::Vec2(240, -900));
  EXPECT_EQ(player->getLocalZOrder(), 5);
  float peak = -900;
  int peakFrame = 0;
  for (int frame = 1; frame <= 150; ++frame) {
    step(1);
    // Progress through the flight, held at 0 during the 0.75 s delay and at 1 after the end. For
    // frame 104 it is (1.733 - 0.75) / 1.7 = 0.578, so v is -0.422 and the eased value 1.1, which
    // gives the peak of 310.
    const float u = std::clamp((frame / 60.0f - 0.75f) / 1.7f, 0.0f, 1.0f);
    const float v = u - 1;
    const float expected = -900 + 1100 * (v * v * (2.70158f * v + 1.70158f) + 1);
    const qe::Vec2 p = player->getPosition();
    ASSERT_NEAR(p.y, expected, 0.05f) << "frame " << frame;
    EXPECT_EQ(p.x, 240);
    if (p.y > peak) peak = p.y, peakFrame = frame;
    // Until 2.45 s no update of its own; from then on exactly the end.
    EXPECT_EQ(scheduler->isUpdateScheduled(player), frame >= 147) << "frame " << frame;
    // An exact comparison on purpose. The overshoot carries the craft past 200 on its way up, but
    // no frame before 147 may land on precisely that value.
    EXPECT_EQ(p.y == 200, frame >= 147) << "frame " << frame << ": " << p.y;
    if (frame == 146) {
      // Two whole turns about the vertical axis, nearly done.
      EXPECT_GT(player->getRotation3D().y, 700);
      EXPECT_LT(player->getRotation3D().y, 720);
    }
  }
  EXPECT_NEAR(peak, 310, 0.1f);
  EXPECT_EQ(peakFrame, 104);  // 1.73 s
  EXPECT_TRUE(scheduler->isUpdateScheduled(player));
}

TEST_F(GameLayerTest, TheCraftGetsItsTrailsAndBothEngineParticleSystems) {
  GameLayer* gl = startBattle();
  Player* player = gl->getPlayer();
  ASSERT_NE(player, nullptr);
  auto* frames = qe::SpriteFrameCache::getInstance();

  qe::MotionStreak* left = player->getTrail();
  qe::MotionStreak* right = player->getRTrail();
  ASSERT_TRUE(left && right);
  EXPECT_NE(left, right);
  for (qe::MotionStreak* trail : {left, right}) {
    EXPECT_EQ(trail->getParent(), gl);
    EXPECT_EQ(trail->getLocalZOrder(), 0);
    EXPECT_FLOAT_EQ(trail->getStroke(), 15);
    EXPECT_TRUE(trail->isBlendAdditive());
    EXPECT_EQ(trail->getColor(), qe::Color3B::WHITE);
    ASSERT_NE(trail->getTexture(), nullptr);
    EXPECT_NE(trail->getTexture()->getPath().find("streak.png"), std::string::npos);
  }

  // The battle's emission part stays where it emitted; the flame rides on the craft.
  qe::ParticleSystem* part = player->getEmissionPart();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->getParent(), gl);
  EXPECT_EQ(part->getLocalZOrder(), 4);
  EXPECT_EQ(part->getDefinitionName(), "emissionPart");
  EXPECT_EQ(part->getPositionType(), qe::ParticleSystem::PositionType::FREE);
  ASSERT_NE(frames->getSpriteFrameByName("engine.jpg"), nullptr);
  // The particles are compared with the texture behind the cached sprite frame, since a frame
  // refers to a texture and does not own pixels of its own.
  EXPECT_EQ(part->getTexture(), frames->getSpriteFrameByName("engine.jpg")->getTexture());

  qe::ParticleSystem* flame = nullptr;
  // The flame is looked up by type among the player's children, as it is not the system that
  // getEmissionPart() returns.
  for (qe::Node* n : player->getChildren())
    if (auto* ps = dynamic_cast<qe::ParticleSystem*>(n)) flame = ps;
  ASSERT_NE(flame, nullptr);
  EXPECT_EQ(flame->getDefinitionName(), "engine");
  EXPECT_EQ(flame->getPosition(), qe::Vec2(-5, -70));
  EXPECT_FLOAT_EQ(flame->getScale(), 0.6f);
  ASSERT_NE(frames->getSpriteFrameByName("engine2.jpg"), nullptr);
  EXPECT_EQ(flame->getTexture(), frames->getSpriteFrameByName("engine2.jpg")->getTexture());
}

TEST_F(GameLayerTest, BattleOverStopsEverythingOnceWithoutACollisionPass) {
  GameLayer* gl = startBattle();
  step(30);
  Player* player = gl->getPlayer();
  ASSERT_NE(player, nullptr);
  // Keeps the craft alive once the layer has removed it, so that its parent and its schedule can
  // still be checked.
  qe::RefPtr<Player> keep(player);
  // The trail and the emission part are held as plain pointers. After the shutdown they are only
  // compared with the layer's children and not dereferenced, because they may have been destroyed
  // by then.
  qe::Node* trail = player->getTrail();
  qe::Node* flame = player->getEmissionPart();
  ASSERT_NE(trail, nullptr);
  ASSERT_NE(flame, nullptr);

  // A shot outside the play field would be removed by the collision pass.
  Bullet* stray = BulletController::spawnBullet(kBullet, qe::Vec2(-500, -500), qe::Vec2(0, 0));
  ASSERT_NE(stray, nullptr);

  // The flag is static, so it is set on the class. The layer acts on it in the next step.
  GameLayer::isDie = true;
  const float groundY = gl->getGameMap()->getPositionY();
  step(1);
  EXPECT_EQ(gl->getPlayer(), nullptr);
  EXPECT_EQ(keep->getParent(), nullptr);
  EXPECT_FALSE(gl->getChildren().contains(trail));
  EXPECT_FALSE(gl->getChildren().contains(flame));
  // The stray shot is still registered, which shows that the final frame skipped the collision
  // pass.
  EXPECT_TRUE(BulletController::bullets.contains(stray));
  EXPECT_FALSE(gl->isScheduled(&GameLayer::gameMaster));
  EXPECT_FALSE(gl->isScheduled(&GameLayer::tankShoot));
  EXPECT_FALSE(gl->isScheduled(&GameLayer::htankShoot));
  EXPECT_EQ(gl->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(keep->isScheduled(&Player::shoot));
  const float afterY = gl->getGameMap()->getPositionY();
  // The frame that ends the battle still moves the ground by its half pixel. The 20 steps after it
  // must not move it at all.
  EXPECT_FLOAT_EQ(afterY, groundY - 0.5f);

  step(20);
  EXPECT_FLOAT_EQ(gl->getGameMap()->getPositionY(), afterY);
}
