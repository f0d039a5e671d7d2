// Pixels on real GL (EGL offscreen, Mesa's software rasteriser), read back from the frame.
#include <cstring>

#include "RenderTestUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderState.h"
#include "engine/render/Texture2D.h"

using namespace qe;
using rt::near;
using rt::str;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kYellow{255, 255, 0, 255};

// A square facing +z (counter-clockwise seen from the camera) centred on (cx, cy, z).
Mesh* square(float cx, float cy, float z, float half, bool facingCamera = true) {
  std::vector<float> v;
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (auto& c : corners) v.insert(v.end(), {cx + c[0] * half, cy + c[1] * half, z, 0, 0, 1, 0, 0});
  std::vector<uint32_t> idx = facingCamera ? std::vector<uint32_t>{0, 1, 2, 0, 2, 3}
                                           : std::vector<uint32_t>{0, 2, 1, 0, 3, 2};
  return Mesh::create(std::move(v),
                      {{VertexAttribKind::Position, 3, DataType::Float},
                       {VertexAttribKind::Normal, 3, DataType::Float},
                       {VertexAttribKind::TexCoord, 2, DataType::Float}},
                      idx);
}

}  // namespace

using RendererGlTest = rt::GlRenderTest;

TEST_F(RendererGlTest, TexturedQuadShowsItsTexelsInPlaceAndGlobalOrderDecidesWhatIsOnTop) {
  // 2x2 texture: red, green on the top row; blue, white below.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  RefPtr<Texture2D> tex = Texture2D::createWithData(texels, 2, 2, false);
  ASSERT_TRUE(tex);
  tex->setAliasTexParameters();
  auto textured = rt::quad(100, 100, 200, 200);
  auto over = rt::quad(250, 250, 100, 100, kYellow);  // over the white corner
  auto under = rt::quad(50, 50, 100, 100, kGreen);    // under the blue corner
  TrianglesCommand t, o, u;
  t.initQuads(0, tex, tex->defaultBlendFunc(), &textured, 1, Mat4{});
  o.initQuads(5, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &over, 1, Mat4{});
  u.initQuads(-5, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &under, 1, Mat4{});
  rt::beginDesignFrame(renderer());
  renderer()->addCommand(&o);  // submitted first, drawn last
  renderer()->addCommand(&t);
  renderer()->addCommand(&u);  // submitted last, drawn first
  renderer()->render();
  auto px = frame();
  renderer()->endFrame();

  struct Probe {
    int x, y;
    Color4B want;
  };
  const Probe probes[] = {
      {150, 250, kRed}, {240, 250, kGreen}, {150, 150, kBlue}, {240, 160, kWhite},  // the texels
      {280, 280, kYellow},                                                        // higher order on top
      {120, 120, kBlue}, {70, 70, kGreen},                                        // lower order beneath
      {99, 200, kBlack}, {200, 301, kBlack}, {301, 200, kBlack},                  // exact edges
  };
  for (const auto& p : probes)
    EXPECT_TRUE(near(pixel(px, p.x, p.y), p.want)) << p.x << "," << p.y << " " << str(pixel(px, p.x, p.y));
  EXPECT_TRUE(near(pixel(px, 100, 200), kRed));
}

TEST_F(RendererGlTest, ModelTransformRotatesAndScalesAndAlphaBlends) {
  // A 100 x 20 bar rotated a quarter turn about its centre and doubled in height.
  auto bar = rt::quad(-50, -10, 100, 20, kGreen);
  Mat4 m = Mat4::translation(320, 480, 0) * Mat4::rotationZ(3.14159265f / 2) * Mat4::scaling(1, 2, 1);
  // Half-transparent red over an opaque blue square.
  auto blue = rt::quad(400, 100, 100, 100, kBlue);
  auto red = rt::quad(400, 100, 100, 100, Color4B(255, 0, 0, 128));
  TrianglesCommand a, b, c;
  a.initQuads(0, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &bar, 1, m);
  b.initQuads(0, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &blue, 1, Mat4{});
  c.initQuads(0, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &red, 1, Mat4{});
  rt::beginDesignFrame(renderer());
  for (auto* cmd : {&a, &b, &c}) renderer()->addCommand(cmd);
  renderer()->render();
  auto px = frame();
  renderer()->endFrame();
  // Now 40 wide and 100 tall around (320, 480).
  EXPECT_TRUE(near(pixel(px, 320, 525), kGreen)) << str(pixel(px, 320, 525));
  EXPECT_TRUE(near(pixel(px, 338, 480), kGreen));
  EXPECT_TRUE(near(pixel(px, 345, 480), kBlack));
  EXPECT_TRUE(near(pixel(px, 320, 535), kBlack));
  EXPECT_TRUE(near(pixel(px, 450, 150), Color4B(128, 0, 127, 255), 3)) << str(pixel(px, 450, 150));
}

