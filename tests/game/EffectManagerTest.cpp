#include <memory>

#include "effects/EffectManager.h"
#include "EnemyStage.h"
#include "engine/2d/Sprite.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/NullBackend.h"
#include "engine/render/Renderer.h"

namespace {

class EffectManagerTest : public EnemyStage {
 protected:
  void SetUp() override {
    EnemyStage::SetUp();
    // Pools outlive battles (and test cases); these cases count from empty pools.
    EffectManager::_smallExplPool.clear();
    EffectManager::_bigExplPool.clear();
    EffectManager::_conExplPool.clear();
    EffectManager::_con1ExplPool.clear();
    EffectManager::_conEnumeSpear.clear();
  }
  // Effect children of the layer, in draw order.
  std::vector<qe::Node*> effectsOnLayer() const {
    std::vector<qe::Node*> out;
    for (qe::Node* c : layer()->getChildren())
      if (EffectManager::showing().contains(c)) out.push_back(c);
    return out;
  }
};

// One table for the five kinds: each request shows an effect at its z-order and returns it
// to its own pool after its display time; the next request shows the same object again.
TEST_F(EffectManagerTest, EachKindShowsAtItsZOrderAndComesBackAfterItsTime) {
  struct Kind {
    const char* name;
    void (*request)(qe::Vec2);
    size_t (*poolSize)();
    qe::Node* (*poolBack)();
    int z;
    float seconds;
  } kinds[] = {
      {"small", EffectManager::createExplosion, [] { return EffectManager::_smallExplPool.size(); },
       []() -> qe::Node* { return EffectManager::_smallExplPool.back(); }, 7, 1.5f},
      {"big", EffectManager::createBigExplosion, [] { return EffectManager::_bigExplPool.size(); },
       []() -> qe::Node* { return EffectManager::_bigExplPool.back(); }, 6, 1.2f},
      {"coin", EffectManager::createCoiExplosion, [] { return EffectManager::_conExplPool.size(); },
       []() -> qe::Node* { return EffectManager::_conExplPool.back(); }, 7, 1.2f},
      {"coin1", EffectManager::createCoi1Explosion, [] { return EffectManager::_con1ExplPool.size(); },
       []() -> qe::Node* { return EffectManager::_con1ExplPool.back(); }, 7, 1.2f},
      {"spear", [](qe::Vec2 p) { EffectManager::createEnumeSpear("power.png", p); },
       [] { return EffectManager::_conEnumeSpear.size(); },
       []() -> qe::Node* { return EffectManager::_conEnumeSpear.back(); }, 7, 1.2f},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    k.request({100, 200});
    ASSERT_EQ(effectsOnLayer().size(), 1u);
    qe::Node* shown = effectsOnLayer()[0];
    EXPECT_EQ(shown->getLocalZOrder(), k.z);
    EXPECT_EQ(shown->getPosition(), qe::Vec2(100, 200));
    EXPECT_EQ(k.poolSize(), 0u);

    advance(k.seconds - 0.1f);
    EXPECT_EQ(shown->getParent(), layer());
    advance(0.15f);
    EXPECT_EQ(shown->getParent(), nullptr);
    ASSERT_EQ(k.poolSize(), 1u);
    EXPECT_EQ(k.poolBack(), shown);

    k.request({300, 400});
    EXPECT_EQ(shown->getParent(), layer());
    EXPECT_EQ(shown->getPosition(), qe::Vec2(300, 400));
    EXPECT_EQ(k.poolSize(), 0u);
    advance(k.seconds + 0.1f);
  }
}

// Requested from inside a frame, as the collision pass and the craft's deaths do, an effect
// is on screen for exactly its time at 60 fps: 90 frames for 1.5 s, 72 for 1.2 s.
TEST_F(EffectManagerTest, AnEffectRequestedDuringAFrameShowsItsWholeTime) {
  struct Kind { const char* name; void (*request)(qe::Vec2); int frames; } kinds[] = {
      {"small", EffectManager::createExplosion, 90},
      {"big", EffectManager::createBigExplosion, 72},
      {"coin", EffectManager::createCoiExplosion, 72},
      {"spear", [](qe::Vec2 p) { EffectManager::createEnumeSpear("power.png", p); }, 72},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    stepCalling([&] { k.request({100, 200}); });
    ASSERT_EQ(effectsOnLayer().size(), 1u);
    qe::Node* shown = effectsOnLayer()[0];
    int frames = 0;
    while (shown->getParent() && frames < 200) {
      step();
      ++frames;
    }
    EXPECT_EQ(frames, k.frames);
  }
}

TEST_F(EffectManagerTest, OverlappingRequestsBuildSeveralAndTheLastBackIsReusedFirst) {
  EffectManager::createBigExplosion({10, 10});
  advance(0.2f);
  EffectManager::createBigExplosion({20, 20});
  advance(0.2f);
  EffectManager::createBigExplosion({30, 30});
  std::vector<qe::Node*> built = effectsOnLayer();
  ASSERT_EQ(built.size(), 3u);
  advance(1.3f);
  ASSERT_EQ(EffectManager::_bigExplPool.size(), 3u);
  qe::Node* third = nullptr;
  for (qe::Node* e : built)
    if (e->getPosition() == qe::Vec2(30, 30)) third = e;
  EXPECT_EQ(EffectManager::_bigExplPool.back(), third);
  EffectManager::createBigExplosion({50, 50});
  EXPECT_EQ(third->getParent(), layer());
  EXPECT_EQ(EffectManager::_bigExplPool.size(), 2u);
}

TEST_F(EffectManagerTest, BigExplosionsDrawBelowSmallOnesAndBursts) {
  EffectManager::createExplosion({0, 0});
  EffectManager::createBigExplosion({0, 0});
  EffectManager::createCoiExplosion({0, 0});
  std::vector<qe::Node*> order = effectsOnLayer();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_NE(dynamic_cast<BigExplosion*>(order[0]), nullptr);
}

TEST_F(EffectManagerTest, APooledNamedSpriteKeepsTheFrameItWasBuiltWith) {
  EffectManager::createEnumeSpear("power.png", {0, 0});
  advance(1.3f);
  ASSERT_EQ(EffectManager::_conEnumeSpear.size(), 1u);
  EnumeSpear* pooled = EffectManager::_conEnumeSpear.back();
  EffectManager::createEnumeSpear("c2.png", {0, 0});
  EXPECT_EQ(pooled->getParent(), layer());
  EXPECT_EQ(pooled->getFrameName(), "power.png");
}

// Without a registered layer nothing is built; and when the registered layer leaves the
// stage with effects still showing, those go back to their pools (they used to be lost with
// the layer's pending callbacks) and the registration is cleared (a later request used to
// reach the freed layer).
TEST_F(EffectManagerTest, LayerGoingAwayReclaimsShowingEffectsAndClearsTheRegistration) {
  EffectManager::createExplosion({100, 100});
  EffectManager::createCoiExplosion({100, 100});
  ASSERT_EQ(EffectManager::showing().size(), 2u);

  layer()->removeFromParent();  // the battle ends: its layer leaves the stage and is freed
  step(1);
  EXPECT_EQ(EffectManager::getLayer(), nullptr);
  EXPECT_EQ(EffectManager::showing().size(), 0u);
  ASSERT_EQ(EffectManager::_smallExplPool.size(), 1u);
  ASSERT_EQ(EffectManager::_conExplPool.size(), 1u);
  qe::Node* small = EffectManager::_smallExplPool.back();
  CoilnExplosion* coin = EffectManager::_conExplPool.back();
  EXPECT_EQ(small->getParent(), nullptr);

  // No layer: requests change nothing (and touch no freed memory).
  EffectManager::createExplosion({1, 1});
  EffectManager::createBigExplosion({1, 1});
  EXPECT_EQ(EffectManager::_smallExplPool.size(), 1u);
  EXPECT_EQ(EffectManager::_bigExplPool.size(), 0u);

  // The next battle's layer gets the reclaimed effects, the burst's sprite back at rest.
  qe::Layer* next = qe::Layer::create();
  scene()->addChild(next);
  EffectManager::setLayer(next);
  EffectManager::createExplosion({5, 5});
  EffectManager::createCoiExplosion({5, 5});
  EXPECT_EQ(small->getParent(), next);
  EXPECT_EQ(coin->getParent(), next);
  advance(0.8f);
  for (qe::Node* c : coin->getChildren()) EXPECT_NEAR(c->getPositionY(), 120, 0.5);
  advance(1.f);
  EXPECT_EQ(EffectManager::_smallExplPool.size(), 1u);
  EXPECT_EQ(EffectManager::_conExplPool.size(), 1u);
}

// Real GL: every kind leaves a visible mark around where it was requested on a plain dark
// ground, a few frames in, and nothing elsewhere.
class EffectManagerTest_Gl : public EnemyStage {
 protected:
  void beforeAssets() override {
    context_ = qe::EglOffscreenContext::create(640, 960);
    if (!context_) GTEST_SKIP() << "no offscreen EGL on this machine";
    qe::Renderer::getInstance()->setBackend(context_->makeBackend());
    qe::Renderer::getInstance()->setClearColor(qe::Color4F(0.05f, 0.05f, 0.1f, 1));
  }
  void TearDown() override {
    EnemyStage::TearDown();
    // Back to the null renderer the other tests expect, before the context goes.
    qe::Renderer::getInstance()->setBackend(std::make_unique<qe::NullBackend>());
    context_.reset();
  }
  // Pixels clearly brighter than the ground inside the square of half-size r about p.
  static size_t litPixels(qe::Vec2 p, int r) {
    qe::PixelBuffer px;
    if (!qe::Renderer::getInstance()->readPixels(px)) return 0;
    size_t n = 0;
    for (int y = static_cast<int>(p.y) - r; y <= static_cast<int>(p.y) + r; ++y)
      for (int x = static_cast<int>(p.x) - r; x <= static_cast<int>(p.x) + r; ++x) {
        const qe::Color4B c = px.atBottomUp(x, y);
        n += c.r + c.g + c.b > 150;
      }
    return n;
  }
  std::unique_ptr<qe::EglOffscreenContext> context_;
};

TEST_F(EffectManagerTest_Gl, EveryKindShowsWhereItWasRequested) {
  struct Kind {
    const char* name;
    void (*request)(qe::Vec2);
  } kinds[] = {
      {"small", EffectManager::createExplosion},
      {"big", EffectManager::createBigExplosion},
      {"coin", EffectManager::createCoiExplosion},
      {"coin1", EffectManager::createCoi1Explosion},
      {"spear", [](qe::Vec2 p) { EffectManager::createEnumeSpear("power.png", p); }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    step(1);
    ASSERT_EQ(litPixels({320, 480}, 150), 0u);
    k.request({320, 400});
    step(6);
    EXPECT_GT(litPixels({320, 480}, 150), 100u);
    EXPECT_EQ(litPixels({100, 850}, 60), 0u);
    advance(2.f);
  }
}

}  // namespace
