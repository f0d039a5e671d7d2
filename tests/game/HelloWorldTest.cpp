#include <gtest/gtest.h>

#include "HelloWorld.h"
#include "LicenseLayer.h"
#include "MenuTestHelpers.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Widget.h"

using qe::ui::TouchEventType;

class HelloWorldTest : public MenuTest {};

TEST_F(HelloWorldTest, EachButtonLeadsToItsScreenBehindTheTiledFade) {
  struct Route { const char* button; const char* screen; };
  const Route routes[] = {{"btn_play", "LevelScene"}, {"btn_set", "Setting"}, {"btn_cj", "Cj"},
                          {"btn_boss", "SUpgrade"},   {"btn_lse", "Lselct"},  {"btn_help", "LicenseLayer"}};
  for (const Route& r : routes) {
    SCOPED_TRACE(r.button);
    open(HelloWorld::createScene());
    ASSERT_TRUE(tap(r.button));
    EXPECT_EQ(followFade(), r.screen);
  }
  // The help overlay shows the reminder picture.
  auto* help = dynamic_cast<LicenseLayer*>(qe::SceneManager::getInstance()->getRunningScene()->getChildren().at(0));
  ASSERT_NE(help, nullptr);
  EXPECT_STREQ(help->getPictureFile(), "res/back_peek1.png");
}

TEST_F(HelloWorldTest, SideScreensLeadBackToTheMainMenu) {
  struct Back { const char* screen; const char* button; };
  for (Back b : {Back{"Setting", "btn_set"}, Back{"Setting", "btn_ext"}, Back{"Cj", "btn_back"}}) {
    SCOPED_TRACE(std::string(b.screen) + " " + b.button);
    open(HelloWorld::createScene());
    ASSERT_TRUE(tap(b.screen == std::string("Cj") ? "btn_cj" : "btn_set"));
    ASSERT_EQ(followFade(), b.screen);
    ASSERT_TRUE(tap(b.button));
    EXPECT_EQ(followFade(), "HelloWorld");
  }
}

TEST_F(HelloWorldTest, SlidingOffAButtonLogsItsPhasesAndGoesNowhere) {
  open(HelloWorld::createScene());
  qe::Scene* menu = scene();
  qe::Node* play = qe::ui::findChildByName(menu, "btn_play");
  ASSERT_NE(play, nullptr);
  LogCopy log;
  const qe::Vec2 at = centreOf(play);
  events()->dispatchTouchBegan(1, at);
  events()->dispatchTouchMoved(1, at + qe::Vec2(0, 300));
  events()->dispatchTouchEnded(1, at + qe::Vec2(0, 300));
  step(2);
  EXPECT_EQ(log.count("menu: on began"), 1);
  EXPECT_EQ(log.count("menu: on moved"), 1);
  EXPECT_EQ(log.count("menu: on canceled"), 1);
  EXPECT_EQ(qe::SceneManager::getInstance()->getRunningScene(), menu);
  EXPECT_EQ(qe::SceneManager::getInstance()->getNextScene(), nullptr);
}

TEST_F(HelloWorldTest, HandlersActOnlyOnEndedAndLogTheRest) {
  const auto bad = static_cast<TouchEventType>(7);
  struct Case {
    void (HelloWorld::*handler)(qe::Ref*, TouchEventType);
    TouchEventType type;
    const char* line;
  };
  const Case cases[] = {
      {&HelloWorld::outputBtnOnclick, TouchEventType::BEGAN, "menu: on began"},
      {&HelloWorld::outputBtnOnclick, TouchEventType::MOVED, "menu: on moved"},
      {&HelloWorld::outputBtnOnclick, TouchEventType::CANCELED, "menu: on canceled"},
      {&HelloWorld::outputBtnOnclick, bad, "menu: impossible"},
      {&HelloWorld::setBtnOnclick, TouchEventType::BEGAN, "menu: impossible"},
      {&HelloWorld::cjBtnOnclick, TouchEventType::MOVED, "menu: impossible"},
      {&HelloWorld::upgradeOnclick, TouchEventType::CANCELED, "menu: impossible"},
      {&HelloWorld::exitBtnOnclick, bad, "menu: impossible"},
  };
  open(HelloWorld::createScene());
  auto* menu = dynamic_cast<HelloWorld*>(scene()->getChildren().at(0));
  ASSERT_NE(menu, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LogCopy log;
    (menu->*c.handler)(nullptr, c.type);
    EXPECT_EQ(log.count(c.line), 1);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(qe::SceneManager::getInstance()->getNextScene(), nullptr);
    EXPECT_FALSE(qe::SceneManager::getInstance()->isEndRequested());
  }
}

TEST_F(HelloWorldTest, ExitAsksTheSceneManagerToEndOnRelease) {
  open(HelloWorld::createScene());
  qe::Node* exitButton = qe::ui::findChildByName(scene(), "btn_ext");
  ASSERT_NE(exitButton, nullptr);
  events()->dispatchTouchBegan(1, centreOf(exitButton));
  EXPECT_FALSE(qe::SceneManager::getInstance()->isEndRequested());
  events()->dispatchTouchEnded(1, centreOf(exitButton));
  EXPECT_TRUE(qe::SceneManager::getInstance()->isEndRequested());
  EXPECT_EQ(qe::SceneManager::getInstance()->getNextScene(), nullptr);
}
