// Extra render passes on 3D sprites, and the outline pass on real GL.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectSprite3D.h"
#include "craft/GameEntity.h"
#include "GameTestEnv.h"
#include "engine/render/Mesh.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/Log.h"
#include "engine/render/GLES2Backend.h"
#include "engine/render/NullBackend.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderState.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace {

// A unit cube with normals, small enough to read at a glance.
std::string writeCube(const std::string& dir) {
  // The name is fixed, so a second call with the same folder overwrites the first file with
  // identical contents.
  const std::string path = dir + "/cube.obj";
  std::ofstream out(path);
  // Corners lie at -1 and 1, so each edge is 2 units long. A face entry such as 1//3 is a position
  // index and a normal index with no texture coordinate. The twelve triangles wind
  // counter-clockwise seen from outside; keep that order, because the outline test culls by
  // facing.
  out << "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
         "vn 0 0 -1\nvn 0 0 1\nvn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\n"
         "f 1//1 3//1 2//1\nf 1//1 4//1 3//1\nf 5//2 6//2 7//2\nf 5//2 7//2 8//2\n"
         "f 1//3 5//3 8//3\nf 1//3 8//3 4//3\nf 2//4 3//4 7//4\nf 2//4 7//4 6//4\n"
         "f 1//5 2//5 6//5\nf 1//5 6//5 5//5\nf 4//6 8//6 7//6\nf 4//6 7//6 3//6\n";
  // The stream closes as the function returns, so the text is on disk before the caller loads the
  // path.
  return path;
}

// Notes its order in a shared log whenever the renderer runs it.
class RecordingEffect : public Effect3D {
 public:
  // The log is borrowed through a bare pointer, so it must outlive every frame in which this
  // effect is drawn.
  RecordingEffect(int order, std::vector<int>* log) : order_(order), log_(log) {}
  void drawWithSprite(EffectSprite3D*, const qe::Mat4&) override { log_->push_back(order_); }

 private:
  int order_;
  std::vector<int>* log_;
};

class EffectSprite3DTest : public GameTestEnv {
 protected:
  EffectSprite3D* makeSprite() {
    EffectSprite3D* s = EffectSprite3D::createFromObjFileAndTexture(writeCube(dataDir()), "");
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void. A caller can still
    // receive null.
    EXPECT_NE(s, nullptr);
    return s;
  }
};

TEST_F(EffectSprite3DTest, EffectsDrawByOrderAroundTheModelAndOrderZeroNever) {
  EffectSprite3D* s = makeSprite();
  ASSERT_NE(s, nullptr);
  std::vector<int> log;
  // Added out of numeric order, so the sorted result below cannot come from insertion order.
  for (int order : {5, -2, 0, 1}) {
    auto* e = new RecordingEffect(order, &log);
    s->addEffect(e, order);
    // Drops the reference that new gave. The sprite has to hold its own, or the effect would be
    // gone before the frame.
    e->release();
  }
  s->addEffect(nullptr, 3);
  // Four, not five: the null is ignored, while the effect of order 0 is stored even though it
  // never draws. Valid indexes are therefore 0 to 3.
  ASSERT_EQ(s->getEffectCount(), 4u);
  EXPECT_EQ(s->getEffect(4), nullptr);
  scene()->addChild(s);

  step(1);
  EXPECT_EQ(log, (std::vector<int>{-2, 1, 5}));
  auto* backend = dynamic_cast<qe::NullBackend*>(qe::Renderer::getInstance()->getBackend());
  ASSERT_NE(backend, nullptr);
  std::vector<int> types;
  for (const auto& c : backend->commands()) types.push_back(c.type);
  using T = qe::RenderCommand::Type;
  // Order -2 comes before the mesh, 1 and 5 after it, and order 0 queues no command at all.
  EXPECT_EQ(types, (std::vector<int>{int(T::Custom), int(T::Mesh), int(T::Custom), int(T::Custom)}));
}

