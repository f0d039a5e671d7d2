// Image decoding, the texture cache's loads, and background loads completing on the main
// thread inside a frame step.
#include <filesystem>
#include <fstream>
#include <thread>

#include "../render/RenderTestUtil.h"
#include "engine/base/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

using namespace qe;

namespace {

// Exercises the texture cache against real files in a temporary directory, with a null renderer
// that keeps each texture's storage where a test can inspect it. Synchronous loads return the
// texture or null directly. Background loads take three stages: the request, the worker's decode,
// which waitForWorker lets finish, and the completion callback, which runs in a later SceneManager
// step. That is why the fixture starts a scene, and why tests wait first and step second before
// looking at results.
class TextureCacheTest : public rt::NullRenderTest {
 protected:
  void SetUp() override {
    rt::NullRenderTest::SetUp();
    FileUtils::getInstance()->setAssetRoot(dir.path);
    FileUtils::getInstance()->setSearchPaths({});
    // 3x2 with one see-through texel; a 4x4 JPEG; a damaged PNG.
    std::vector<uint8_t> px(3 * 2 * 4, 255);
    // Only the first texel changes; the other five stay opaque white. One alpha below 255 is
    // enough for the image to count as having alpha.
    px[0] = 200, px[1] = 100, px[2] = 0, px[3] = 128;
    ASSERT_TRUE(writePng(dir.file("a.png"), 3, 2, px.data()));
    std::vector<uint8_t> grey(4 * 4 * 4, 90);
    ASSERT_TRUE(writeJpeg(dir.file("b.jpg"), 4, 4, grey.data()));
    // The text starts with a valid PNG signature, so this file is found and recognised but fails
    // in decoding, a different failure from a file that does not exist.
    std::ofstream(dir.file("broken.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n but then nothing useful";
    SceneManager::getInstance()->runWithScene(Scene::create());
  }
  void TearDown() override {
    // Order matters here: the worker finishes first, so that the step can run its completions
    // while the cache, the scene manager and the renderer still exist. Only then are the textures
    // dropped and the singletons destroyed.
    TextureCache::getInstance()->waitForWorker();
    SceneManager::getInstance()->step(0);  // run what the worker posted
    TextureCache::getInstance()->removeAll();
    SceneManager::destroyInstance();
    FileUtils::destroyInstance();
    rt::NullRenderTest::TearDown();
  }
  rt::TempDir dir;
};

}  // namespace

TEST_F(TextureCacheTest, LoadsPngAndJpegOnceAndReportsBadFiles) {
  auto* cache = TextureCache::getInstance();
  Texture2D* a = cache->addImage("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getPixelsWide(), 3);
  EXPECT_EQ(a->getPixelsHigh(), 2);
  EXPECT_TRUE(a->hasAlpha());
  EXPECT_TRUE(a->hasPremultipliedAlpha());
  // Stored premultiplied: (200, 100, 0) at alpha 128.
  const auto* stored = null->texture(a->getName());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->width, 3);
  // Each colour channel is scaled by alpha/255: 200 * 128 / 255 is about 100.4, stored as 100, and
  // 100 * 128 / 255 is about 50.2, stored as 50. Alpha itself is unchanged.
  EXPECT_EQ((std::vector<uint8_t>(stored->rgba.begin(), stored->rgba.begin() + 4)),
            (std::vector<uint8_t>{100, 50, 0, 128}));

  Texture2D* b = cache->addImage("b.jpg");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->hasAlpha());
  EXPECT_EQ(b->getContentSize(), Size(4, 4));

  // The short name and the full path must lead to the same object. The count of 2 below shows that
  // neither lookup added a second entry.
  EXPECT_EQ(cache->addImage("a.png"), a);
  EXPECT_EQ(cache->getTextureForKey("a.png"), a);
  EXPECT_EQ(cache->getTextureForKey(dir.file("a.png")), a);
  EXPECT_EQ(cache->getTextureCount(), 2u);

  rt::LogCapture log;
  EXPECT_EQ(cache->addImage("missing.png"), nullptr);
  EXPECT_TRUE(log.contains("missing.png", "not found")) << log.all();
  EXPECT_EQ(cache->addImage("broken.png"), nullptr);
  EXPECT_TRUE(log.contains("broken.png", "image")) << log.all();
  EXPECT_EQ(cache->getTextureCount(), 2u);

