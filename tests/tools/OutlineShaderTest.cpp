// The generated outline shaders on real GL, on the models the game outlines: the rim must run
// unbroken round the model's silhouette. The models are flat-shaded, so a rim made by pushing
// each face along its own normal tears into separate shards with gaps between them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../engine/render/RenderTestUtil.h"
#include "effects/EffectSprite3D.h"
#include "craft/GameEntity.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace {

const std::string kAssets = QARVO_ASSET_DIR;

class OutlineShaderTest : public rt::GlRenderTest {
 protected:
  void SetUp() override {
    rt::GlRenderTest::SetUp();
    qe::FileUtils::getInstance()->setAssetRoot(kAssets);
    qe::FileUtils::getInstance()->setSearchPaths({"res"});
    renderer()->setClearColor(qe::Color4F(kSky.r / 255.f, kSky.g / 255.f, kSky.b / 255.f, 1));
  }
  void TearDown() override {
    qe::AutoreleasePool::current().drain();
    rt::GlRenderTest::TearDown();
  }
  static constexpr qe::Color4B kSky{40, 150, 220, 255};
};

struct Outlined {
  const char* model;
  const char* texture;
  float scale, width;
  qe::Vec3 rotation;
};

TEST_F(OutlineShaderTest, RimRunsUnbrokenRoundEachOutlinedModel) {
  // As the pickups, the missile and the loading screen's craft are shown; each seen at a few
  // turns of its spin.
  const Outlined cases[] = {
      {"coin2.obj", "coin2.jpg", 0.5f, 0.02f, {270, 80, 180}},
      {"footbal.c3b", "footbal.png", 0.4f, 0.02f, {270, 80, 180}},
      {"daodan0.obj", "daodan0.png", 0.13f, 0.01f, {0, 0, 0}},
      {"1.c3b", "planeG.jpg", 1.0f, 0.03f, {-90, 0, 180}},
  };
  for (const Outlined& c : cases) {
    for (float spin : {0.f, 35.f, 70.f}) {
      SCOPED_TRACE(std::string(c.model) + " turned by " + std::to_string(int(spin)));
      qe::RefPtr<qe::Scene> scene = qe::Scene::create();
      EffectSprite3D* m = EffectSprite3D::createFromObjFileAndTexture(c.model, c.texture);
      ASSERT_NE(m, nullptr);
      m->setScale(c.scale);
      m->setRotation3D(c.rotation + qe::Vec3(0, spin, 0));
      m->setPosition(320, 480);
      GameEntity::UseOutlineEffect(m, c.width, qe::Color3B(0, 0, 0));
      scene->addChild(m);
      rt::beginDesignFrame(renderer());
      scene->visit(*renderer(), qe::Mat4{}, 0);
      renderer()->render();
      qe::PixelBuffer px = frame();
      renderer()->endFrame();

      // From the model's centre outwards, ray by ray: the last pixel before the background
      // is the rim's black.
      auto isSky = [&](int x, int y) { return rt::near(pixel(px, x, y), kSky, 12); };
      ASSERT_FALSE(isSky(320, 480)) << "nothing drawn at the model's centre";
      int rays = 0, rimmed = 0;
      for (int deg = 0; deg < 360; deg += 3) {
        const float a = float(deg) * 0.017453292f;
        int x = 320, y = 480, lastX = x, lastY = y;
        for (float r = 0; r < 300; r += 0.5f) {
          x = int(std::lround(320 + r * std::cos(a))), y = int(std::lround(480 + r * std::sin(a)));
          if (isSky(x, y)) break;
          lastX = x, lastY = y;
        }
        qe::Color4B edge = pixel(px, lastX, lastY);
        ++rays;
        rimmed += edge.r < 50 && edge.g < 50 && edge.b < 50;
      }
      EXPECT_GE(rimmed, rays * 95 / 100) << rimmed << " of " << rays << " rays leave the model through its rim";
    }
  }
}

}  // namespace
