/*
 * Drives the level page the way a player does and checks what it shows, stores and starts. Touches
 * go in through the event dispatcher, and results are read back from the node tree, the settings
 * store, the recorded audio calls and the running scene. The page takes its progress and music
 * setting from the store as it opens, so each test writes its store values before calling
 * openLevels. Cards are found by name and tapped at their centre, while swipes start on an empty
 * spot so that no card takes them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "screens/LevelScene.h"
#include "screens/LoadingScene.h"
#include "battle/MainScen.h"
#include "MenuTestHelpers.h"
#include "engine/2d/Menu.h"
#include "engine/2d/ParticleSystem.h"
#include "engine/2d/Sprite.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/JsonWriter.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/TextureCache.h"

namespace {

// A point on the page below the cards, where nothing but the strip takes a touch.
const qe::Vec2 kEmpty(320, 230);

// The file a menu item shows, read from its dump as a player would see it.
std::string shownPicture(qe::MenuItemSprite* item) {
  // Cuts ten characters from the first "card_" in the dump, which is exactly the length of
  // "card_1.png". A dump without that prefix gives an empty string.
  qe::JsonWriter w;
  item->getVisibleImage()->dump(w);
  const std::string& s = w.str();
  const size_t at = s.find("card_");
  return at == std::string::npos ? "" : s.substr(at, 10);
}

}  // namespace

class LevelSceneTest : public MenuTest {
 protected:
  void TearDown() override {
    // This flag is static and the battle test changes it, so it goes back to 0 before the next
    // test in the same process.
    LoadingScene::audioloaded = 0;
    MenuTest::TearDown();
  }
  LevelScene* openLevels() {
    LevelScene* levels = LevelScene::create();
    // A function that returns a value cannot use ASSERT here; open() makes its own null check and
    // runs nothing in that case.
    EXPECT_NE(levels, nullptr);
    open(levels);
    return levels;
  }
  static qe::MenuItemSprite* card(LevelScene* levels, int number) {
    // Null both when no node has the name and when the node found is not a menu item, so callers
    // need one check only.
    return dynamic_cast<qe::MenuItemSprite*>(qe::ui::findChildByName(levels, "card_" + std::to_string(number)));
  }
  static float indicatorX() {
    return LevelScene::getInstance()->getChildByTag(LevelScene::kIndicatorTag)->getPositionX();
  }
  // A drag from kEmpty through the given horizontal offsets, lifted at the last one.
  static void drag(const std::vector<float>& offsets) {
    // Offsets count from kEmpty, not from the previous move: {-20, -40} puts the finger at x 300
    // and then 280, two steps of 20.
    events()->dispatchTouchBegan(1, kEmpty);
    for (float dx : offsets) events()->dispatchTouchMoved(1, kEmpty + qe::Vec2(dx, 0));
    // An empty list lifts where the touch began, because back() must not be called on an empty
    // vector.
    events()->dispatchTouchEnded(1, kEmpty + qe::Vec2(offsets.empty() ? 0 : offsets.back(), 0));
  }
};

TEST_F(LevelSceneTest, CardsOpenUpToTheStoredProgress) {
  // A damaged store's number below 0 reads as 0 (the first card stays open); one above the
  // last card opens them all.
  struct Case {
    bool stored;
    int levelNum, highest;
  };
  // The row with nothing stored has to come first: later rows write the key and nothing deletes it
  // between them. INT_MAX is expected to open card 11, the last of the twelve.
  for (const Case& row : {Case{false, 0, 0}, Case{true, 0, 0}, Case{true, 6, 6}, Case{true, -1, 0},
                        Case{true, INT_MIN, 0}, Case{true, INT_MAX, 11}}) {
    SCOPED_TRACE(row.stored ? std::to_string(row.levelNum) : "nothing stored");
    if (row.stored) store()->setIntegerForKey("levelNum", row.levelNum);
    LevelScene* levels = openLevels();
    const int highest = row.highest;
    for (int k = 0; k < 12; ++k) {
      qe::MenuItemSprite* c = card(levels, k);
      ASSERT_NE(c, nullptr) << k;
      EXPECT_EQ(c->getTag(), k);
      EXPECT_EQ(c->isEnabled(), k <= highest) << k;
      EXPECT_EQ(shownPicture(c), k <= highest ? "card_1.png" : "card_3.png") << k;
    }
  }
  // Numbering: three to a row, top row first, page 1 continuing at 6 in the same places.
  LevelScene* levels = LevelScene::getInstance();
  const qe::Vec2 c0 = card(levels, 0)->getPosition(), c1 = card(levels, 1)->getPosition();
  const qe::Vec2 c3 = card(levels, 3)->getPosition();
  EXPECT_EQ(c1.y, c0.y);
  EXPECT_GT(c1.x, c0.x);
  EXPECT_EQ(c3.x, c0.x);
  EXPECT_LT(c3.y, c0.y);
  // Card 4 shares its column with card 1 and its row with card 3.
  EXPECT_EQ(card(levels, 4)->getPosition(), qe::Vec2(c1.x, c3.y));
  // Positions are relative to the parent, so the first card of page 1 has the same coordinates as
  // card 0 although its page lies elsewhere on the strip.
  EXPECT_EQ(card(levels, 6)->getPosition(), c0);
  EXPECT_EQ(card(levels, 6)->getParent()->getParent()->getTag(), 1);

  // Snow falls from the top centre, above everything else on the screen.
  qe::ParticleSystem* snow = nullptr;
  for (qe::Node* n : levels->getChildren())
    if (auto* batch = dynamic_cast<qe::ParticleBatchNode*>(n)) {
      EXPECT_EQ(batch->getLocalZOrder(), 10);
      EXPECT_EQ(batch->getCapacity(), 500);
      ASSERT_EQ(batch->getChildrenCount(), 1u);
      snow = dynamic_cast<qe::ParticleSystem*>(batch->getChildren().at(0));
    }
  ASSERT_NE(snow, nullptr);
  EXPECT_EQ(snow->getDefinitionName(), "snow.plist");
  EXPECT_EQ(snow->getPosition(), qe::Vec2(320, 960));
  for (qe::Node* n : levels->getChildren()) EXPECT_LE(n->getLocalZOrder(), 10);
}

TEST_F(LevelSceneTest, SwipesTurnPagesPastTheMarkWidth) {
  // The indicator's width is the threshold, 28 with our page marks.
  struct Case {
    const char* what;
    // One inner list per gesture, each passed to drag() as offsets from kEmpty.
    std::vector<std::vector<float>> swipes;
    int page;
    int indicatorSteps;  // how many mark widths right of its start
    bool slides;         // the last gesture started a slide
  };
  const Case cases[] = {
      {"30 left in one step turns to page 1", {{-30}}, 1, 1, true},
      {"30 left on the last page slides back", {{-30}, {-30}}, 1, 1, true},
      {"30 right from page 1 goes back to page 0", {{-30}, {30}}, 0, 0, true},
      {"30 right on the first page slides back", {{30}}, 0, 0, true},
      {"25 left is within the mark's width", {{-25}}, 0, 0, true},
      {"so is 25 right", {{-30}, {25}}, 1, 1, true},
      {"steps under 20 never move the strip", {{-10, -20, -30}}, 0, 0, true},
      {"steps of exactly 20 do", {{-20, -40}}, 1, 1, true},
      {"a tap neither turns nor slides", {{-15}}, 0, 0, false},
      {"a long drag in steps turns one page only", {{-100, -300, -500}}, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelScene* levels = openLevels();
    LevelLayer* strip = levels->getLevelLayer();
    const float startX = indicatorX();
    for (size_t i = 0; i < c.swipes.size(); ++i) {
      // Half a second lets the previous slide end. The last gesture gets no such wait, so the
      // running action counted below can only be its own.
      if (i) advance(0.5f);
      drag(c.swipes[i]);
    }
    // Page and indicator are read before any frame runs, so both must change as the finger lifts
    // and not when the slide ends.
    EXPECT_EQ(strip->getCurPage(), c.page);
    EXPECT_FLOAT_EQ(indicatorX(), startX + 28.f * c.indicatorSteps);
    EXPECT_EQ(strip->getNumberOfRunningActions(), c.slides ? 1u : 0u);
    advance(0.5f);
    // Pages are 640 wide, so page 1 rests with the strip at -640 and page 0 at 0.
    EXPECT_FLOAT_EQ(strip->getPositionX(), c.slides ? -640.f * c.page : 0.f);
  }
}

TEST_F(LevelSceneTest, EachPageRestartsTheMenuMusicUnlessItIsOff) {
  for (bool off : {false, true}) {
    SCOPED_TRACE(off ? "music off" : "music on");
    // The key reads the other way round from its name: true means the music is off.
    store()->setBoolForKey("isMusic", off);
    audio()->clearCalls();
    openLevels();
    std::vector<std::string> calls;
    // Flattens each call to one string. A pause has no file, which is why its expected text ends
    // in a space.
    for (const auto& c : audio()->calls()) calls.push_back(c.op + " " + c.file + (c.loop ? " loop" : ""));
    const std::vector<std::string> twice = {"pauseBackgroundMusic ", "playBackgroundMusic Star_Chaser.mp3 loop",
                                            "pauseBackgroundMusic ", "playBackgroundMusic Star_Chaser.mp3 loop"};
    EXPECT_EQ(calls, off ? std::vector<std::string>{} : twice);
  }
}

TEST_F(LevelSceneTest, ACardStoresItsLevelAndStartsTheBattle) {
  store()->setIntegerForKey("levelNum", 3);
  for (int loaded : {0, 1}) {
    SCOPED_TRACE(loaded ? "sounds loaded in this run" : "first battle of the run");
    LoadingScene::audioloaded = loaded;
    GameLayer::isDie = true;  // as the last battle left it
    LevelScene* levels = openLevels();
    // Each run taps a different card, 2 and then 3, so the second run cannot pass on the value the
    // first one stored. Both are open at progress 3.
    const int level = loaded ? 3 : 2;
    tapAt(centreOf(card(levels, level)));
    step(1);
    EXPECT_EQ(store()->getIntegerForKey("disLeve"), level);
    EXPECT_EQ(GameGlobal::getGlobalInstance()->getCurrentLevel(), level);
    EXPECT_FALSE(GameLayer::isDie);
    qe::Scene* now = qe::SceneManager::getInstance()->getRunningScene();
    EXPECT_EQ(dynamic_cast<qe::TransitionScene*>(now), nullptr);  // no transition
    if (loaded) {
      EXPECT_NE(now->getChildByTag<MainScen>(MainScen::kTag), nullptr);
    } else {
      EXPECT_EQ(screen(), "LoadingScene");
      // Let its background loads finish before the scene manager goes.
      qe::TextureCache::getInstance()->waitForWorker();
      step(1);
    }
  }
}

TEST_F(LevelSceneTest, LockedCardsIgnorePressesAndBackLeadsToTheMainMenu) {
  LevelScene* levels = openLevels();
  tapAt(centreOf(card(levels, 1)));
  step(1);
  // With nothing stored only card 0 is open, so the tap on card 1 must leave the key unwritten and
  // the scene unchanged.
  EXPECT_FALSE(store()->hasKey("disLeve"));
  EXPECT_EQ(qe::SceneManager::getInstance()->getRunningScene(), levels);
  ASSERT_TRUE(tap("btn_back"));
  EXPECT_EQ(followFade(), "HelloWorld");
}