  // A file asked for again and again (a picture at every shot) is reported the first time
  // only; once it has loaded, a later failure is news again.
  const size_t reported = log.lines.size();
  // Ten more failing requests, five for each file, must still return null but add no log line.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("broken.png"), nullptr);
  }
  EXPECT_EQ(log.lines.size(), reported) << log.all();
  // A good image under the missing name lets the load succeed, which rearms the report for that
  // name.
  std::filesystem::copy_file(dir.file("a.png"), dir.file("missing.png"));
  EXPECT_NE(cache->addImage("missing.png"), nullptr);
  // The cached texture has to go as well as the file; otherwise the next addImage would be
  // answered from the cache and never notice that the file is gone.
  cache->removeTextureForKey("missing.png");
  std::filesystem::remove(dir.file("missing.png"));
  EXPECT_EQ(cache->addImage("missing.png"), nullptr);
  EXPECT_EQ(log.lines.size(), reported + 1) << log.all();
  EXPECT_TRUE(log.lines.back().find("missing.png") != std::string::npos) << log.all();

  cache->removeAll();
  EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
}

TEST_F(TextureCacheTest, BackgroundLoadsCompleteOnceEachInsideAFrameStepFailuresIncluded) {
  auto* cache = TextureCache::getInstance();
  std::vector<std::pair<int, Texture2D*>> done;
  const std::thread::id mainThread = std::this_thread::get_id();
  bool offMainThread = false;
  // n is captured by value because the callback outlives this call. The rest is captured by
  // reference, so those locals must live until the completions have run.
  auto request = [&](const char* file, int n) {
    cache->addImageAsync(file, [&, n](Texture2D* t) {
      offMainThread |= std::this_thread::get_id() != mainThread;
      done.emplace_back(n, t);
    });
  };
  rt::LogCapture log;
  request("a.png", 1);
  request("missing.png", 2);
  request("a.png", 3);  // shares the first decode
  request("broken.png", 4);
  request("b.jpg", 5);
  // Pending loads are counted by file, not by request: five requests, but the two for a.png share
  // one entry.
  EXPECT_EQ(cache->getPendingCount(), 4u);

  cache->waitForWorker();
  EXPECT_TRUE(done.empty()) << "completions must wait for the main thread";
  SceneManager::getInstance()->step(1.0f / 60);
  EXPECT_FALSE(offMainThread);
  ASSERT_EQ(done.size(), 5u);
  std::vector<int> order;
  for (auto& d : done) order.push_back(d.first);
  // Request 3 completes along with request 1, ahead of request 2, because both wait on the same
  // decode. The other files follow in the order they were asked for.
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 4, 5}));
  Texture2D* a = cache->getTextureForKey("a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(done[0].second, a);
  EXPECT_EQ(done[1].second, a);
  EXPECT_EQ(done[2].second, nullptr);
  EXPECT_EQ(done[3].second, nullptr);
  EXPECT_EQ(done[4].second, cache->getTextureForKey("b.jpg"));
  EXPECT_TRUE(log.contains("missing.png")) << log.all();
  EXPECT_TRUE(log.contains("broken.png")) << log.all();
  EXPECT_EQ(cache->getPendingCount(), 0u);

  // Cached already: completes at once, during the request.
  done.clear();
  request("b.jpg", 6);
  // No step lies between the request and this check, so the callback must have run inside
  // addImageAsync.
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].second, cache->getTextureForKey("b.jpg"));
}

TEST_F(TextureCacheTest, HeldLoadsCompleteOnlyWhenDeliveredInRequestOrder) {
  auto* cache = TextureCache::getInstance();
  SceneManager* sm = SceneManager::getInstance();
  std::vector<int> done;
  auto request = [&](const char* file, int n) { cache->addImageAsync(file, [&, n](Texture2D*) { done.push_back(n); }); };
  cache->setDelivery(TextureCache::Delivery::Held);
  rt::LogCapture log;
  request("a.png", 1);
  request("missing.png", 2);
  request("a.png", 3);
  request("b.jpg", 4);
  request("broken.png", 5);
  cache->waitForWorker();
  sm->step(1.0f / 60);
  EXPECT_TRUE(done.empty()) << "a held decode completed without being delivered";

  // One file: both of its requests; waiting for the decode if need be.
  EXPECT_EQ(cache->deliverLoads(1, true), (std::vector<std::string>{"a.png"}));
  sm->step(1.0f / 60);
  EXPECT_EQ(done, (std::vector<int>{1, 3}));
  EXPECT_NE(cache->getTextureForKey("a.png"), nullptr);
  // Of the four files, missing.png, b.jpg and broken.png are still held; a held load stays pending
  // even though its decode is finished.
  EXPECT_EQ(cache->getPendingCount(), 3u);
  // The limit counts files, and a failed load uses up a place like any other. Not waiting is
  // enough here because waitForWorker above already let the decodes finish.
  EXPECT_EQ(cache->deliverLoads(2, false), (std::vector<std::string>{"missing.png", "b.jpg"}));
  sm->step(1.0f / 60);
  EXPECT_EQ(done, (std::vector<int>{1, 3, 2, 4}));

  // Back to completing as decoded: what was held goes at once, later loads by themselves.
  cache->setDelivery(TextureCache::Delivery::AsFinished);
  sm->step(1.0f / 60);
  EXPECT_EQ(done, (std::vector<int>{1, 3, 2, 4, 5}));
  EXPECT_TRUE(cache->deliverLoads(SIZE_MAX, true).empty());
  // Without this the request would be answered from the cache and would not show that a new decode
  // completes without deliverLoads.
  cache->removeTextureForKey("b.jpg");
  request("b.jpg", 6);
  cache->waitForWorker();
  sm->step(1.0f / 60);
  EXPECT_EQ(done.back(), 6);
  EXPECT_EQ(cache->getPendingCount(), 0u);
}

