/*
 * Checks the three collectable pickups: their common values, their outline, their drift and the
 * spin of their models. The drift test calls move() directly on pickups that are not on the stage,
 * while the spin test adds them to the layer so that their actions run as time advances.
 */
#include <cmath>

#include "effects/EffectSprite3D.h"
#include "EnemyStage.h"
#include "effects/Pickups.h"

namespace {

class PickupsTest : public EnemyStage {};

// The three pickups: values, black outline, and a fixed drift a frame whatever the frame
// time, against the pickup's heading.
TEST_F(PickupsTest, EachPickupDriftsAFixedStepAFrameWithAnOutlinedModel) {
  struct Case {
    const char* name;
    // The concrete create() functions return different types; casting to Fodder* lets captureless
    // lambdas fit one function pointer type.
    Fodder* (*make)();
    int type;
    float perFrame;
  } cases[] = {
      {"Coiln", [] { return static_cast<Fodder*>(Coiln::create()); }, kCoiln, 0.5f},
      {"Coiln1", [] { return static_cast<Fodder*>(Coiln1::create()); }, kCoiln1, 0.5f},
      {"WeapenChange", [] { return static_cast<Fodder*>(WeapenChange::create()); }, kWeapenChange, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fodder* p = c.make();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getType(), c.type);
    EXPECT_FLOAT_EQ(p->getHP(), 2);
    EXPECT_FLOAT_EQ(p->getRadius(), 30);
    EXPECT_TRUE(p->alive());
    auto* model = dynamic_cast<EffectSprite3D*>(p->getModel());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->getEffectCount(), 1u);
    auto* outline = dynamic_cast<Effect3DOutline*>(model->getEffect(0));
    ASSERT_NE(outline, nullptr);
    EXPECT_FLOAT_EQ(outline->getOutlineWidth(), 0.02f);
    EXPECT_EQ(outline->getOutlineColor(), qe::Vec3(0, 0, 0));

    // 60 frames at 60 fps and 30 frames at 30 fps: a second each, but half the drift.
    p->setPosition(300, 500);
    // The distance and the time passed in must not matter, only the number of calls: at 0.5 a
    // call, 60 calls end at y = 470 and 30 calls at y = 485.
    for (int i = 0; i < 60; ++i) p->move(-400.f / 60, 1.f / 60);
    EXPECT_NEAR(p->getPositionY(), 500 - 60 * c.perFrame, 1e-3);
    p->setPosition(300, 500);
    for (int i = 0; i < 30; ++i) p->move(-400.f / 30, 1.f / 30);
    EXPECT_NEAR(p->getPositionY(), 500 - 30 * c.perFrame, 1e-3);
    EXPECT_FLOAT_EQ(p->getPositionX(), 300);

    // Turned to 90, it drifts to the left.
    p->setRotation(90);
    p->setPosition(300, 500);
    p->move(0, 0);
    EXPECT_TRUE(near(p->getPosition(), {300 - c.perFrame, 500}, 1e-4f));
  }
}

TEST_F(PickupsTest, TheSpinKeepsTurningTheModelAndTheBallCreepsAboutZ) {
  Coiln* coin = Coiln::create();
  WeapenChange* ball = WeapenChange::create();
  ASSERT_TRUE(coin && ball);
  layer()->addChild(coin);
  layer()->addChild(ball);
  const qe::Vec3 coinStart = coin->getModel()->getRotation3D();
  const qe::Vec3 ballStart = ball->getModel()->getRotation3D();
  EXPECT_EQ(coinStart, qe::Vec3(270, 80, 180));
  advance(1.7f);
  // After 1.7 s the coin has turned 120 degrees about y, from 80 to 200.
  EXPECT_NEAR(coin->getModel()->getRotation3D().y, 80 + 120, 0.5);
  advance(2.7f);  // one whole 4.4 s cycle
  EXPECT_NEAR(coin->getModel()->getRotation3D().z, coinStart.z, 0.5);
  // A full cycle brings the coin's z angle back to its start but leaves the ball 10 degrees
  // further on, so the ball's turn adds up from cycle to cycle.
  EXPECT_NEAR(ball->getModel()->getRotation3D().z, ballStart.z + 10, 0.5);
}

}  // namespace
