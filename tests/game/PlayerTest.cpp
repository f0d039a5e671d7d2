// The player's craft: model choice, steering, banking, guns, missile series and damage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "craft/Bullets.h"
#include "battle/GameControllers.h"
#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "battle/MainScen.h"
#include "craft/Player.h"
#include "EnemyStage.h"
#include "engine/2d/MotionStreak.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/ProgressBar.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/JsonWriter.h"
#include "engine/3d/Sprite3D.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/NotificationCentre.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Scheduler.h"

namespace {

class PlayerTest : public EnemyStage {
 protected:
  bool battleAssets() const override { return false; }

  // Puts a new craft on the stage layer and then places it. Returns null after a recorded failure;
  // ASSERT cannot be used in a function that returns a value.
  Player* makePlayer(qe::Vec2 at = {320, 480}) {
    Player* p = Player::create();
    EXPECT_NE(p, nullptr);
    if (!p) return nullptr;
    layer()->addChild(p, 5);
    p->setPosition(at);
    return p;
  }
  qe::EventDispatcher* dispatcher() { return qe::SceneManager::getInstance()->getEventDispatcher(); }
  // A whole gesture with a single move. Where it starts does not matter to the craft, which moves
  // by the finger's travel and not to the finger.
  void drag(qe::Vec2 from, qe::Vec2 by) {
    dispatcher()->dispatchTouchBegan(1, from);
    dispatcher()->dispatchTouchMoved(1, from + by);
    dispatcher()->dispatchTouchEnded(1, from + by);
  }

};

TEST_F(PlayerTest, StoredCraftSelectionChoosesTheModel) {
  struct Case { int psel; const char* model; const char* texture; float scale; qe::Vec3 rot; qe::Vec2 left, right; };
  // Selection 2 shares the model of 0 and differs in texture only, while 5, which is no known
  // selection, falls back to the look of 0.
  const Case cases[] = {
      {0, "1.c3b", "Fuse_B.jpg", 0.8f, {90, 180, 0}, {-73, 23}, {73, 25}},
      {1, "11.c3b", "11hao.jpg", 3.8f, {190, 177, 0}, {-78, 5}, {78, 5}},
      {2, "1.c3b", "planeG.jpg", 0.8f, {90, 180, 0}, {-73, 23}, {73, 25}},
      {5, "1.c3b", "Fuse_B.jpg", 0.8f, {90, 180, 0}, {-73, 23}, {73, 25}},
  };
  for (const Case& c : cases) {
    // Must be stored before makePlayer, because the craft picks its model as it is created.
    store()->setIntegerForKey("Psel", c.psel);
    Player* p = makePlayer();
    ASSERT_NE(p, nullptr);
    auto* model = dynamic_cast<qe::Sprite3D*>(p->getModel());
    ASSERT_NE(model, nullptr);
    // A substring match, so the path may carry a directory in front of the file name.
    EXPECT_NE(model->getModelPath().find(c.model), std::string::npos) << c.psel;
    ASSERT_NE(model->getTexture(), nullptr);
    EXPECT_NE(model->getTexture()->getPath().find(c.texture), std::string::npos) << c.psel;
    EXPECT_FLOAT_EQ(model->getScale(), c.scale);
    EXPECT_EQ(model->getRotation3D(), c.rot);
    EXPECT_FLOAT_EQ(model->getGlobalZOrder(), 6);
    EXPECT_EQ(p->getTrailOffset(), c.left);
    EXPECT_EQ(p->getRTrailOffset(), c.right);
    EXPECT_FLOAT_EQ(p->getHP(), 100);
    EXPECT_FLOAT_EQ(p->getRadius(), 40);
    p->removeFromParent();
  }
}

TEST_F(PlayerTest, HitPointsGrowWithTheExtraLifeLevel) {
  store()->setIntegerForKey("LifeNum", 3);
  // Dropping the global object makes the next one read the level just stored. Level 3 then adds 30
  // to the base of 100, ten for each level.
  GameGlobal::purgeGlobalInstance();
  Player* p = makePlayer();
  EXPECT_FLOAT_EQ(p->getHP(), 130);
}

TEST_F(PlayerTest, DraggingMovesTheCraftByTheFingerAndBanksIt) {
  Player* p = makePlayer({320, 480});
  drag({100, 100}, {20, 0});
  EXPECT_EQ(p->getPosition(), qe::Vec2(340, 480));
  // The bank grows by travel * 1.5 * (1.02 - angle / 75). From level flight a drag of 20 gives 20
  // * 1.5 * 1.02 = 30.6.
  EXPECT_NEAR(p->getTargetAngle(), 30.6f, 1e-4);
  // Near the limit the bank grows ever more slowly.
  p->setTargetAngle(75);
  drag({100, 100}, {10, 0});
  // At 75 the factor is down to 0.02, so a drag of 10 adds only 0.3. The result of 75.3 is past
  // the limit, since dragging itself does not clamp; update() does.
  EXPECT_NEAR(p->getTargetAngle(), 75 + 10 * 1.5f * 0.02f, 1e-3);
}

TEST_F(PlayerTest, DraggingPastAnEdgeLeavesTheCraftOnTheEdge) {
  struct Case { qe::Vec2 start, by, end; };
  // The two axes are held separately to 0..640 and 0..960: from (5, 5) a drag of -100 both ways
  // ends in the corner at (0, 0).
  const Case cases[] = {
      {{10, 480}, {-50, 0}, {0, 480}},     {{630, 480}, {50, 0}, {640, 480}},
      {{320, 10}, {0, -50}, {320, 0}},     {{320, 950}, {0, 50}, {320, 960}},
      {{5, 5}, {-100, -100}, {0, 0}},      {{320, 480}, {10, 10}, {330, 490}},
  };
  for (const Case& c : cases) {
    Player* p = makePlayer(c.start);
    drag({300, 300}, c.by);
    EXPECT_EQ(p->getPosition(), c.end) << c.start.x << "," << c.start.y;
    p->removeFromParent();
  }
}

TEST_F(PlayerTest, SetPositionCarriesTheTrailsAndTheEmissionPartButActionsDoNot) {
  Player* p = makePlayer({320, 480});
  qe::MotionStreak* left = qe::MotionStreak::create(0.4f, 1, 15, qe::Color3B::WHITE, "streak.png");
  qe::MotionStreak* right = qe::MotionStreak::create(0.4f, 1, 15, qe::Color3B::WHITE, "streak.png");
  qe::ParticleSystem* part = qe::ParticleSystem::createWithTotalParticles(4);
  ASSERT_TRUE(left && right && part);
  for (qe::Node* n : {static_cast<qe::Node*>(left), static_cast<qe::Node*>(right), static_cast<qe::Node*>(part)})
    layer()->addChild(n);
  p->setTrail(left);
  p->setRTrail(right);
  p->setEmissionPart(part);
  p->setPosition(qe::Vec2(100, 200));
  // Each follower is set from the craft's new position: the trails keep their own offsets, and the
  // emission part sits on the craft itself.
  EXPECT_EQ(left->getPosition(), qe::Vec2(100, 200) + p->getTrailOffset());
  EXPECT_EQ(right->getPosition(), qe::Vec2(100, 200) + p->getRTrailOffset());
  EXPECT_EQ(part->getPosition(), qe::Vec2(100, 200));
  // The entrance moves the node itself and leaves the followers behind.
  p->runAction(qe::MoveTo::create(0.1f, qe::Vec2(240, 200)));
  // Twice the length of the move, so the action has surely ended.
  advance(0.2f);
  EXPECT_EQ(p->getPosition(), qe::Vec2(240, 200));
  EXPECT_EQ(part->getPosition(), qe::Vec2(100, 200));
}

TEST_F(PlayerTest, LevelsOutEachFrameAndClampsTheBank) {
  Player* p = makePlayer();
  const float dt = 1.0f / 60;
  p->setTargetAngle(60);
  p->update(dt);
  // One frame at 60 fps gives dt * 10 = 1/6, and the factor at 60 degrees is 1.02 - 60 / 75 =
  // 0.22. The bank drops from 60 to 57.8.
  const float a = 60 * (1 - dt * 10 * (1.02f - 0.8f));
  EXPECT_NEAR(p->getTargetAngle(), a, 1e-4);
  // The craft also pitches by 15 percent of its bank, here 8.67 degrees.
  EXPECT_NEAR(p->getRotation3D().x, a * 0.15f, 1e-4);
  EXPECT_NEAR(p->getRotation3D().y, a, 1e-4);
  // The bank shows in the 3D rotation only; the flat rotation stays 0.
  EXPECT_FLOAT_EQ(p->getRotation(), 0);

  p->setTargetAngle(-100);
  p->update(dt);
  // Exactly -75 means that the clamp comes after the levelling. Clamped first, the angle would be
  // levelled once more and end near -74.75.
  EXPECT_FLOAT_EQ(p->getTargetAngle(), -75);
  p->setTargetAngle(100);
  p->update(dt);
  EXPECT_FLOAT_EQ(p->getTargetAngle(), 75);
}

TEST_F(PlayerTest, HeldControllerInputMovesFifteenPointsAFramePerSource) {
  // `moved` is the travel expected from one update. An axis scales the 15 points by its value, so
  // 0.5 gives 7.5.
  struct Case { int code; bool axis; float value; qe::Vec2 moved; };
  const Case cases[] = {
      {qe::ControllerKey::BUTTON_DPAD_UP, false, 1, {0, 15}},
      {qe::ControllerKey::BUTTON_DPAD_DOWN, false, 1, {0, -15}},
      {qe::ControllerKey::BUTTON_DPAD_LEFT, false, 1, {-15, 0}},
      {qe::ControllerKey::BUTTON_DPAD_RIGHT, false, 1, {15, 0}},
      {qe::ControllerKey::JOYSTICK_RIGHT_X, true, 0.5f, {0, -7.5f}},  // 1002 drives y
      {qe::ControllerKey::JOYSTICK_RIGHT_Y, true, 0.5f, {-7.5f, 0}},  // 1003 drives -x
      {qe::ControllerKey::BUTTON_A, false, 1, {0, 0}},
  };
  dispatcher()->dispatchControllerConnected(1, "pad");
  for (const Case& c : cases) {
    Player* p = makePlayer({320, 480});
    if (c.axis)
      dispatcher()->dispatchControllerAxis(1, c.code, c.value);
    else
      dispatcher()->dispatchControllerKey(1, c.code, true, c.value);
    // Updates with no elapsed time show that the travel counts frames and not seconds. Two of them
    // show that one press keeps acting until it is released.
    p->update(0);
    p->update(0);
    EXPECT_NEAR(p->getPositionX(), 320 + 2 * c.moved.x, 1e-4) << c.code;
    EXPECT_NEAR(p->getPositionY(), 480 + 2 * c.moved.y, 1e-4) << c.code;
    // Releasing, or centring the axis, has to end the movement, and it also keeps this input from
    // adding to the next row's.
    if (c.axis)
      dispatcher()->dispatchControllerAxis(1, c.code, 0);
    else
      dispatcher()->dispatchControllerKey(1, c.code, false, 0);
    const qe::Vec2 held = p->getPosition();
    p->update(0);
    EXPECT_EQ(p->getPosition(), held) << "released " << c.code;
    p->removeFromParent();
  }
}

TEST_F(PlayerTest, EachWeaponLevelFiresItsBarrels) {
  // Offsets are from the craft's position, velocities in points a second. The outer barrels sit 35
  // to each side and drift outwards by 20.
  struct Shot { qe::Vec2 offset, velocity; };
  const std::vector<Shot> one{{{0, 20}, {0, 1600}}};
  const std::vector<Shot> two{{{-35, 20}, {-20, 1600}}, {{35, 20}, {20, 1600}}};
  const std::vector<Shot> three{{{-35, 20}, {-20, 1600}}, {{0, 20}, {0, 1600}}, {{35, 20}, {20, 1600}}};
  struct Case { int level; const std::vector<Shot>* shots; };
  // Levels without a barrel set of their own, here 7 and 0, fire the single central shot.
  const Case cases[] = {{1, &one}, {2, &two}, {3, &three}, {7, &one}, {0, &one}};
  const qe::Vec2 at{300, 400};
  Player* p = makePlayer(at);
  p->stop();
  for (const Case& c : cases) {
    // set directly: the setter turns 7 into 1, and the guns must cope with any value
    GameGlobal::getGlobalInstance()->setBulletLevel(c.level);
    while (!BulletController::bullets.empty()) BulletController::erase(0);
    p->shoot(0);
    // Stops on a wrong count, as the loop below indexes the bullets by shot. The order is left to
    // right.
    ASSERT_EQ(BulletController::bullets.size(), c.shots->size()) << "level " << c.level;
    for (size_t i = 0; i < c.shots->size(); ++i) {
      Bullet* b = BulletController::bullets.at(i);
      EXPECT_EQ(b->getType(), kPlayerBullet);
      EXPECT_EQ(b->getPosition(), at + (*c.shots)[i].offset) << "level " << c.level << " shot " << i;
      EXPECT_EQ(b->getVector(), (*c.shots)[i].velocity) << "level " << c.level << " shot " << i;
    }
  }
}

TEST_F(PlayerTest, TheFiringIntervalGrowsWithTheBulletSpeedLevel) {
  struct Case { int level; float interval; };
  // The interval is 0.3 s plus 0.2 s a level, so level 3 waits 0.9 s between shots.
  const Case cases[] = {{0, 0.3f}, {1, 0.5f}, {3, 0.9f}};
  auto* scheduler = qe::SceneManager::getInstance()->getScheduler();
  for (const Case& c : cases) {
    store()->setIntegerForKey("BulletSpeed", c.level);
    // The speed level is read when the global object is built, so it has to be dropped after the
    // store is written and before the craft is made.
    GameGlobal::purgeGlobalInstance();
    Player* p = makePlayer();
    EXPECT_FLOAT_EQ(scheduler->getInterval(qe::ScheduleKey::of(&Player::shoot), p),
                    static_cast<float>(0.3 + 0.2 * c.level));
    p->removeFromParent();
  }
  // And it really fires: from the moment it is on stage, once per interval.
  store()->setIntegerForKey("BulletSpeed", 3);
  GameGlobal::purgeGlobalInstance();
  makePlayer();
  // At 0.9 s apart the shots come at 0.9 and 1.8 s. 1.85 s takes in both and ends well before the
  // third at 2.7.
  advance(1.85f);
  EXPECT_EQ(BulletController::bullets.size(), 2u);
}

TEST_F(PlayerTest, AMissileSeriesFiresNineteenPairsThenStopsByItself) {
  Player* p = makePlayer({300, 400});
  // With the guns stopped, the bullets counted below are the missiles alone.
  p->stop();
  p->schedule(&Player::shootMissile, 1.5f);
  p->schedule(&Player::shootMissile, 1.5f);  // a second start only sets the interval
  // Nineteen pairs at 1.5 s take 28.5 s, so 40 s leaves room for more pairs if the series failed
  // to end.
  advance(40);
  EXPECT_FALSE(p->isScheduled(&Player::shootMissile));
  // Back at 0, so the next series starts its count afresh.
  EXPECT_EQ(p->getMissileCounter(), 0);
  ASSERT_EQ(BulletController::bullets.size(), 38u);
  // Bullets come in pairs, the left one first. They start 50 to each side of the craft and 20
  // below it, and fly outwards and down.
  for (size_t i = 0; i < 38; i += 2) {
    Bullet* l = BulletController::bullets.at(i);
    Bullet* r = BulletController::bullets.at(i + 1);
    EXPECT_EQ(l->getType(), kMissile);
    EXPECT_EQ(l->getPosition(), qe::Vec2(250, 380));
    EXPECT_EQ(l->getVector(), qe::Vec2(-200, -200));
    EXPECT_FLOAT_EQ(l->getRotation(), -45);
    EXPECT_EQ(r->getPosition(), qe::Vec2(350, 380));
    EXPECT_EQ(r->getVector(), qe::Vec2(200, -200));
    EXPECT_FLOAT_EQ(r->getRotation(), 45);
  }
}

// Started inside a frame, as a collected coin starts it, the series fires its first pair
// 1.5 s (90 frames at 60 fps) later and every pair after that 90 frames apart.
TEST_F(PlayerTest, AMissileSeriesStartedDuringAFrameKeepsItsSpacingFromTheFirstPair) {
  Player* p = makePlayer({300, 400});
  p->stop();
  // Runs the call from inside a frame, so this checks that the rest of the starting frame does not
  // shorten the first wait.
  stepCalling([&] { p->schedule(&Player::shootMissile, 1.5f); });
  std::vector<int> pairsAt;
  // Ends as soon as the series unschedules itself. The bound of 2400 frames only keeps a series
  // that never ends from hanging the test; 19 pairs need 1710.
  for (int frame = 1; frame <= 40 * 60 && p->isScheduled(&Player::shootMissile); ++frame) {
    const size_t before = BulletController::bullets.size();
    step();
    // Both missiles of a pair must appear in the same frame; in other frames the count must not
    // change.
    if (BulletController::bullets.size() == before + 2) pairsAt.push_back(frame);
    else ASSERT_EQ(BulletController::bullets.size(), before) << "frame " << frame;
  }
  ASSERT_EQ(pairsAt.size(), 19u);
  for (size_t i = 0; i < pairsAt.size(); ++i) EXPECT_EQ(pairsAt[i], 90 * static_cast<int>(i + 1)) << "pair " << i;
}

TEST_F(PlayerTest, AHitFlashesTheWarningLayerAndSlidesTheBarFromTheOldBandToTheNew) {
  // Level 2 makes 120 hit points, and has to be stored before the scene builds its craft.
  store()->setIntegerForKey("LifeNum", 2);
  GameGlobal::purgeGlobalInstance();
  runScene(MainScen::createScene());
  auto* hud = scene()->getChildByTag<MainScen>(MainScen::kTag);
  ASSERT_NE(hud, nullptr);
  Player* p = hud->getChildByTag<GameLayer>(MainScen::kGameLayerTag)->getPlayer();
  ASSERT_NE(p, nullptr);
  qe::Node* warning = scene()->getChildByTag(MainScen::kWarningTag);
  ASSERT_NE(warning, nullptr);

  // 120 -> 80: a full bar (100) sliding to the 65..82 band (500/7) over 0.5 s.
  EXPECT_FALSE(p->hurt(40));
  EXPECT_TRUE(p->alive());
  EXPECT_TRUE(warning->isVisible());
  const float full = 100, band = 500.0f / 7;
  // Four frames of 0.05 s, which land on the peak of the flash and on 0.4 of the bar's slide: 100
  // - 28.57 * 0.4 = 88.57.
  advance(0.2f, 0.05f);
  EXPECT_NEAR(warning->getOpacity(), 40, 1);  // the flash peaks at 40 ...
  EXPECT_NEAR(hud->getHPView()->getPercentage(), full + (band - full) * 0.4f, 0.5f);
  advance(0.2f, 0.05f);
  EXPECT_NEAR(warning->getOpacity(), 0, 1);   // ... and is gone again after 0.4 s
  // Brings the total to 0.55 s, just past the end of the slide, so the bar must rest exactly on
  // its band.
  advance(0.15f, 0.05f);
  EXPECT_FALSE(warning->isVisible());
  EXPECT_FLOAT_EQ(hud->getHPView()->getPercentage(), band);
}

TEST_F(PlayerTest, ALethalHitFlashesAnimatesTheBarAndEndsTheBattleOnce) {
  store()->setIntegerForKey("LifeNum", 2);
  GameGlobal::purgeGlobalInstance();
  qe::Scene* battle = MainScen::createScene();
  ASSERT_NE(battle, nullptr);
  runScene(battle);
  auto* hud = dynamic_cast<MainScen*>(battle->getChildByTag(MainScen::kTag));
  ASSERT_NE(hud, nullptr);
  auto* game = dynamic_cast<GameLayer*>(hud->getChildByTag(MainScen::kGameLayerTag));
  ASSERT_NE(game, nullptr);
  Player* p = game->getPlayer();
  ASSERT_NE(p, nullptr);
  ASSERT_FLOAT_EQ(p->getHP(), 120);

  int overs = 0;
  auto* counter = qe::Node::create();
  // The node belongs to no scene, so the test holds its own reference from here until the release
  // at the end.
  counter->retain();
  qe::NotificationCentre::getInstance()->addObserver(
      counter, [&](qe::Ref*) { ++overs; }, "ShowGameOver");

  qe::Node* warning = battle->getChildByTag(MainScen::kWarningTag);
  ASSERT_NE(warning, nullptr);
  // 150 is more than the 120 left. The result is true only for the hit that kills, and the
  // notification arrives within the call, before any frame runs.
  EXPECT_TRUE(p->hurt(150));
  EXPECT_TRUE(warning->isVisible());
  EXPECT_FALSE(p->alive());
  EXPECT_TRUE(GameLayer::isDie);
  EXPECT_EQ(overs, 1);
  EXPECT_FALSE(p->hurt(10));  // already dead: flash and bar only
  EXPECT_EQ(overs, 1);
  step(1);  // the battle layer takes the craft out of play on its next frame
  advance(0.6f);
  EXPECT_FALSE(warning->isVisible());
  EXPECT_EQ(warning->getOpacity(), 0);
  EXPECT_FLOAT_EQ(hud->getHPView()->getPercentage(), 0);
  // The observer writes to a local variable, so it has to be gone before the test returns.
  qe::NotificationCentre::getInstance()->removeObserver(counter, "ShowGameOver");
  counter->release();
}

// The host's test aid (--invulnerable): while it is on a hit takes no hit points, and only
// then does the craft's dump say so.
TEST_F(PlayerTest, AnInvulnerableCraftKeepsItsHitPointsAndItsDumpSaysSo) {
  // The setting is static, so it would outlast this test. The destructor turns it off even when an
  // ASSERT leaves early.
  struct Off {
    ~Off() { Player::setInvulnerable(false); }
  } off;
  Player* p = makePlayer();
  ASSERT_NE(p, nullptr);
  const float full = p->getHP();
  // Reads the flag from the craft's JSON dump. The text is matched exactly, so any other form
  // counts as not invulnerable.
  auto dumpSays = [p] {
    qe::JsonWriter w;
    p->dump(w);
    return w.str().find("\"invulnerable\":true") != std::string::npos;
  };
  EXPECT_FALSE(dumpSays());
  Player::setInvulnerable(true);
  // Ten times the full hit points would otherwise kill at once.
  EXPECT_FALSE(p->hurt(full * 10));
  EXPECT_FLOAT_EQ(p->getHP(), full);
  EXPECT_TRUE(p->alive());
  EXPECT_FALSE(GameLayer::isDie);
  EXPECT_TRUE(dumpSays());
  Player::setInvulnerable(false);
  // With the aid off again the same craft takes damage as usual, so the setting leaves nothing
  // behind on it.
  EXPECT_FALSE(p->hurt(10));
  EXPECT_FLOAT_EQ(p->getHP(), full - 10);
  EXPECT_FALSE(dumpSays());
}

}  // namespace