TEST_F(TextureCacheTest, ASceneManagerThatGoesWithLoadsInFlightDropsThemAndANewOneLoadsAfresh) {
  auto* cache = TextureCache::getInstance();
  int stale = 0;
  for (const char* f : {"a.png", "b.jpg", "broken.png", "missing.png"})
    cache->addImageAsync(f, [&](Texture2D*) { ++stale; });
  // Gone with decodes queued or running: their completions had nowhere to go.
  SceneManager::destroyInstance();
  EXPECT_EQ(cache->getPendingCount(), 0u);

  SceneManager::getInstance()->runWithScene(Scene::create());
  Texture2D* got = nullptr;
  int fresh = 0;
  // Asks for one of the files dropped above, so a leftover entry for it would swallow this
  // request.
  cache->addImageAsync("a.png", [&](Texture2D* t) {
    got = t;
    ++fresh;
  });
  cache->waitForWorker();
  SceneManager::getInstance()->step(1.0f / 60);
  EXPECT_EQ(stale, 0);
  ASSERT_EQ(fresh, 1) << "a request after the old manager went must not wait on a dropped decode";
  EXPECT_EQ(got, cache->getTextureForKey("a.png"));
}

TEST_F(TextureCacheTest, RemovingUnusedTexturesKeepsWhatIsHeldAndFreesTheRest) {
  auto* cache = TextureCache::getInstance();
  std::vector<uint8_t> px(8 * 8 * 4, 255);
  ASSERT_TRUE(writePng(dir.file("c.png"), 8, 8, px.data()));
  Texture2D* a = cache->addImage("a.png");
  Texture2D* b = cache->addImage("b.jpg");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Read now, because b is dangling once removeUnusedTextures has freed it.
  const uint32_t bName = b->getName();
  RefPtr<Texture2D> held(a);  // as a sprite would
  // Not yet released by the frame's pool: it may still be in use this frame.
  EXPECT_EQ(cache->removeUnusedTextures(), 0u);
  // Drops the pool's references. Afterwards b.jpg is kept by the cache alone, while a.png also has
  // the reference in held.
  AutoreleasePool::current().drain();

  std::vector<Texture2D*> arrived;
  cache->addImageAsync("c.png", [&](Texture2D* t) { arrived.push_back(t); });
  // Taken with c.png still in flight: its texture is not counted yet, so the difference below
  // comes from b.jpg alone.
  const size_t live = null->liveTextureCount();
  EXPECT_EQ(cache->removeUnusedTextures(), 1u);
  EXPECT_EQ(cache->getTextureForKey("a.png"), a);
  EXPECT_EQ(cache->getTextureForKey("b.jpg"), nullptr);
  EXPECT_EQ(null->texture(bName), nullptr) << "its storage is freed, not just forgotten";
  EXPECT_EQ(null->liveTextureCount(), live - 1);

  // A load in flight is not disturbed, and a removed file loads again on request.
  cache->waitForWorker();
  SceneManager::getInstance()->step(0);
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0], cache->getTextureForKey("c.png"));
  ASSERT_NE(arrived[0], nullptr);
  Texture2D* again = cache->addImage("b.jpg");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getPixelsWide(), 4);
  // The three are a.png, kept throughout, c.png from the background load, and the reloaded b.jpg.
  EXPECT_EQ(cache->getTextureCount(), 3u);
}