TEST_F(EffectSprite3DTest, UseOutlineEffectKeepsOneOutlineWithTheLatestValues) {
  EffectSprite3D* s = makeSprite();
  GameEntity::UseOutlineEffect(s, 0.02f, qe::Color3B(255, 0, 0));
  GameEntity::UseOutlineEffect(s, 0.05f, qe::Color3B(0, 51, 255));
  ASSERT_EQ(s->getEffectCount(), 1u);
  auto* outline = dynamic_cast<Effect3DOutline*>(s->getEffect(0));
  ASSERT_NE(outline, nullptr);
  EXPECT_FLOAT_EQ(outline->getOutlineWidth(), 0.05f);
  // Bytes are scaled by 255, so 51 becomes 0.2 and 255 becomes 1.
  EXPECT_EQ(outline->getOutlineColor(), qe::Vec3(0, 0.2f, 1));
  EXPECT_EQ(qe::ProgramCache::getInstance()->getProgram("Effect3DLibrary_Outline"),
            outline->getProgramState()->getProgram());

  // A plain 3D sprite is left alone; a null one only logs.
  qe::Sprite3D* plain = qe::Sprite3D::create(writeCube(dataDir()));
  ASSERT_NE(plain, nullptr);
  GameEntity::UseOutlineEffect(plain, 0.02f, qe::Color3B::BLACK);
  int warnings = 0;
  // The sink captures a local counter by reference, so it must be taken out again before the test
  // returns. It goes in after the plain sprite's call, so only the null call is counted.
  qe::setLogSink([&](qe::LogPriority p, std::string_view, std::string_view) {
    if (p == qe::LogPriority::Warn) ++warnings;
  });
  GameEntity::UseOutlineEffect(nullptr, 0.02f, qe::Color3B::BLACK);
  qe::setLogSink({});
  EXPECT_EQ(warnings, 1);
}

TEST_F(EffectSprite3DTest, TheOutlinePassRedrawsTheMeshFrontCulledInItsColourAndHandsTheStateBack) {
  EffectSprite3D* s = makeSprite();
  ASSERT_NE(s, nullptr);
  // The sprite's tint differs from the outline's colour, so the two uniforms checked below cannot
  // be mistaken for each other. 102 / 255 gives 0.4, and opacity 51 / 255 gives alpha 0.2.
  s->setColor(qe::Color3B(255, 102, 0));
  s->setOpacity(51);
  GameEntity::UseOutlineEffect(s, 0.03f, qe::Color3B(0, 51, 255));
  scene()->addChild(s);
  step(1);

  auto* backend = dynamic_cast<qe::NullBackend*>(qe::Renderer::getInstance()->getBackend());
  ASSERT_NE(backend, nullptr);
  qe::Mesh* mesh = s->getMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(backend->draws().size(), 2u) << "the model, then its outline";
  const qe::NullBackend::Draw& pass = backend->draws()[1];
  EXPECT_TRUE(pass.indexed);
  // The pass reuses the model's own buffers and full index count; no second mesh is built for the
  // outline.
  EXPECT_EQ(pass.count, mesh->getIndexCount());
  EXPECT_EQ(pass.elementBuffer, mesh->getIndexBuffer());
  EXPECT_EQ(pass.arrayBuffer, mesh->getVertexBuffer());
  EXPECT_TRUE(pass.cullFace);
  EXPECT_EQ(pass.cullMode, qe::Face::Front);
  EXPECT_TRUE(pass.depthTest);
  EXPECT_EQ(pass.blendFunc, (qe::BlendFunc{qe::BlendFactor::SrcAlpha, qe::BlendFactor::OneMinusSrcAlpha}));

  const qe::NullBackend::Program* program = backend->program(pass.program);
  ASSERT_NE(program, nullptr);
  // Looks up name to location, then location to values. A miss at either step yields an empty
  // vector, which fails the comparison instead of reading a missing entry.
  auto uniform = [&](const char* name) -> std::vector<float> {
    auto loc = program->uniforms.find(name);
    if (loc == program->uniforms.end()) return {};
    auto v = program->uniformValues.find(loc->second);
    return v == program->uniformValues.end() ? std::vector<float>{} : v->second;
  };
  const std::vector<float> colour = uniform("u_color");
  ASSERT_EQ(colour.size(), 4u);
  EXPECT_FLOAT_EQ(colour[0], 1);
  EXPECT_FLOAT_EQ(colour[1], 0.4f);
  EXPECT_FLOAT_EQ(colour[2], 0);
  EXPECT_FLOAT_EQ(colour[3], 0.2f);
  EXPECT_EQ(uniform("OutLineColor"), (std::vector<float>{0, 0.2f, 1}));
  EXPECT_EQ(uniform("OutlineWidth"), (std::vector<float>{0.03f}));

  // Handed back: depth testing and culling off, culling set back to back faces.
  EXPECT_FALSE(backend->isEnabled(qe::Capability::DepthTest));
  EXPECT_FALSE(backend->isEnabled(qe::Capability::CullFace));
  EXPECT_EQ(backend->cullFace(), qe::Face::Back);
}

