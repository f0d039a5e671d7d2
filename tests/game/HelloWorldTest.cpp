/*
 * Drives the main menu by touch and checks where each button leads, what its handlers log and how
 * it copes with missing assets. A normal run opens the menu, taps a button by name and follows the
 * fade to the name of the screen that arrives. For the failure cases the asset root is switched to
 * a temporary folder of links with chosen files left out; this has to happen before the menu is
 * opened, because the layout is read while it is built.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "screens/HelloWorld.h"
#include "screens/LicenseLayer.h"
#include "MenuTestHelpers.h"
#include "engine/scene/SceneManager.h"
#include "engine/base/FileUtils.h"
#include "engine/ui/Widget.h"

using qe::ui::TouchEventType;

class HelloWorldTest : public MenuTest {
 protected:
  // The folder is deleted after the base teardown, so the screens built from it are taken down
  // first.
  void TearDown() override {
    MenuTest::TearDown();
    if (!assetDir_.empty()) std::filesystem::remove_all(assetDir_);
  }
  // An asset folder like the real one without the given files; returns its path.
  std::string assetsWithout(const std::set<std::string>& missing) {
    // A test may call this several times; the folder of the previous call is removed so that only
    // the latest is left for TearDown.
    if (!assetDir_.empty()) std::filesystem::remove_all(assetDir_);
    // mkdtemp writes the generated name over the X characters, so this must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/qarvo-menu-assets-XXXXXX";
    EXPECT_NE(mkdtemp(tmpl), nullptr);
    assetDir_ = tmpl;
    for (const auto& entry : std::filesystem::directory_iterator(QARVO_ASSET_DIR)) {
      const std::string name = entry.path().filename().string();
      // Links keep this quick and leave the real assets in place: removing the folder later
      // deletes the links, not the files they point to.
      if (!missing.count(name)) std::filesystem::create_symlink(entry.path(), assetDir_ + "/" + name);
    }
    qe::FileUtils::getInstance()->setAssetRoot(assetDir_);
    return assetDir_;
  }
  // Path of the current temporary folder; empty as long as a test uses the real assets.
  std::string assetDir_;
};

TEST_F(HelloWorldTest, EachButtonLeadsToItsScreenBehindTheTiledFade) {
  struct Route { const char* button; const char* screen; };
  const Route routes[] = {{"btn_play", "LevelScene"}, {"btn_set", "Setting"}, {"btn_cj", "Cj"},
                          {"btn_boss", "SUpgrade"},   {"btn_lse", "Lselct"},  {"btn_help", "LicenseLayer"}};
  for (const Route& r : routes) {
    SCOPED_TRACE(r.button);
    // A tap leaves the menu, so each route starts from a newly opened one.
    open(HelloWorld::createScene());
    ASSERT_TRUE(tap(r.button));
    EXPECT_EQ(followFade(), r.screen);
  }
  // The help overlay shows the reminder picture.
  auto* help = dynamic_cast<LicenseLayer*>(qe::SceneManager::getInstance()->getRunningScene()->getChildren().at(0));
  // The help button is the last route, so its screen is the one still running here.
  ASSERT_NE(help, nullptr);
  EXPECT_STREQ(help->getPictureFile(), "res/back_peek1.png");
}

TEST_F(HelloWorldTest, SideScreensLeadBackToTheMainMenu) {
  struct Back { const char* screen; const char* button; };
  for (Back b : {Back{"Setting", "btn_set"}, Back{"Setting", "btn_ext"}, Back{"Cj", "btn_back"}}) {
    SCOPED_TRACE(std::string(b.screen) + " " + b.button);
    open(HelloWorld::createScene());
    // The std::string makes this a comparison of the text; two plain character pointers would
    // compare addresses.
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
  // The finger moves 300 away and is lifted there, off the button, so the button reports a
  // cancelled touch instead of an ended one.
  events()->dispatchTouchMoved(1, at + qe::Vec2(0, 300));
  events()->dispatchTouchEnded(1, at + qe::Vec2(0, 300));
  // Gives a wrongly started change of screen time to show up in the two checks on the scene
  // manager.
  step(2);
  EXPECT_EQ(log.count("menu: on began"), 1);
  EXPECT_EQ(log.count("menu: on moved"), 1);
  EXPECT_EQ(log.count("menu: on canceled"), 1);
  EXPECT_EQ(qe::SceneManager::getInstance()->getRunningScene(), menu);
  EXPECT_EQ(qe::SceneManager::getInstance()->getNextScene(), nullptr);
}

TEST_F(HelloWorldTest, HandlersActOnlyOnEndedAndLogTheRest) {
  // A value that is none of the touch phases, to reach the branch for unknown types.
  const auto bad = static_cast<TouchEventType>(7);
  struct Case {
    void (HelloWorld::*handler)(qe::Ref*, TouchEventType);
    TouchEventType type;
    const char* line;
  };
  // Only the play button's handler has lines of its own for the other phases; the rest log the
  // same line for whatever is not ENDED. ENDED is absent here because that is the phase on which
  // they act.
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
    // A new log for each case, so that exactly one line can be demanded.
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
  // The press alone must not end the program; that waits for the release.
  EXPECT_FALSE(qe::SceneManager::getInstance()->isEndRequested());
  events()->dispatchTouchEnded(1, centreOf(exitButton));
  EXPECT_TRUE(qe::SceneManager::getInstance()->isEndRequested());
  EXPECT_EQ(qe::SceneManager::getInstance()->getNextScene(), nullptr);
}

TEST_F(HelloWorldTest, AScreenThatCannotBeBuiltLeavesThePlayerOnTheMenu) {
  struct Case {
    std::set<std::string> missing;
    const char* button;
    const char* screen;
  };
  // The level cards go only with all three card pictures (one stands in for another).
  const Case cases[] = {{{"Chenjiu.csb"}, "btn_cj", "Cj"},         {{"Setting.csb"}, "btn_set", "Setting"},
                        {{"upgrade.csb"}, "btn_boss", "SUpgrade"},  {{"Layer.csb"}, "btn_lse", "Lselct"},
                        {{"help.csb"}, "btn_help", "LicenseLayer"},
                        {{"card_1.png", "card_2.png", "card_3.png"}, "btn_play", "LevelScene"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.missing.begin());
    // Comes before open, so the menu and the screen behind the button both see the reduced folder.
    assetsWithout(c.missing);
    open(HelloWorld::createScene());
    qe::Scene* menu = scene();
    LogCopy log;
    ASSERT_TRUE(tap(c.button));
    step(2);
    EXPECT_EQ(log.count(std::string("menu: cannot build the screen ") + c.screen + ": staying here"), 1);
    // The failed screen must leave the same menu object running, not a rebuilt one.
    EXPECT_EQ(qe::SceneManager::getInstance()->getRunningScene(), menu);
    // The menu still answers: the records screen opens (or, without it, the settings).
    ASSERT_TRUE(tap(c.button == std::string("btn_cj") ? "btn_set" : "btn_cj"));
    EXPECT_EQ(followFade(), c.button == std::string("btn_cj") ? "Setting" : "Cj");
  }
}

TEST_F(HelloWorldTest, AButtonMissingFromTheLayoutIsLoggedAndTheRestWork) {
  // The layout file is left out so that no link stands under its name; writing the changed copy
  // through a link would overwrite the real asset.
  const std::string dir = assetsWithout({"MainScene.csb"});
  {
    std::ifstream in(std::string(QARVO_ASSET_DIR) + "/MainScene.csb");
    std::string layout((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = layout.find("\"btn_cj\"");
    ASSERT_NE(at, std::string::npos);
    // The quotes belong to the search text, so only the exact name matches. Both names are 8
    // characters long with their quotes, so the rest of the layout keeps its place.
    layout.replace(at, 8, "\"btn_xx\"");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the menu reads it.
    std::ofstream(dir + "/MainScene.csb") << layout;
  }
  // Created before open, because the missing button is reported while the menu is being built.
  LogCopy log;
  open(HelloWorld::createScene());
  EXPECT_EQ(log.count("HelloWorld: MainScene.csb has no button btn_cj"), 1);
  EXPECT_EQ(screen(), "HelloWorld");
  ASSERT_TRUE(tap("btn_set"));
  EXPECT_EQ(followFade(), "Setting");
}
