// Headings, damage and the ordinary death of a craft.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/EffectManager.h"
#include "craft/GameEntity.h"
#include "CombatTestHelpers.h"
#include "GameTestEnv.h"
#include "battle/MainScen.h"
#include "engine/2d/Label.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {

// Gives a test a bare AirCraft with chosen hit points and score, so that it knows which hit is the
// lethal one.
class Craft : public AirCraft {
 public:
  static Craft* make(float hp, int score) {
    Craft* c = qe::createWithInit<Craft>();
    c->_HP = hp;
    c->_score = score;
    c->_alive = true;
    return c;
  }
};

class GameEntityTest : public GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    layer_ = qe::Layer::create();
    scene()->addChild(layer_);
    // Explosions need a layer to appear on; this one belongs to the test's own scene, so the
    // counts of showing effects start at zero.
    EffectManager::setLayer(layer_);
  }
  void TearDown() override {
    // Cleared before the base teardown, so that the effect manager is not left pointing at this
    // test's layer.
    EffectManager::setLayer(nullptr);
    GameTestEnv::TearDown();
  }
  qe::Layer* layer_ = nullptr;
};

TEST_F(GameEntityTest, ForwardFollowsTheHeading) {
  struct Case { float rotation, dist; qe::Vec2 moved; };
  const Case cases[] = {
      {0, 100, {0, 100}},
      {90, 100, {100, 0}},
      {180, 100, {0, -100}},
      {180, -400 / 60.0f, {0, 400 / 60.0f}},  // an enemy flying "down" at 180 goes up
      {-90, 50, {-50, 0}},
  };
  // The expected move is dist times (sin, cos) of the rotation: 0 points up the y axis and 90
  // along x. At 180 the cosine is -1, so a distance of -400 / 60 gives +6.67 in y.
  for (const Case& c : cases) {
    Craft* e = Craft::make(1, 0);
    e->setPosition(qe::Vec2(10, 20));
    e->setRotation(c.rotation);
    e->forward(c.dist);
    EXPECT_NEAR(e->getPositionX(), 10 + c.moved.x, 1e-3) << "rotation " << c.rotation;
    EXPECT_NEAR(e->getPositionY(), 20 + c.moved.y, 1e-3) << "rotation " << c.rotation;
  }
}

TEST_F(GameEntityTest, ForwardWithTurnTurnsAnticlockwiseFirst) {
  Craft* e = Craft::make(1, 0);
  // The turn is subtracted before the move: 0 - 30 = -30, so the craft ends near (-5, 8.66).
  // Moving first would leave it at (0, 10).
  e->forward(10, 30);
  EXPECT_FLOAT_EQ(e->getRotation(), -30);
  EXPECT_NEAR(e->getPositionX(), std::sin(-30 * 0.017453292f) * 10, 1e-4);
  EXPECT_NEAR(e->getPositionY(), std::cos(-30 * 0.017453292f) * 10, 1e-4);
}

TEST_F(GameEntityTest, HurtKillsOnceTheHitPointsRunOutAndDiesAgainOnEveryLethalHit) {
  Craft* e = Craft::make(10, 10);
  layer_->addChild(e);
  e->setPosition(qe::Vec2(100, 200));

  EXPECT_FALSE(e->hurt(5));
  EXPECT_TRUE(e->alive());
  EXPECT_EQ(countShowing<BigExplosion>(), 0u);
  EXPECT_EQ(audio()->calls().size(), 0u);

  // 10 - 5 - 5 is exactly 0, and that already counts as dead.
  EXPECT_TRUE(e->hurt(5));
  EXPECT_FALSE(e->alive());
  EXPECT_EQ(countShowing<BigExplosion>(), 1u);
  EXPECT_EQ(countEffects(audio(), "explodeEffect.mp3"), 1u);

  // The base death does not look at the flag: a further lethal hit dies again.
  EXPECT_TRUE(e->hurt(1));
  EXPECT_EQ(countShowing<BigExplosion>(), 2u);
  EXPECT_EQ(countEffects(audio(), "explodeEffect.mp3"), 2u);

  e->reset();
  EXPECT_TRUE(e->alive());
}

TEST_F(GameEntityTest, EachDeathInABattleAddsTheScoreToTheHudAndPulsesItsLabel) {
  runScene(MainScen::createScene());
  auto* hud = scene()->getChildByTag<MainScen>(MainScen::kTag);
  ASSERT_NE(hud, nullptr);
  qe::LabelAtlas* label = hud->getScoreLabel();
  ASSERT_NE(label, nullptr);
  Craft* e = Craft::make(10, 25);
  hud->addChild(e);

  EXPECT_FALSE(e->hurt(5));
  EXPECT_EQ(hud->getScore(), 0);
  EXPECT_TRUE(e->hurt(5));
  EXPECT_EQ(hud->getScore(), 25);
  EXPECT_EQ(label->getString(), "25");
  EXPECT_TRUE(e->hurt(5));  // a second lethal hit scores again
  EXPECT_EQ(hud->getScore(), 50);

  // The pulse: up to 1.2 in 0.1 s, back to 1 in the next 0.1 s (no score tick before 0.1 s).
  step(3, 1.0f / 60);
  // Three frames are at most 0.05 s into the pulse, so the label is still on its way up and short
  // of 1.2.
  EXPECT_GT(label->getScale(), 1.05f);
  advance(0.3f);
  EXPECT_FLOAT_EQ(label->getScale(), 1.0f);
}

TEST_F(GameEntityTest, DeathOutsideABattleHasNoHudToScoreOnAndDoesNotCrash) {
  // Makes sure that no node with tag 100 is there, so the death really runs without a HUD.
  ASSERT_EQ(scene()->getChildByTag(100), nullptr);
  Craft* e = Craft::make(1, 10);
  EXPECT_TRUE(e->hurt(1));
  EXPECT_FALSE(e->alive());
}

}  // namespace
