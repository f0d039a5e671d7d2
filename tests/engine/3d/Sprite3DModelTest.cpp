// The 3D sprite: created from model files, drawn as a depth-tested mesh with its displayed
// colour, opacity and global z-order; bad files give null and a log line.
#include <gtest/gtest.h>

#include <fstream>

#include "../render/RenderTestUtil.h"
#include "engine/3d/MeshLoader.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/FileUtils.h"
#include "engine/base/JsonWriter.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

using namespace qe;

namespace {

// A square facing the camera, 2 units wide, centred on the origin.
const char* kSquareObj =
    "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n";

void writeFiles(const rt::TempDir& dir) {
  std::ofstream(dir.file("sq.obj")) << kSquareObj;
  std::ofstream(dir.file("broken.obj")) << "v 0 0 0\nf 1 2 3\n";
  std::vector<uint8_t> white(4 * 4 * 4, 255);
  writePng(dir.file("white.png"), 4, 4, white.data());
}

template <class Base>
class Sprite3DFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    writeFiles(dir);
    FileUtils::getInstance()->setAssetRoot(dir.path);
    FileUtils::getInstance()->setSearchPaths({});
  }
  void TearDown() override {
    AutoreleasePool::current().drain();
    MeshLoader::purgeCache();
    TextureCache::getInstance()->removeAll();
    FileUtils::destroyInstance();
    Base::TearDown();
  }
  rt::TempDir dir;
};

using Sprite3DModelTest = Sprite3DFixture<rt::NullRenderTest>;
using Sprite3DModelTest_Gl = Sprite3DFixture<rt::GlRenderTest>;

}  // namespace

TEST_F(Sprite3DModelTest, DrawsItsMeshWithDisplayedColourOpacityAndGlobalOrder) {
  RefPtr<Scene> scene = Scene::create();
  Sprite3D* s = Sprite3D::create("sq.obj", "white.png");
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->getTexture(), nullptr);
  s->setPosition(100, 200);
  s->setScale(30);
  s->setColor(Color3B(255, 0, 0));
  s->setOpacity(51);
  s->setGlobalZOrder(2);
  Sprite3D* other = Sprite3D::create("sq.obj");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->getMesh(), s->getMesh());  // one mesh per model file
  scene->addChild(s);
  scene->addChild(other);

  rt::beginDesignFrame(renderer());
  scene->visit(*renderer(), Mat4{}, 0);
  renderer()->render();
  renderer()->endFrame();

  ASSERT_EQ(null->commands().size(), 2u);
  // `other` was added later but sits at global order 0: drawn first.
  EXPECT_EQ(null->commands()[1].globalOrder, 2.0f);
  auto* cmd = static_cast<const MeshCommand*>(null->commands()[1].command);
  EXPECT_EQ(cmd->getMesh(), s->getMesh());
  EXPECT_EQ(cmd->getColor(), Color4F(1, 0, 0, 0.2f));
  Vec3 corner = cmd->getTransform().transformPoint(Vec3(1, 1, 0));
  EXPECT_EQ(corner, Vec3(130, 230, 0));
  ASSERT_EQ(null->draws().size(), 2u);
  const auto& d = null->draws()[1];
  EXPECT_TRUE(d.depthTest && d.cullFace);
  EXPECT_TRUE(d.blend);  // faded
  EXPECT_EQ(d.texture, s->getTexture()->getName());
  EXPECT_FALSE(null->draws()[0].blend);  // opaque texture at full opacity

  JsonWriter w;
  w.beginObject();
  s->dumpFields(w);
  w.endObject();
  EXPECT_EQ(w.str(), R"({"model":"sq.obj","texture":"white.png"})");
}

TEST_F(Sprite3DModelTest, BadModelOrTextureIsLoggedByName) {
  rt::LogCapture log;
  EXPECT_EQ(Sprite3D::create("nothere.obj"), nullptr);
  EXPECT_TRUE(log.contains("nothere.obj")) << log.all();
  EXPECT_EQ(Sprite3D::create("broken.obj", "white.png"), nullptr);
  EXPECT_TRUE(log.contains("broken.obj")) << log.all();
  Sprite3D* s = Sprite3D::create("sq.obj", "nothere.png");
  ASSERT_NE(s, nullptr);  // the model loaded; it shows untextured
  EXPECT_EQ(s->getTexture(), nullptr);
  EXPECT_TRUE(log.contains("nothere.png")) << log.all();
  // Built again (a pooled craft): untextured again, and nothing more in the log.
  const size_t lines = log.lines.size();
  ASSERT_NE(Sprite3D::create("sq.obj", "nothere.png"), nullptr);
  EXPECT_EQ(log.lines.size(), lines) << log.all();
}

TEST_F(Sprite3DModelTest_Gl, AppearsTintedWhereItsNodeIsAndTurnsWithIt) {
  RefPtr<Scene> scene = Scene::create();
  Sprite3D* s = Sprite3D::create("sq.obj", "white.png");
  ASSERT_NE(s, nullptr);
  s->setPosition(200, 300);
  s->setScale(50);
  s->setColor(Color3B(0, 0, 255));
  // Half a turn about y shows the back face, which is culled; a full turn shows it again.
  Sprite3D* turned = Sprite3D::create("sq.obj", "white.png");
  turned->setPosition(450, 300);
  turned->setScale(50);
  turned->setRotation3D(Vec3(0, 180, 0));
  scene->addChild(s);
  scene->addChild(turned);
  rt::beginDesignFrame(renderer());
  scene->visit(*renderer(), Mat4{}, 0);
  renderer()->render();
  auto px = frame();
  renderer()->endFrame();
  Color4B c = pixel(px, 200, 300);
  EXPECT_EQ(c.r, 0);
  EXPECT_GT(c.b, 180) << rt::str(c);
  EXPECT_TRUE(rt::near(pixel(px, 200, 360), Color4B(0, 0, 0, 255)));  // outside the 100 px square
  EXPECT_TRUE(rt::near(pixel(px, 450, 300), Color4B(0, 0, 0, 255))) << rt::str(pixel(px, 450, 300));
}
