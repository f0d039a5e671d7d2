// The three stock transitions as a player sees them, read back from real GL frames, and
// their snapshot targets freed when they end.
#include "../render/RenderTestUtil.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transitions.h"

using namespace qe;
using rt::near;
using rt::str;

namespace {

const Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

Scene* filled(Color4B c) {
  Scene* s = Scene::create();
  s->addChild(LayerColor::create(c));
  return s;
}

// Runs a red scene, starts `make(blue scene)` and stops at the given progress.
template <class Base>
class TransitionFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    sm = SceneManager::getInstance();
    sm->setRenderer(this->renderer());
    sm->runWithScene(filled(kRed));
    sm->step(1.0f / 60);
  }
  void TearDown() override {
    SceneManager::destroyInstance();
    Base::TearDown();
  }
  TransitionScene* start(TransitionScene* t) {
    blue = t->getInScene();
    sm->replaceScene(t);
    sm->step(0);
    return t;
  }
  void stepTo(TransitionScene* t, float progress) {
    sm->step(progress * t->getDuration() - t->getProgress() * t->getDuration());
    ASSERT_NEAR(t->getProgress(), progress, 1e-4);
  }
  SceneManager* sm = nullptr;
  Scene* blue = nullptr;
};

using TransitionsTest_Gl = TransitionFixture<rt::GlRenderTest>;
using TransitionsTest = TransitionFixture<rt::NullRenderTest>;

}  // namespace

TEST_F(TransitionsTest_Gl, CrossFadeMixesTheOldSceneOutOverTheNew) {
  auto* t = start(TransitionCrossFade::create(1, filled(kBlue)));
  struct Case {
    float progress;
    Color4B want;
  };
  for (Case c : {Case{0, kRed}, Case{0.5f, Color4B(128, 0, 127, 255)}, Case{0.75f, Color4B(64, 0, 191, 255)}}) {
    stepTo(t, c.progress);
    auto px = frame();
    for (Vec2 p : {Vec2(5, 5), Vec2(320, 480), Vec2(634, 954)})
      EXPECT_TRUE(near(pixel(px, int(p.x), int(p.y)), c.want, 3))
          << c.progress << " at " << p.x << "," << p.y << ": " << str(pixel(px, int(p.x), int(p.y)));
  }
}

TEST_F(TransitionsTest_Gl, TilesVanishFromTheTopRightCornerFirst) {
  auto* t = start(TransitionFadeTiles::create(1, filled(kBlue)));
  stepTo(t, 0.3f);
  auto px = frame();
  // Top-right tile gone, bottom-left untouched, a tile in between part-way (shrunk: its
  // corner shows the new scene, its centre still the old one, dimmed).
  EXPECT_TRUE(near(pixel(px, 620, 940), kBlue)) << str(pixel(px, 620, 940));
  EXPECT_TRUE(near(pixel(px, 20, 20), kRed)) << str(pixel(px, 20, 20));
  const int col = 5, row = 10;
  float tp = TransitionFadeTiles::tileProgress(col, row, 0.3f);
  ASSERT_GT(tp, 0.05f);
  ASSERT_LT(tp, 0.95f);
  Color4B centre = pixel(px, col * 64 + 32, row * 64 + 32), corner = pixel(px, col * 64 + 1, row * 64 + 1);
  EXPECT_GT(centre.r, 10) << str(centre);
  EXPECT_GT(centre.b, 10) << str(centre);
  EXPECT_TRUE(near(corner, kBlue)) << str(corner);
  // The sweep runs diagonally: each tile goes no earlier than the one above-right of it.
  for (int c = 0; c + 1 < TransitionFadeTiles::kColumns; ++c)
    for (int r = 0; r + 1 < TransitionFadeTiles::kRows; ++r)
      EXPECT_GE(TransitionFadeTiles::tileProgress(c + 1, r + 1, 0.4f), TransitionFadeTiles::tileProgress(c, r, 0.4f));
}

TEST_F(TransitionsTest_Gl, ZoomFlipTurnsTheOldSceneAwayThenTheNewOneIn) {
  auto* t = start(TransitionZoomFlip::create(1, filled(kBlue)));
  struct Case {
    float progress;
    Color4B centre;
    bool edgesBlack;  // zoomed out: the screen's left and right edges are bare
  };
  for (Case c : {Case{0, kRed, false}, Case{0.3f, kRed, true}, Case{0.7f, kBlue, true}, Case{1.0f, kBlue, false}}) {
    if (c.progress >= 1) {
      sm->step(1);  // ends: the new scene runs on its own
      EXPECT_EQ(sm->getRunningScene(), blue);
    } else {
      stepTo(t, c.progress);
    }
    auto px = frame();
    EXPECT_TRUE(near(pixel(px, 320, 480), c.centre)) << c.progress << ": " << str(pixel(px, 320, 480));
    for (int x : {3, 636})
      EXPECT_EQ(near(pixel(px, x, 480), kBlack), c.edgesBlack) << c.progress << " x " << x << ": "
                                                                << str(pixel(px, x, 480));
  }
  // Edge-on halfway: only a sliver down the middle.
  bool in = false;
  float deg = 0, scale = 0;
  TransitionZoomFlip::pose(0.5f, in, deg, scale);
  EXPECT_TRUE(in);
  EXPECT_FLOAT_EQ(deg, -90);
  EXPECT_FLOAT_EQ(scale, 0.5f);
}

TEST_F(TransitionsTest, EachEndsWithTheNewSceneRunningAndItsSnapshotFreed) {
  size_t baseline = null->liveTextureCount();
  struct Case {
    const char* name;
    TransitionScene* (*make)(Scene*);
  };
  const Case cases[] = {
      {"tiles", [](Scene* s) -> TransitionScene* { return TransitionFadeTiles::create(1, s); }},
      {"cross-fade", [](Scene* s) -> TransitionScene* { return TransitionCrossFade::create(1, s); }},
      {"zoom-flip", [](Scene* s) -> TransitionScene* { return TransitionZoomFlip::create(1, s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* t = start(c.make(filled(kBlue)));
    sm->step(0.5f);
    EXPECT_EQ(sm->getRunningScene(), t);
    sm->step(0.6f);
    EXPECT_EQ(sm->getRunningScene(), blue);
    sm->step(1.0f / 60);
    EXPECT_EQ(null->liveTextureCount(), baseline);
  }
  EXPECT_EQ(TransitionCrossFade::create(1, nullptr), nullptr);
}
