/*
 * Checks the picture overlay: how it pops in, keeps touches from what lies below, shrinks away on
 * a tap and fades to the main menu. The overlay is laid over a plain scene, touched through the
 * event dispatcher and then followed frame by frame. Bad picture arguments are covered too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "screens/LicenseLayer.h"
#include "MenuTestHelpers.h"
#include "engine/2d/Sprite.h"
#include "engine/scene/Layer.h"

class LicenseLayerTest : public MenuTest {};

TEST_F(LicenseLayerTest, AnyTapShrinksItAwayToTheMainMenuAndNothingBelowSeesIt) {
  // A live button under the overlay, right where the tap lands.
  qe::Scene* s = qe::Scene::create();
  qe::ui::Button* below = qe::ui::Button::create("soundon1_cover.png");
  ASSERT_NE(below, nullptr);
  below->setPosition(qe::Vec2(320, 480));
  std::vector<qe::ui::TouchEventType> seen;
  below->addTouchEventListener([&](qe::Ref*, qe::ui::TouchEventType t) { seen.push_back(t); });
  s->addChild(below);
  LicenseLayer* help = LicenseLayer::create("res/back_peek1.png");
  ASSERT_NE(help, nullptr);
  // The overlay leaves its parent during the test. This reference keeps it alive so that its scale
  // and parent can still be read afterwards.
  qe::RefPtr<LicenseLayer> keep(help);
  // Order 1 puts the overlay above the button, which was added at the default 0.
  s->addChild(help, 1);
  open(s);

  auto* picture = help->getChildByName<qe::Sprite>("picture");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->getPosition(), qe::Vec2(320, 960.0f / 9));
  advance(0.5f);
  EXPECT_FLOAT_EQ(picture->getScale(), 1.0f);  // popped in and settled

  events()->dispatchTouchBegan(1, qe::Vec2(320, 480));
  events()->dispatchTouchMoved(1, qe::Vec2(330, 470));
  events()->dispatchTouchEnded(1, qe::Vec2(330, 470));
  EXPECT_TRUE(seen.empty());

  // Halfway through the 0.2 s shrink the scale lies between 1 and 0.2, and the overlay is still
  // attached.
  advance(0.1f);
  EXPECT_GT(help->getScale(), 0.2f);
  EXPECT_LT(help->getScale(), 1.0f);
  EXPECT_EQ(help->getParent(), s);
  advance(0.1f);  // 0.2 s (and a frame for rounding): shrunk, dismissed and off the stage
  step(1);
  EXPECT_FLOAT_EQ(help->getScale(), 0.2f);
  EXPECT_EQ(help->getParent(), nullptr);
  EXPECT_EQ(followFade(), "HelloWorld");
  EXPECT_TRUE(seen.empty());
}

TEST_F(LicenseLayerTest, AMissingPictureCostsOnlyThePictureAndNoneBuildsNothing) {
  // The copy must exist before create(), since the missing file is logged while the overlay is
  // being built.
  LogCopy log;
  LicenseLayer* help = LicenseLayer::create("res/no_such_picture.png");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(log.any("res/no_such_picture.png"));
  EXPECT_EQ(help->getChildByName("picture"), nullptr);
  qe::Scene* s = qe::Scene::create();
  s->addChild(help);
  open(s);
  tapAt(qe::Vec2(320, 480));
  advance(0.2f);
  step(1);
  EXPECT_EQ(followFade(), "HelloWorld");

  EXPECT_EQ(LicenseLayer::create(nullptr), nullptr);
}
