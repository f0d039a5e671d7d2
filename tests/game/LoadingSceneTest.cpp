/*
 * Runs the loading screen from an empty or a filled texture cache up to the battle, checking the
 * percent label, pooled objects, sounds and particle definitions on the way. Texture completions
 * normally arrive from a worker through the scene manager; holdCompletions diverts them into a
 * queue so that a test can release them singly and look at the label in between. The screen keeps
 * its progress in statics, which SetUp returns to the state of a fresh process. Pools and the
 * particle registry are not reset, so tests compare pool sizes with a starting value or skip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "battle/GameControllers.h"
#include "effects/EffectSprite3D.h"
#include "GameTestEnv.h"
#include "LogCapture.h"
#include "screens/LevelScene.h"
#include "screens/LoadingScene.h"
#include "battle/MainScen.h"
#include "effects/ParticleManager.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/PlistReader.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transitions.h"

namespace {

// Eighteen files, matching the 18 completions the screen counts. With all of them cached the
// screen is full as soon as it is built.
const char* const kTextures[] = {
    "boss.png",    "11hao.jpg",    "groundLevel.jpg", "bullets.png",   "b01.png",
    "coin2.jpg",   "daodan0.png",  "footbal.png",     "streak.png",    "Fuse_B.jpg",
    "Fusela1.jpg", "Fuselage.jpg", "mtbuu.JPG",       "paotop.jpg",    "planeG.jpg",
    "PolyShipPaint.JPG", "tortoise.png", "LPlist.png",
};

// The label after the 1st, 2nd, ... 18th completion.
const char* const kPercentAfter[18] = {"5%",  "11%", "16%", "22%", "27%", "33%", "38%", "44%", "50%",
                                       "55%", "61%", "66%", "72%", "77%", "83%", "88%", "94%", "100%"};

// Depth-first search that includes the root itself and returns the first match, or null when there
// is none.
qe::Node* findNamed(qe::Node* root, const std::string& name) {
  if (root->getName() == name) return root;
  for (qe::Node* c : root->getChildren())
    if (qe::Node* n = findNamed(c, name)) return n;
  return nullptr;
}

class LoadingSceneTest : public GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    // A first run of the process, with nothing loaded yet.
    LoadingScene::audioloaded = 0;
    // These statics survive the scene. Left at the values of an earlier test, they would make the
    // screen skip registration or preloading.
    LoadingScene::particleloaded = 0;
    LoadingScene::updatecount = 0;
    LoadingScene::m_curPreload_fodder_count = 0;
    LoadingScene::m_curPreload_fodderL_count = 0;
    LoadingScene::m_curPreload_BigDude_count = 0;
    LoadingScene::m_curPreload_Missile_count = 0;
    LoadingScene::m_curPreload_Boss_count = 0;
    // The order matters: the worker must be idle before the step runs its queued completions, and
    // only then is the cache emptied. Otherwise a late completion could put a texture back.
    qe::TextureCache::getInstance()->waitForWorker();
    step();  // completions other tests left queued
    qe::TextureCache::getInstance()->removeAll();
    qe::SpriteFrameCache::destroyInstance();
  }
  void TearDown() override {
    auto* cache = qe::TextureCache::getInstance();
    cache->waitForWorker();
    // Runs whatever a test left in the queue, while the fixture and the scene are still there. The
    // queue is empty for tests that never held completions.
    deliverAll();
    // Back to the scene manager's own poster.
    qe::SceneManager* sm = qe::SceneManager::getInstance();
    // The poster set by holdCompletions captures this fixture, so it has to be replaced before the
    // fixture is destroyed.
    cache->setMainThreadPoster([sm](std::function<void()> fn) { sm->runOnMainThread(std::move(fn)); });
    if (!assetDir_.empty()) std::filesystem::remove_all(assetDir_);
    GameTestEnv::TearDown();
  }

  // Completions wait in our queue until the test delivers them, one at a time.
  void holdCompletions() {
    qe::TextureCache::getInstance()->setMainThreadPoster([this](std::function<void()> fn) {
      // The cache may post from its worker thread while the test takes entries out on the main
      // thread, so both sides lock the queue.
      std::lock_guard<std::mutex> lock(mutex_);
      held_.push_back(std::move(fn));
    });
  }
  bool deliverOne() {
    std::function<void()> fn;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (held_.empty()) return false;
      fn = std::move(held_.front());
      held_.pop_front();
    }
    // Called after the lock is released: a completion that posts another one would otherwise block
    // on the same mutex.
    fn();
    return true;
  }
  void deliverAll() {
    while (deliverOne()) {
    }
  }

  static void cacheAllTextures() {
    for (const char* t : kTextures) ASSERT_NE(qe::TextureCache::getInstance()->addImage(t), nullptr) << t;
  }

  // An asset folder like the real one without the given files.
  void assetsWithout(const std::set<std::string>& missing) {
    // mkdtemp overwrites the X's in place with a unique suffix, so the template must be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/qarvo-loading-assets-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    assetDir_ = tmpl;
    for (const auto& entry : std::filesystem::directory_iterator(QARVO_ASSET_DIR)) {
      const std::string name = entry.path().filename().string();
      // Links instead of copies keep this quick, and removing the folder in TearDown deletes the
      // links but not the assets they point to.
      if (!missing.count(name)) std::filesystem::create_symlink(entry.path(), assetDir_ + "/" + name);
    }
    qe::FileUtils::getInstance()->setAssetRoot(assetDir_);
  }

  LoadingScene* start() {
    runScene(LoadingScene::createScene());
    EXPECT_EQ(scene()->getChildrenCount(), 1u);
    // Null when the scene has no child or the child is not a LoadingScene; callers assert on the
    // result.
    return scene()->getChildrenCount() ? dynamic_cast<LoadingScene*>(scene()->getChildren().at(0)) : nullptr;
  }

  // Delivers the held completions one by one, checking the label after each.
  void expectLabelAfterEachCompletion(LoadingScene* loading) {
    auto* cache = qe::TextureCache::getInstance();
    while (loading->getLoadedCount() < 18) {
      // Waiting here guarantees that a finished load has been posted, so an empty queue in
      // deliverOne means the screen is really stuck and not just early.
      cache->waitForWorker();
      const int before = loading->getLoadedCount();
      ASSERT_TRUE(deliverOne()) << "stuck after " << before << " completions";
      ASSERT_EQ(loading->getLoadedCount(), before + 1);
      // The table is zero-based, so the count before delivery indexes the label after it. With 2
      // done, the third completion shows kPercentAfter[2], "16%": 3 of 18 is 16.67 percent, cut to
      // a whole number.
      EXPECT_EQ(loading->getPercentLabel()->getString(), kPercentAfter[before]) << "completion " << before + 1;
    }
  }

  std::string assetDir_;
  std::mutex mutex_;
  std::deque<std::function<void()>> held_;
};

TEST_F(LoadingSceneTest, LabelCountsEveryCompletionThenTheBattleFollows) {
  holdCompletions();
  LoadingScene* loading = start();
  ASSERT_NE(loading, nullptr);
  // The atlas page and the craft's texture were loaded by the build itself.
  ASSERT_EQ(loading->getLoadedCount(), 2);
  EXPECT_EQ(loading->getPercentLabel()->getString(), kPercentAfter[1]);
  EXPECT_NE(loading->getChildByName("craft"), nullptr);
  expectLabelAfterEachCompletion(loading);

  step();  // the thumb's last short move
  // The thumb starts at 100 and moves 24 for each completion, so 18 completions bring it to 532.
  EXPECT_FLOAT_EQ(loading->getProgressThumb()->getPositionX(), 100 + 18 * 24);
  // One second on, the flip into the battle.
  advance(0.95f);
  // Still the plain scene just short of the full second; the next 0.1 s crosses it and the
  // transition becomes the running scene.
  EXPECT_EQ(scene()->getTypeName(), "Scene");
  advance(0.1f);
  auto* flip = dynamic_cast<qe::TransitionZoomFlip*>(scene());
  ASSERT_NE(flip, nullptr);
  EXPECT_FLOAT_EQ(flip->getDuration(), 1.0f);
  advance(1.1f);
  EXPECT_NE(scene()->getChildByTag<MainScen>(MainScen::kTag), nullptr);
}

TEST_F(LoadingSceneTest, MissingFilesStillCompleteAndTheBattleStillFollows) {
  // Without its model the craft is left out; failed textures count like loaded ones.
  assetsWithout({"1.c3b", "planeG.jpg", "boss.png", "tortoise.png"});
  holdCompletions();
  LoadingScene* loading = start();
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->getChildByName("craft"), nullptr);
  // One fewer than with all files present, because the craft's texture is not loaded during the
  // build when its model is missing. The label therefore starts at "5%" instead of "11%".
  ASSERT_EQ(loading->getLoadedCount(), 1);  // the atlas page only
  EXPECT_EQ(loading->getPercentLabel()->getString(), kPercentAfter[0]);
  expectLabelAfterEachCompletion(loading);
  // Covers the one-second wait and the one-second flip, with a little to spare for frame rounding.
  advance(2.2f);
  EXPECT_NE(scene()->getChildByTag<MainScen>(MainScen::kTag), nullptr);
}

TEST_F(LoadingSceneTest, AllCachedShowsFullAtOnceAndBuildsOnePooledObjectAFrame) {
  cacheAllTextures();
  LogCapture log;  // the sprite-frame cache starts empty, as when the screen is started by name
  // The pools are static and may already hold objects from earlier tests, so the checks below use
  // the growth since this point.
  const size_t fodder = EnemyController::_fodderPool.size(), leaders = EnemyController::_fodderLPool.size(),
               bigDudes = EnemyController::_bigDudePool.size(), missiles = BulletController::_missilePool.size(),
               bosses = EnemyController::_bossPool.size();
  LoadingScene* loading = start();
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->getLoadedCount(), 18);
  EXPECT_EQ(loading->getPercentLabel()->getString(), "100%");

  // The player's craft, outlined in black, above the progress display.
  auto* craft = dynamic_cast<EffectSprite3D*>(loading->getChildByName("craft"));
  ASSERT_NE(craft, nullptr);
  EXPECT_NE(craft->getModelPath().find("1.c3b"), std::string::npos) << craft->getModelPath();
  EXPECT_NE(craft->getTexturePath().find("planeG.jpg"), std::string::npos) << craft->getTexturePath();
  EXPECT_EQ(craft->getPosition(), qe::Vec2(320, 480 - 150));
  EXPECT_EQ(craft->getRotation3D(), qe::Vec3(-90, 0, 180));
  EXPECT_FLOAT_EQ(craft->getGlobalZOrder(), 1);
  Effect3DOutline* outline = nullptr;
  for (size_t i = 0; i < craft->getEffectCount(); ++i)
    if (auto* o = dynamic_cast<Effect3DOutline*>(craft->getEffect(i))) outline = o;
  ASSERT_NE(outline, nullptr);
  EXPECT_FLOAT_EQ(outline->getOutlineWidth(), 0.03f);
  EXPECT_EQ(outline->getOutlineColor(), qe::Vec3(0, 0, 0));

  // Frame by frame: the table's order, one object each.
  struct Stage {
    int frames;
    size_t fodder, leaders, bigDudes, missiles, bosses;
  };
  // Each row is a total frame count followed by the expected growth of the five pools. The kinds
  // fill one after another: 18 fodder, 3 leaders, 5 big dudes, 5 missiles and 1 boss make 32
  // objects in 32 frames. The row for frame 40 shows that nothing is added after that.
  const Stage stages[] = {{1, 1, 0, 0, 0, 0},  {17, 17, 0, 0, 0, 0}, {18, 18, 0, 0, 0, 0}, {19, 18, 1, 0, 0, 0},
                          {21, 18, 3, 0, 0, 0}, {26, 18, 3, 5, 0, 0}, {31, 18, 3, 5, 5, 0}, {32, 18, 3, 5, 5, 1},
                          {40, 18, 3, 5, 5, 1}};
  int done = 0;
  for (const Stage& s : stages) {
    // Stage frames are totals, so only the difference is stepped: from 1 to 17 that is 16 frames.
    step(s.frames - done);
    done = s.frames;
    SCOPED_TRACE(testing::Message() << "after frame " << done);
    EXPECT_EQ(EnemyController::_fodderPool.size() - fodder, s.fodder);
    EXPECT_EQ(EnemyController::_fodderLPool.size() - leaders, s.leaders);
    EXPECT_EQ(EnemyController::_bigDudePool.size() - bigDudes, s.bigDudes);
    EXPECT_EQ(BulletController::_missilePool.size() - missiles, s.missiles);
    EXPECT_EQ(EnemyController::_bossPool.size() - bosses, s.bosses);
  }
  // 40 frames are 2/3 of a 0.8 s turn about the vertical axis.
  EXPECT_NEAR(std::fmod(craft->getRotation3D().y + 360, 360), 300, 1);
  // The 33rd update stopped the preloading.
  EXPECT_EQ(LoadingScene::updatecount, 33);
  EXPECT_EQ(LoadingScene::m_curPreload_Boss_count, 1);

  for (const auto& line : log.lines) EXPECT_EQ(line.find("no sprite frame"), std::string::npos) << line;

  // Full from the first frame, so the flip starts one second in.
  step(60 - done - 1);
  EXPECT_EQ(scene()->getTypeName(), "Scene");
  step(2);
  EXPECT_EQ(scene()->getTypeName(), "TransitionZoomFlip");
}

TEST_F(LoadingSceneTest, SoundsOncePerRunAndMusicOnlyWhenSwitchedOn) {
  cacheAllTextures();
  for (bool musicOff : {false, true}) {
    SCOPED_TRACE(musicOff ? "isMusic true" : "isMusic false");
    // Cleared in each round, as the first one leaves it at 1 and the second would then load no
    // sounds at all.
    LoadingScene::audioloaded = 0;
    store()->setBoolForKey("isMusic", musicOff);
    audio()->clearCalls();
    ASSERT_NE(start(), nullptr);
    std::vector<std::string> calls;
    for (const auto& c : audio()->calls()) calls.push_back(c.op + " " + c.file + (c.loop ? " loop" : ""));
    std::vector<std::string> expected = {
        "preloadEffect explodeEffect.mp3", "preloadEffect hit.mp3", "preloadEffect boom2.mp3",
        "preloadEffect boom.mp3", "preloadBackgroundMusic Orbital Colossus_0.mp3"};
    // As elsewhere, a stored isMusic of true means off: the five preloads still happen, but the
    // pause and the start of the battle music do not.
    if (!musicOff) {
      expected.push_back("pauseBackgroundMusic ");
      expected.push_back("playBackgroundMusic Flux2.mp3 loop");
    }
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(LoadingScene::audioloaded, 1);

    // Shown again in the same run: nothing is loaded or started a second time.
    audio()->clearCalls();
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(audio()->calls().empty());
  }
  EXPECT_EQ(LoadingScene::particleloaded, 1);
}

TEST_F(LoadingSceneTest, ParticleDefinitionsAreRegisteredOncePerRunUnderTheirKeys) {
  struct Definition {
    const char* file;
    const char* key;
  };
  const Definition defs[] = {{"missileFlare.plist", "missileFlare"}, {"emission.plist", "emission"},
                             {"toonSmoke.plist", "toonSmoke"},       {"flare.plist", "flare"},
                             {"glow.plist", "glow"},                 {"debris.plist", "debris"},
                             {"emissionPart.plist", "emissionPart"}, {"engine.plist", "engine"}};
  ParticleManager* pm = ParticleManager::getInstance();
  // The registry lives as long as the process and the first half of this test needs it empty, so
  // the test can only run before anything else has registered these keys.
  for (const Definition& d : defs)
    if (pm->hasPlistData(d.key)) GTEST_SKIP() << "an earlier test in this process registered " << d.key;
  cacheAllTextures();

  // Registered already in this run: the screen leaves the registry alone.
  LoadingScene::particleloaded = 1;
  ASSERT_NE(start(), nullptr);
  for (const Definition& d : defs) EXPECT_FALSE(pm->hasPlistData(d.key)) << d.key;

  LoadingScene::particleloaded = 0;
  ASSERT_NE(start(), nullptr);
  EXPECT_EQ(LoadingScene::particleloaded, 1);
  for (const Definition& d : defs) {
    SCOPED_TRACE(d.key);
    const qe::ValueMap fromFile = qe::PlistReader::readDictionary(d.file);
    ASSERT_FALSE(fromFile.empty());
    // Comparing with a fresh read of the file shows that each key holds its own file's data and
    // not merely some data.
    EXPECT_TRUE(pm->GetPlistData(d.key) == fromFile);
  }
}

TEST_F(LoadingSceneTest, OnlyTheFirstBattleOfARunGoesThroughIt) {
  cacheAllTextures();
  // Taps the middle of card 0 on a new level page. An ASSERT in here leaves only the lambda, so
  // the checks after each call are what stop or fail the test.
  auto startLevelZero = [this] {
    runScene(LevelScene::create());
    qe::Node* card = findNamed(scene(), "card_0");
    ASSERT_NE(card, nullptr);
    const qe::Size size = card->getContentSize();
    const qe::Vec2 at = card->convertToWorldSpace(qe::Vec2(size.width / 2, size.height / 2));
    auto* events = qe::SceneManager::getInstance()->getEventDispatcher();
    events->dispatchTouchBegan(1, at);
    events->dispatchTouchEnded(1, at);
    step();
  };
  startLevelZero();
  ASSERT_EQ(scene()->getChildrenCount(), 1u);
  EXPECT_NE(dynamic_cast<LoadingScene*>(scene()->getChildren().at(0)), nullptr);
  advance(2.2f);
  EXPECT_NE(scene()->getChildByTag<MainScen>(MainScen::kTag), nullptr);

  // The first pass left audioloaded set, so this tap goes straight to the battle, which is there
  // after a single step without any waiting.
  startLevelZero();
  EXPECT_NE(scene()->getChildByTag<MainScen>(MainScen::kTag), nullptr);
  EXPECT_EQ(LoadingScene::updatecount, 33);  // no second preloading either
}

}  // namespace