TEST_F(RendererGlTest, MeshesUseDepthCullBackFacesAndAreLit) {
  RefPtr<Mesh> nearSq = square(320, 480, 50, 100);
  RefPtr<Mesh> farSq = square(370, 480, -50, 100);
  RefPtr<Mesh> backFacing = square(150, 200, 0, 50, false);
  MeshCommand n, f, b;
  n.init(0, nearSq, nullptr, Mat4{}, Color4F(1, 0, 0, 1));
  f.init(0, farSq, nullptr, Mat4{}, Color4F(0, 1, 0, 1));
  b.init(0, backFacing, nullptr, Mat4{}, Color4F(1, 1, 1, 1));
  rt::beginDesignFrame(renderer());
  renderer()->addCommand(&n);  // near first: the far one must not paint over it
  renderer()->addCommand(&f);
  renderer()->addCommand(&b);
  renderer()->render();
  auto px = frame();
  renderer()->endFrame();

  Color4B centre = pixel(px, 330, 480);
  EXPECT_GT(centre.r, 150) << str(centre);
  EXPECT_EQ(centre.g, 0) << str(centre);
  // The far square shows where the near one does not reach (perspective: the near square
  // reaches x = 426 on screen, the far one 461).
  Color4B right = pixel(px, 445, 480);
  EXPECT_GT(right.g, 100) << str(right);
  EXPECT_TRUE(near(pixel(px, 150, 200), kBlack)) << "back face drawn: " << str(pixel(px, 150, 200));
  // A face turned to the camera gets the light's diffuse share, not full white or ambient.
  EXPECT_GT(centre.r, 180);
  EXPECT_LT(centre.r, 245);
}

TEST_F(RendererGlTest, CustomCommandDrawsAMeshThroughTheStateFacadeAtItsPlace) {
  // What an outline pass does: its own program state, the mesh's buffers, front faces
  // culled, one indexed draw; then it puts culling and depth back.
  const char* vs =
      "attribute vec4 a_position; attribute vec3 a_normal; uniform mat4 u_MVPMatrix; uniform float Grow;\n"
      "void main() { gl_Position = u_MVPMatrix * vec4(a_position.xyz + a_normal * Grow, 1.0); }\n";
  const char* fs = "precision mediump float; uniform vec3 Colour; void main() { gl_FragColor = vec4(Colour, 1.0); }\n";
  RefPtr<GLProgram> prog = GLProgram::createWithByteArrays(vs, fs);
  ASSERT_TRUE(prog);
  RefPtr<ProgramState> ps = ProgramState::create(prog);
  ps->setUniformVec3("Colour", Vec3(0, 1, 0));
  ps->setUniformFloat("Grow", 0);
  RefPtr<Mesh> mesh = square(0, 0, 0, 60, false);  // wound backwards: visible only with front culling
  int offset = 0;
  for (const auto& a : mesh->getMeshVertexAttribs()) {
    ps->setVertexAttribPointer(a.name(), a.size, a.type, false, mesh->getVertexSizeInBytes(), size_t(offset));
    offset += a.attribSizeBytes();
  }
  Mat4 at = Mat4::translation(320, 480, 0);
  CustomCommand custom;
  custom.init(1);
  custom.func = [&] {
    gl::enableCullFace();
    gl::cullFace(Face::Front);
    gl::enableDepthTest();
    gl::blendFunc(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
    gl::bindArrayBuffer(mesh->getVertexBuffer());
    ps->apply(at);
    gl::bindElementArrayBuffer(mesh->getIndexBuffer());
    gl::drawElements(mesh->getPrimitiveType(), mesh->getIndexCount(), mesh->getIndexFormat(), 0);
    gl::bindElementArrayBuffer(0);
    gl::bindArrayBuffer(0);
    gl::disableDepthTest();
    gl::cullFace(Face::Back);
    gl::disableCullFace();
  };
  auto below = rt::quad(200, 360, 240, 240, kBlue);
  auto above = rt::quad(320, 480, 200, 200, kRed);
  TrianglesCommand b, a;
  b.initQuads(0, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &below, 1, Mat4{});
  a.initQuads(2, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &above, 1, Mat4{});
  rt::beginDesignFrame(renderer());
  renderer()->addCommand(&a);
  renderer()->addCommand(&custom);
  renderer()->addCommand(&b);
  renderer()->render();
  auto px = frame();
  renderer()->endFrame();
  EXPECT_TRUE(near(pixel(px, 210, 370), kBlue)) << str(pixel(px, 210, 370));
  EXPECT_TRUE(near(pixel(px, 300, 460), kGreen)) << str(pixel(px, 300, 460));
  EXPECT_TRUE(near(pixel(px, 340, 500), kRed)) << str(pixel(px, 340, 500));
  EXPECT_FALSE(renderer()->getState().isEnabled(Capability::CullFace));
  EXPECT_EQ(renderer()->getDrawCalls(), 3u);
}

TEST_F(RendererGlTest, ScreenshotWritesTheFrameAsAPng) {
  rt::TempDir dir;
  auto q = rt::quad(0, 0, 320, 100, kRed);
  TrianglesCommand t;
  t.initQuads(0, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4{});
  renderer()->setClearColor(Color4F(0, 0, 1, 1));
  rt::beginDesignFrame(renderer());
  renderer()->addCommand(&t);
  renderer()->render();
  auto px = frame();
  ASSERT_TRUE(renderer()->saveScreenshot(dir.file("shot.png")));
  renderer()->endFrame();

  Image img;
  std::string error;
  ASSERT_TRUE(img.initWithFile(dir.file("shot.png"), error)) << error;
  ASSERT_EQ(img.width(), 640);
  ASSERT_EQ(img.height(), 960);
  EXPECT_EQ(img.rgba(), px.rgba);
  // Rows run top to bottom in the file: the red band is at the bottom.
  EXPECT_EQ(px.at(10, 955), kRed);
  EXPECT_EQ(px.at(10, 10), kBlue);
}
