/*
 * Runs complete battle scenes and checks the layer that carries the score, coins, hit point bar
 * and pause button. Tests start a scene through startBattle and step it in tenths of a second, the
 * rate at which the score ticks. They then end or pause the battle through notifications or direct
 * callbacks. What they compare is the state of the layer, the battle below it, the store and the
 * audio calls before and after those events.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/Audio.h"
#include "app/GameGlobal.h"
#include "battle/GameLayer.h"
#include "GameTestEnv.h"
#include "battle/MainScen.h"
#include "battle/PauseGameDialogLayer.h"
#include "engine/2d/Label.h"
#include "engine/2d/Menu.h"
#include "engine/2d/ProgressBar.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/NotificationCentre.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

TEST(MainScenTest_PublicApi, Hp2PercentBands) {
  struct Case { float hp, percent; };
  // The bar moves in sevenths: 65 to 82 hit points show 500/7, about 71.4 percent, and 47 to 64
  // show 400/7. Above 99 it is full, and at 0 or below it is empty. The fractional rows pin that a
  // value between two bands, such as 82.5, reads 100.
  const Case cases[] = {
      {150, 100},        {100, 100},        {99.5f, 100},       {99, 600.0f / 7}, {83, 600.0f / 7},
      {82.5f, 100},      {82, 500.0f / 7},  {65, 500.0f / 7},   {64, 400.0f / 7}, {47, 400.0f / 7},
      {46, 300.0f / 7},  {29, 300.0f / 7},  {28, 200.0f / 7},   {11, 200.0f / 7}, {10, 100.0f / 7},
      {1, 100.0f / 7},   {0.5f, 100},       {0, 0},             {-20, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(PublicApi::hp2percent(c.hp), c.percent) << "hp " << c.hp;
}

class MainScenTest : public GameTestEnv {
 protected:
  MainScen* startBattle() {
    runScene(MainScen::createScene());
    return hud();
  }
  // Looked up afresh on each call, so it follows the running scene. A pointer kept from an earlier
  // battle does not.
  MainScen* hud() const { return scene()->getChildByTag<MainScen>(MainScen::kTag); }
  GameLayer* battle() const { return hud()->getChildByTag<GameLayer>(MainScen::kGameLayerTag); }
  // Direct children only, in child order. The cast also accepts subclasses of T, and nodes deeper
  // in the tree, such as a menu item's images, are not found.
  template <class T>
  std::vector<T*> childrenOf(qe::Node* parent) const {
    std::vector<T*> out;
    for (qe::Node* n : parent->getChildren())
      if (auto* t = dynamic_cast<T*>(n)) out.push_back(t);
    return out;
  }
};

TEST_F(MainScenTest, SceneAndHudLayout) {
  MainScen* layer = startBattle();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getLocalZOrder(), 2);

  auto* warning = dynamic_cast<qe::LayerColor*>(scene()->getChildByTag(MainScen::kWarningTag));
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->getLocalZOrder(), 7);
  // The red layer covers the whole screen but stays fully transparent until a hit flashes it.
  EXPECT_EQ(warning->getOpacity(), 0);
  EXPECT_EQ(warning->getColor(), qe::Color3B(255, 0, 0));
  EXPECT_EQ(warning->getContentSize(), qe::Size(640, 960));

  GameLayer* gl = battle();
  ASSERT_NE(gl, nullptr);
  EXPECT_EQ(gl->getLocalZOrder(), 0);

  auto sprites = childrenOf<qe::Sprite>(layer);
  ASSERT_EQ(sprites.size(), 1u) << "the banner";
  EXPECT_EQ(sprites[0]->getPosition(), qe::Vec2(320, 40));
  EXPECT_EQ(sprites[0]->getAnchorPoint(), qe::Vec2(0.5f, 0.5f));

  qe::ProgressBar* bar = layer->getHPView();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->getParent(), layer);
  // Anchored at its top left corner, so the position below is that corner and not the centre.
  EXPECT_EQ(bar->getAnchorPoint(), qe::Vec2(0, 1));
  EXPECT_FLOAT_EQ(bar->getPositionX(), 431);
  EXPECT_FLOAT_EQ(bar->getPositionY(), 960.0f / 26 - 3.2f);  // 33.72...
  EXPECT_FLOAT_EQ(bar->getPercentage(), 100);

  qe::LabelAtlas* score = layer->getScoreLabel();
  qe::LabelAtlas* coins = layer->getJinbLabel();
  ASSERT_NE(score, nullptr);
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(score->getString(), "0");
  // Anchored at the right edge: more digits extend the number to the left and its last digit stays
  // at x 360.
  EXPECT_EQ(score->getAnchorPoint(), qe::Vec2(1, 0.5f));
  EXPECT_EQ(score->getPosition(), qe::Vec2(360, 55));
  EXPECT_EQ(coins->getAnchorPoint(), qe::Vec2(1, 0.5f));
  EXPECT_EQ(coins->getPosition(), qe::Vec2(320, 20));

  auto menus = childrenOf<qe::Menu>(layer);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0]->getLocalZOrder(), 2);
  EXPECT_EQ(menus[0]->getPosition(), qe::Vec2(0, 0));
  ASSERT_EQ(menus[0]->getChildrenCount(), 1u);
  qe::Node* pause = menus[0]->getChildren().at(0);
  EXPECT_EQ(pause->getAnchorPoint(), qe::Vec2(0, 1));
  EXPECT_EQ(pause->getPosition(), qe::Vec2(550, 80));
  // Both images are the loose texture, not a frame of an atlas.
  auto* pauseItem = dynamic_cast<qe::MenuItemSprite*>(pause);
  ASSERT_NE(pauseItem, nullptr);
  qe::Texture2D* pauseTexture = qe::TextureCache::getInstance()->getTextureForKey("pause/pause_button.png");
  ASSERT_NE(pauseTexture, nullptr);
  for (qe::Node* image : {pauseItem->getNormalImage(), pauseItem->getSelectedImage()}) {
    auto* sprite = dynamic_cast<qe::Sprite*>(image);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), pauseTexture);
    EXPECT_EQ(sprite->getContentSize(), pauseTexture->getContentSize());
  }
  // One texture but two separate sprites, one for each state of the button.
  EXPECT_NE(pauseItem->getNormalImage(), pauseItem->getSelectedImage());

  // Children in the order the table gives: battle, banner, bar, score, coins, menu.
  const auto& kids = layer->getChildren();
  // Has to stop the test on a wrong count, since the lines below index all six children.
  ASSERT_EQ(kids.size(), 6u);
  EXPECT_EQ(kids.at(0), gl);
  EXPECT_EQ(kids.at(1), sprites[0]);
  EXPECT_EQ(kids.at(2), bar);
  EXPECT_EQ(kids.at(3), score);
  EXPECT_EQ(kids.at(4), coins);
  EXPECT_EQ(kids.at(5), menus[0]);
}

TEST_F(MainScenTest, ScoreTicksTenTimesASecondAndCoinLabelFollowsTheBalance) {
  MainScen* layer = startBattle();
  // 25 steps of 0.1 s make 25 ticks of one point each.
  step(25, 0.1f);
  EXPECT_EQ(layer->getScore(), 25);
  EXPECT_EQ(layer->getScoreLabel()->getString(), "25");

  GameGlobal::getGlobalInstance()->setJinbi(4);
  // The coin label is checked only after a step, and that same step also ticks the score, from 25
  // to 26.
  step(1, 0.1f);
  EXPECT_EQ(layer->getJinbLabel()->getString(), "4");
  EXPECT_EQ(layer->getScore(), 26);
}

TEST_F(MainScenTest, ASecondBattleSceneLeavesOneObserverPerName) {
  startBattle();
  MainScen* first = hud();
  qe::Scene* second = MainScen::createScene();  // retry builds the new scene first
  auto* centre = qe::NotificationCentre::getInstance();
  // Both battles exist at this moment, yet each name has one observer: the new layer must take the
  // place of the old one instead of joining it.
  EXPECT_EQ(centre->getObserverCount("ShowGameOver"), 1u);
  EXPECT_EQ(centre->getObserverCount("ShowGameWin"), 1u);

  runScene(second);
  step(3, 0.1f);
  MainScen* now = hud();
  // The old layer is compared by address only and is not used after the switch.
  ASSERT_NE(now, first);
  EXPECT_EQ(centre, qe::NotificationCentre::getInstance());
  // Counted again after the switch, because the departing scene must not take the new layer's
  // observer with it.
  EXPECT_EQ(qe::NotificationCentre::getInstance()->getObserverCount("ShowGameOver"), 1u);
  EXPECT_EQ(qe::NotificationCentre::getInstance()->getObserverCount("ShowGameWin"), 1u);
  // A count of one does not tell whose observer is left. The new layer's score standing still
  // shows that the notification reached it.
  qe::NotificationCentre::getInstance()->postNotification("ShowGameWin");
  const int frozen = now->getScore();
  step(5, 0.1f);
  EXPECT_EQ(now->getScore(), frozen);
}

TEST_F(MainScenTest, BattleEndFreezesScoreAndStoresCoins) {
  for (const char* name : {"ShowGameOver", "ShowGameWin"}) {
    SCOPED_TRACE(name);
    // Without this the second round could pass on the coins stored by the first.
    store()->deleteValueForKey("Ljinbi");
    MainScen* layer = startBattle();
    GameGlobal::getGlobalInstance()->setJinbi(6);
    step(4, 0.1f);
    // Read again after the steps, so the comparison uses the balance at the moment the battle
    // ends, whatever the running battle did to the 6.
    const int coins = GameGlobal::getGlobalInstance()->getJinbi();
    qe::NotificationCentre::getInstance()->postNotification(name);
    // The default of -1 tells a missing key from a stored balance of 0.
    EXPECT_EQ(store()->getIntegerForKey("Ljinbi", -1), coins);
    const int frozen = layer->getScore();
    step(10, 0.1f);
    EXPECT_EQ(layer->getScore(), frozen);
    EXPECT_EQ(layer->getScoreLabel()->getString(), std::to_string(frozen));
  }
}

TEST_F(MainScenTest, PauseHaltsTheBattleAndResumeContinuesExactly) {
  MainScen* layer = startBattle();
  GameLayer* gl = battle();
  step(12, 0.1f);
  // Score, scroll and ground position are noted here, compared unchanged after 30 paused steps,
  // and then used as the base for the three steps after resuming.
  const int score = layer->getScore();
  const float scroll = gl->getRemainingScroll();
  const float groundY = gl->getChildren().at(0)->getPositionY();

  audio()->clearCalls();
  layer->stopGameCallBack(nullptr);
  // The music is stopped (and released) before the dialog opens.
  ASSERT_FALSE(audio()->calls().empty());
  EXPECT_EQ(audio()->calls().front().op, "stopBackgroundMusic");
  EXPECT_TRUE(audio()->calls().front().releaseData);
  EXPECT_TRUE(qe::SceneManager::getInstance()->isPaused());
  auto dialogs = childrenOf<PauseGameDialogLayer>(layer);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->getLocalZOrder(), 4);
  EXPECT_EQ(dialogs[0]->getAnchorPoint(), qe::Vec2(0.5f, 0.5f));

  step(30, 0.1f);
  EXPECT_EQ(layer->getScore(), score);
  EXPECT_EQ(gl->getRemainingScroll(), scroll);
  EXPECT_EQ(gl->getChildren().at(0)->getPositionY(), groundY);

  dialogs[0]->resumeMenuItemCallback(nullptr);
  EXPECT_FALSE(qe::SceneManager::getInstance()->isPaused());
  step(3, 0.1f);
  EXPECT_EQ(layer->getScore(), score + 3);
  // The level scrolls 200 points a second, so three steps of 0.1 s take 60 off the rest. The
  // ground moves 0.5 a step, 1.5 in all. A jump for the paused time would fail both.
  EXPECT_FLOAT_EQ(gl->getRemainingScroll(), scroll - 3 * 200 * 0.1f);
  EXPECT_FLOAT_EQ(gl->getChildren().at(0)->getPositionY(), groundY - 1.5f);
  EXPECT_TRUE(childrenOf<PauseGameDialogLayer>(layer).empty());
}

TEST_F(MainScenTest, APauseDialogThatCannotBeBuiltLeavesTheBattleRunningWithoutMusic) {
  MainScen* layer = startBattle();
  step(5, 0.1f);
  // Something has to be playing, or the later check that the music has stopped would prove
  // nothing.
  qe::AudioEngine::getInstance()->playBackgroundMusic("Flux2.mp3", true);
  // The dialog's background frame goes missing; the frame comes back for later tests.
  auto* frames = qe::SpriteFrameCache::getInstance();
  // Holds its own reference, so the frame outlives its removal from the cache and can be put back.
  qe::RefPtr<qe::SpriteFrame> background(frames->getSpriteFrameByName("pause_bg.png"));
  ASSERT_NE(background.get(), nullptr);
  frames->removeSpriteFrameByName("pause_bg.png");

  layer->stopGameCallBack(nullptr);
  // Restored straight after the call, before the checks, so the cache is whole again whatever they
  // find.
  frames->addSpriteFrame(background.get(), "pause_bg.png");
  EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
  EXPECT_FALSE(qe::SceneManager::getInstance()->isPaused());
  EXPECT_TRUE(childrenOf<PauseGameDialogLayer>(layer).empty());
  const int score = layer->getScore();
  step(3, 0.1f);
  EXPECT_EQ(layer->getScore(), score + 3);
}
