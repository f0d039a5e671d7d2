/*
 * Opens the craft selection screen and operates it by its named buttons, checking the arrows and
 * counter on each page and what Enter stores. SetUp looks the widgets up once, and the tests read
 * them through the fixture's pointers. These are owned by the scene tree and are valid only while
 * this screen exists, so nothing uses them after Enter has led to the level page.
 */
#include <gtest/gtest.h>

#include "screens/LevelScene.h"
#include "screens/Lselct.h"
#include "MenuTestHelpers.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/Widget.h"

class LselctTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    open(Lselct::createScene());
    root_ = scene();
    pages_ = qe::ui::findChildByName<qe::ui::PageView>(root_, "PageView_SelectPage");
    left_ = qe::ui::findChildByName(root_, "Button_Left");
    right_ = qe::ui::findChildByName(root_, "Button_Right");
    counter_ = qe::ui::findChildByName<qe::ui::TextAtlas>(root_, "LA_1");
    // Stops here if a widget is missing or of another type, since the tests use these pointers
    // without checking them.
    ASSERT_TRUE(pages_ && left_ && right_ && counter_);
  }
  // Taps a button and lets the page view finish its scroll.
  void press(const char* name) {
    ASSERT_TRUE(tap(name)) << name;
    // The page index and arrows are read right after this returns, so the scroll must be over by
    // then.
    advance(1.0f);
  }
  qe::Scene* root_ = nullptr;
  qe::ui::PageView* pages_ = nullptr;
  qe::Node* left_ = nullptr;
  qe::Node* right_ = nullptr;
  qe::ui::TextAtlas* counter_ = nullptr;
};

TEST_F(LselctTest, ArrowsShowWhereThereIsAPageToGoTo) {
  struct Step {
    const char* press;  // null: as the screen opens
    int page;
    bool left, right;
    const char* counter;
  };
  // The steps build on each other: each starts on the page the previous one left. Going right to
  // the last page and back again covers both ends, where one arrow is hidden, and the middle page
  // from either side.
  const Step steps[] = {
      {nullptr, 0, false, true, "1/3"},       {"Button_Right", 1, true, true, "2/3"},
      {"Button_Right", 2, true, false, "3/3"}, {"Button_Left", 1, true, true, "2/3"},
      {"Button_Left", 0, false, true, "1/3"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.press ? s.press : "opening");
    if (s.press) press(s.press);
    EXPECT_EQ(pages_->getCurrentPageIndex(), s.page);
    EXPECT_EQ(left_->isVisible(), s.left);
    EXPECT_EQ(right_->isVisible(), s.right);
    EXPECT_EQ(counter_->getString(), s.counter);
  }
}

TEST_F(LselctTest, EnterStoresTheCraftShownAndCrossFadesToTheLevels) {
  // The value stored beforehand differs from the page chosen, so reading 1 afterwards proves that
  // Enter wrote it.
  store()->setIntegerForKey("Psel", 2);
  press("Button_Right");
  ASSERT_TRUE(tap("Button_Enter"));
  EXPECT_EQ(store()->getIntegerForKey("Psel"), 1);
  step(1);
  auto* fade = dynamic_cast<qe::TransitionCrossFade*>(qe::SceneManager::getInstance()->getRunningScene());
  ASSERT_NE(fade, nullptr);
  EXPECT_FLOAT_EQ(fade->getDuration(), 0.2f);
  // Slightly longer than the 0.2 s fade, so the level page itself is the running scene and no
  // longer the transition.
  advance(0.25f);
  EXPECT_NE(dynamic_cast<LevelScene*>(qe::SceneManager::getInstance()->getRunningScene()), nullptr);
}