// Real GL: the outline pass must hand depth testing and culling back switched off, and it
// must put a dark rim around a light model.
class EffectSprite3DTest_Gl : public GameTestEnv {
 protected:
  // The real backend goes in before the test body creates its sprite, so the sprite's GL objects
  // belong to this context.
  void SetUp() override {
    GameTestEnv::SetUp();
    context_ = qe::EglOffscreenContext::create(640, 960);
    if (!context_) GTEST_SKIP() << "no offscreen EGL on this machine";
    qe::Renderer::getInstance()->setBackend(context_->makeBackend());
  }
  void TearDown() override {
    // Back to the null renderer the other tests expect, before the context goes.
    qe::Renderer::getInstance()->setBackend(std::make_unique<qe::NullBackend>());
    context_.reset();
    GameTestEnv::TearDown();
  }
  std::unique_ptr<qe::EglOffscreenContext> context_;
};

// Near-black pixels of the current frame: the clear colour and the lit white model are
// both far from black, so these are the outline's.
size_t darkPixels() {
  qe::PixelBuffer pixels;
  // A failed read counts as 0, which cannot satisfy the final check of the rim test.
  if (!qe::Renderer::getInstance()->readPixels(pixels)) return 0;
  size_t n = 0;
  // Four bytes per pixel; alpha is not looked at.
  for (size_t i = 0; i + 3 < pixels.rgba.size(); i += 4)
    if (pixels.rgba[i] < 40 && pixels.rgba[i + 1] < 40 && pixels.rgba[i + 2] < 40) ++n;
  return n;
}

TEST_F(EffectSprite3DTest_Gl, AnOutlinedDrawLeavesDepthTestingAndCullingOffAndDrawsARim) {
  // The weakest channel, 0.3, is about 77 of 255, well over the limit of 40 in darkPixels, so the
  // background is never counted.
  qe::Renderer::getInstance()->setClearColor(qe::Color4F(0.3f, 0.5f, 0.9f, 1));
  EffectSprite3D* s = EffectSprite3D::createFromObjFileAndTexture(writeCube(dataDir()), "");
  ASSERT_NE(s, nullptr);
  s->setPosition(qe::Vec2(320, 480));
  // Scaled by 80, the 2-unit cube has edges of 160 units, centred on the 640 by 960 surface.
  s->setScale(80);
  s->setRotation3D(qe::Vec3(30, 40, 0));
  scene()->addChild(s);
  step(1);
  // Baseline from the same pose without the effect, so any dark pixels of the model itself are not
  // credited to the rim.
  const size_t withoutOutline = darkPixels();

  GameEntity::UseOutlineEffect(s, 0.03f, qe::Color3B::BLACK);
  ASSERT_EQ(s->getEffectCount(), 1u);
  // Switched on beforehand on purpose: if both were already off, the checks after the frame would
  // prove nothing.
  qe::gl::enableDepthTest();
  qe::gl::enableCullFace();
  step(1);
  // Asks GL itself, not the engine's own record of the state.
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  GLint face = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &face);
  EXPECT_EQ(face, GL_BACK);
  // The rim must add more than 500 dark pixels, so a few stray ones are not enough.
  EXPECT_GT(darkPixels(), withoutOutline + 500);
}

}  // namespace
