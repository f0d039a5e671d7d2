// The renderer's ordering, batching and state handling, asserted on the null backend's
// records (the same call stream GL gets).
#include <cstring>

#include "RenderTestUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/RenderState.h"
#include "engine/render/Texture2D.h"

using namespace qe;

namespace {

// Fills a w by h RGBA texture with one colour by copying the four bytes of c over each pixel, so
// it relies on Color4B being four bytes in r, g, b, a order. Callers that keep the texture hold
// the result in a RefPtr.
Texture2D* solidTexture(Color4B c, int w = 2, int h = 2) {
  std::vector<uint8_t> px(size_t(w * h) * 4);
  for (size_t i = 0; i < px.size(); i += 4) std::memcpy(&px[i], &c, 4);
  return Texture2D::createWithData(px.data(), w, h, false);
}

// One right triangle with legs of 10 in the z = 0 plane. A vertex is eight floats, 32 bytes:
// position, then normal (0, 0, 1), then texture coordinate. The indices run counter-clockwise seen
// from +z.
Mesh* triangleMesh() {
  return Mesh::create({0, 0, 0, 0, 0, 1, 0, 0, 10, 0, 0, 0, 0, 1, 1, 0, 0, 10, 0, 0, 0, 1, 0, 1},
                      {{VertexAttribKind::Position, 3, DataType::Float},
                       {VertexAttribKind::Normal, 3, DataType::Float},
                       {VertexAttribKind::TexCoord, 2, DataType::Float}},
                      {0, 1, 2});
}

}  // namespace

using RendererTest = rt::NullRenderTest;

// Custom commands push their name when they run and the backend records the order of what it was
// handed, so the two lists together show that callbacks and quads share one sorted sequence.
TEST_F(RendererTest, ExecutesByGlobalOrderThenSubmissionAndRunsCustomCommandsInPlace) {
  auto* r = renderer();
  std::vector<std::string> ran;
  CustomCommand a, b, c, d;
  a.init(2);
  a.func = [&] { ran.push_back("a"); };
  b.init(-1);
  b.func = [&] { ran.push_back("b"); };
  c.init(0);
  c.func = [&] { ran.push_back("c"); };
  d.init(0);
  d.func = [&] { ran.push_back("d"); };
  auto q = rt::quad(0, 0, 10, 10);
  TrianglesCommand t;
  t.initQuads(1, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4{});

  rt::beginDesignFrame(r);
  // Submitted as a(2), b(-1), c(0), t(1), d(0). The sort has to be stable: c and d share order 0
  // and must keep their order of arrival, although t was added between them.
  for (RenderCommand* cmd : std::initializer_list<RenderCommand*>{&a, &b, &c, &t, &d}) r->addCommand(cmd);
  r->render();
  r->endFrame();

  // The quad has no callback, so it is missing from this list; its place between d and a is
  // checked on the backend's records below.
  EXPECT_EQ(ran, (std::vector<std::string>{"b", "c", "d", "a"}));
  ASSERT_EQ(null->commands().size(), 5u);
  std::vector<float> orders;
  for (auto& cmd : null->commands()) orders.push_back(cmd.globalOrder);
  EXPECT_EQ(orders, (std::vector<float>{-1, 0, 0, 1, 2}));
  EXPECT_EQ(null->commands()[3].command, &t);
  EXPECT_EQ(r->getCommandCount(), 5u);
  // The four callbacks draw nothing, so of the five commands just the quad counts as a draw call.
  EXPECT_EQ(r->getDrawCalls(), 1u);
}

// Runs each row as a frame of its own and compares the number of draws. Neighbouring commands
// merge when they share texture and blend function, and a difference in either one starts a new
// draw.
TEST_F(RendererTest, BatchesConsecutiveQuadsOfOneTextureAndBlend) {
  RefPtr<Texture2D> texA = solidTexture({255, 0, 0, 128});
  RefPtr<Texture2D> texB = solidTexture({0, 255, 0, 128});
  struct Case {
    const char* name;
    std::vector<std::pair<Texture2D*, BlendFunc>> quads;
    size_t draws;
    // An upper limit on program switches in the frame. Rows that leave it out expect one program
    // to serve all their quads.
    size_t programs = 1;
  };
  const BlendFunc pre = BlendFunc::ALPHA_PREMULTIPLIED, add = BlendFunc::ADDITIVE;
  // The second row, A B A, must give three draws and not two: joining both A quads would move one
  // of them past B and change what ends up on top.
  const std::vector<Case> cases = {
      {"one texture", {{texA, pre}, {texA, pre}, {texA, pre}}, 1},
      {"texture change splits", {{texA, pre}, {texB, pre}, {texA, pre}}, 3},
      {"blend change splits", {{texA, pre}, {texA, add}, {texA, add}}, 2},
      // Untextured quads take their colour from the vertices; textured white ones skip it.
      {"untextured runs batch too", {{nullptr, pre}, {nullptr, pre}, {texB, pre}, {texB, pre}}, 2, 2},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Both vectors get their full size before the loop, so the addresses handed to initQuads and
    // addCommand do not move while the frame is being built.
    std::vector<V3F_C4B_T2F_Quad> quads(tc.quads.size());
    std::vector<TrianglesCommand> cmds(tc.quads.size());
    rt::beginDesignFrame(renderer());
    for (size_t i = 0; i < tc.quads.size(); ++i) {
      quads[i] = rt::quad(float(i * 20), 0, 10, 10);
      cmds[i].initQuads(0, tc.quads[i].first, tc.quads[i].second, &quads[i], 1, Mat4{});
      renderer()->addCommand(&cmds[i]);
    }
    renderer()->render();
    renderer()->endFrame();
    ASSERT_EQ(null->draws().size(), tc.draws);
    EXPECT_EQ(renderer()->getDrawCalls(), tc.draws);
    // Merging must not lose geometry. A quad is two triangles, six indices, so three quads in one
    // draw must add up to 18, the same as in three separate draws.
    int indices = 0;
    for (auto& d : null->draws()) indices += d.count;
    EXPECT_EQ(indices, int(6 * tc.quads.size()));
    // A program is set only when it changes.
    EXPECT_LE(null->countCalls("useProgram"), tc.programs);
  }
}

// The renderer picks a cheaper program when the vertex colours would change nothing. The choice is
// visible in the fragment source of the program the draw used: it names v_color just when the
// texel is multiplied by the vertex colour.
TEST_F(RendererTest, WhiteBatchesDropTheColourMultiplyAndTintedOnesKeepIt) {
  RefPtr<Texture2D> tex = solidTexture({255, 255, 255, 255});
  struct Case {
    const char* name;
    Color4B colour;
    bool multiplies;
  };
  // The two multiplying cases are one step away from white, in blue and in alpha. A test for white
  // that allowed a tolerance, or that looked at the colour channels without alpha, would fail
  // here.
  for (const Case& tc : {Case{"white", {255, 255, 255, 255}, false}, Case{"tinted", {255, 255, 254, 255}, true},
                         Case{"translucent white", {255, 255, 255, 254}, true}}) {
    SCOPED_TRACE(tc.name);
    rt::beginDesignFrame(renderer());
    auto q = rt::quad(0, 0, 10, 10, tc.colour);
    TrianglesCommand cmd;
    cmd.initQuads(0, tex.get(), BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4{});
    renderer()->addCommand(&cmd);
    renderer()->render();
    renderer()->endFrame();
    ASSERT_EQ(null->draws().size(), 1u);
    const auto* program = null->program(null->draws()[0].program);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->fragmentSource.find("v_color") != std::string::npos, tc.multiplies);
  }
}

// A tile map's quads at a fractional place: on a frame whose pixels are design pixels they
// land on whole pixels and sample the nearest texel; scaled, or when not pixel-aligned,
// they stay where they are and keep bilinear filtering.
TEST_F(RendererTest, PixelAlignedQuadsSnapAndSampleNearestOnlyWherePixelsAreDesignPixels) {
  // A 4 by 4 texture under a 4 by 4 quad gives one texel per design unit, the case in which
  // nearest sampling shows the texture unchanged once the quad sits on whole pixels.
  RefPtr<Texture2D> tex = solidTexture({10, 20, 30, 255}, 4, 4);
  struct Case {
    const char* name;
    Viewport viewport;
    bool aligned;
    float x, y;  // where the quad's corner lands
    bool linear;
  };
  // Snapping rounds to the nearest unit, so 10.4 becomes 10 and 5.6 becomes 6. The 506 by 760
  // viewport squeezes the design area, so a whole design unit is no whole pixel there and the quad
  // must keep its fractional place.
  const Case cases[] = {
      {"design frame", rt::designViewport(), true, 10, 6, false},
      {"scaled window", Viewport{0, 0, 506, 760}, true, 10.4f, 5.6f, true},
      {"not aligned", rt::designViewport(), false, 10.4f, 5.6f, true},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    renderer()->beginFrame(tc.viewport, Camera::forDesign(Size(rt::kW, rt::kH)));
    auto q = rt::quad(0, 0, 4, 4);
    TrianglesCommand cmd;
    cmd.initQuads(0, tex.get(), BlendFunc::DISABLE, &q, 1, Mat4::translation(10.4f, 5.6f, 0));
    cmd.setPixelAligned(tc.aligned);
    renderer()->addCommand(&cmd);
    renderer()->render();
    ASSERT_EQ(null->draws().size(), 1u);
    // The corners are read back from the vertex buffer the draw was issued with, so they are the
    // positions after the transform and after any snapping.
    const auto* vbo = null->buffer(null->draws()[0].arrayBuffer);
    ASSERT_NE(vbo, nullptr);
    ASSERT_GE(vbo->data.size(), 4 * sizeof(V3F_C4B_T2F));
    // Corners are stored top left, bottom left, top right, bottom right. The bytes are copied into
    // a typed array because the buffer is kept as plain bytes.
    V3F_C4B_T2F v[4];
    std::memcpy(v, vbo->data.data(), sizeof v);
    EXPECT_NEAR(v[1].vertices.x, tc.x, 1e-3);  // bottom left
    EXPECT_NEAR(v[1].vertices.y, tc.y, 1e-3);
    // The far corner has to move by the same amount as the near one, 14.4 to 14 and 9.6 to 10, so
    // that the quad keeps its size of 4.
    EXPECT_NEAR(v[2].vertices.x, tc.x + 4, 1e-3);  // top right
    EXPECT_NEAR(v[2].vertices.y, tc.y + 4, 1e-3);
    // This is the filter the backend's texture holds at the time of the draw. The engine object's
    // own parameters are a separate matter, checked after the loop.
    EXPECT_EQ(null->texture(tex->getName())->params.linear, tc.linear);
    renderer()->endFrame();
  }
  // The texture's own parameters are untouched: it is bilinear wherever it is drawn scaled.
  EXPECT_TRUE(tex->getTexParameters().linear);
}

// Quads reach the backend already in their final place, with their colours multiplied by alpha, so
// both are checked on the vertex bytes and not on uniforms.
TEST_F(RendererTest, TransformsOnTheCpuAndPremultipliesColourForPremultipliedBlending) {
  RefPtr<Texture2D> tex = solidTexture({255, 255, 255, 0});  // has alpha: blending stays on
  auto q = rt::quad(0, 0, 10, 20, Color4B(200, 100, 50, 128));
  TrianglesCommand t;
  // The scale is applied first and the translation second. The top left corner (0, 20) stays there
  // under the scale and moves to (100, 220); the bottom right (10, 0) becomes (20, 0) and then
  // (120, 200).
  t.initQuads(0, tex, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4::translation(100, 200, 0) * Mat4::scaling(2, 1, 1));
  rt::beginDesignFrame(renderer());
  renderer()->addCommand(&t);
  renderer()->render();
  ASSERT_EQ(null->draws().size(), 1u);
  const auto& d = null->draws()[0];
  EXPECT_TRUE(d.blend);
  EXPECT_EQ(d.blendFunc, BlendFunc::ALPHA_PREMULTIPLIED);
  EXPECT_EQ(d.texture, tex->getName());
  const auto* buf = null->buffer(d.arrayBuffer);
  ASSERT_NE(buf, nullptr);
  ASSERT_GE(buf->data.size(), 4 * sizeof(V3F_C4B_T2F));
  V3F_C4B_T2F v[4];
  std::memcpy(v, buf->data.data(), sizeof v);
  EXPECT_EQ(v[0].vertices, Vec3(100, 220, 0));  // tl
  EXPECT_EQ(v[3].vertices, Vec3(120, 200, 0));  // br
  // Colour channels are multiplied by 128/255: 200 gives 100.4, 100 gives 50.2 and 50 gives 25.1,
  // stored as 100, 50 and 25. Alpha itself stays 128.
  EXPECT_EQ(v[0].colors, Color4B(100, 50, 25, 128));
}

// Blending can be left off when it would simply replace what is underneath. That takes three
// things together: an opaque texture or none, a vertex alpha of 255, and a blend function that
// does not add to the destination.
TEST_F(RendererTest, OpaqueContentIsDrawnWithoutBlending) {
  RefPtr<Texture2D> opaque = solidTexture({10, 20, 30, 255});
  RefPtr<Texture2D> clear = solidTexture({10, 20, 30, 100});
  struct Case {
    Texture2D* tex;
    BlendFunc blend;
    uint8_t alpha;
    bool blended;
  };
  // With a source alpha of 1 both alpha modes weigh the destination by 0, so the result is the
  // source alone. One step down to 254, or a texture with alpha 100, already lets the background
  // through.
  const Case cases[] = {
      {opaque, BlendFunc::ALPHA_NON_PREMULTIPLIED, 255, false},
      {opaque, BlendFunc::ALPHA_PREMULTIPLIED, 255, false},
      {nullptr, BlendFunc::ALPHA_PREMULTIPLIED, 255, false},
      {opaque, BlendFunc::ALPHA_PREMULTIPLIED, 254, true},  // fading out
      {clear, BlendFunc::ALPHA_PREMULTIPLIED, 255, true},
      {opaque, BlendFunc::ADDITIVE, 255, true},             // adds even when opaque
  };
  for (const auto& c : cases) {
    auto q = rt::quad(0, 0, 10, 10, Color4B(255, 255, 255, c.alpha));
    TrianglesCommand t;
    t.initQuads(0, c.tex, c.blend, &q, 1, Mat4{});
    rt::beginDesignFrame(renderer());
    renderer()->addCommand(&t);
    renderer()->render();
    ASSERT_EQ(null->draws().size(), 1u);
    // The rows have no names, so a failure prints the alpha and the source factor to tell them
    // apart.
    EXPECT_EQ(null->draws()[0].blend, c.blended) << "alpha " << int(c.alpha) << " blend " << toString(c.blend.src);
  }
}

// Mixes a mesh and a quad in one frame to see that the state set for one kind of command does not
// leak into the other.
TEST_F(RendererTest, MeshesDrawWithDepthAndCullingAnd2DWithout) {
  RefPtr<Mesh> mesh = triangleMesh();
  MeshCommand m;
  m.init(0, mesh, nullptr, Mat4::translation(5, 5, 0), Color4F(1, 1, 1, 1));
  auto q = rt::quad(0, 0, 10, 10);
  TrianglesCommand t;
  t.initQuads(1, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4{});
  rt::beginDesignFrame(renderer());
  // The quad is submitted first but has global order 1 against the mesh's 0, so the mesh is draw 0
  // and the quad is draw 1.
  renderer()->addCommand(&t);
  renderer()->addCommand(&m);
  renderer()->render();
  ASSERT_EQ(null->draws().size(), 2u);
  const auto& md = null->draws()[0];
  EXPECT_TRUE(md.indexed);
  EXPECT_TRUE(md.depthTest);
  EXPECT_TRUE(md.depthMask);
  EXPECT_TRUE(md.cullFace);
  EXPECT_EQ(md.cullMode, Face::Back);
  EXPECT_FALSE(md.blend);
  // The mesh is drawn straight from its own vertex and index buffers; its vertices are not copied
  // into a batch the way quad corners are.
  EXPECT_EQ(md.arrayBuffer, mesh->getVertexBuffer());
  EXPECT_EQ(md.elementBuffer, mesh->getIndexBuffer());
  EXPECT_EQ(md.count, 3);
  EXPECT_EQ(md.indexType, IndexType::U16);
  const auto& qd = null->draws()[1];
  // Drawn right after the mesh, so the depth test and culling the mesh needed must have been
  // switched off again by now.
  EXPECT_FALSE(qd.depthTest);
  EXPECT_FALSE(qd.cullFace);
  // Depth was cleared with writes on at the start of the frame.
  EXPECT_EQ(null->countCalls("clear COLOR DEPTH"), 1u);
  // The lit program got the model's colour.
  const auto* prog = null->program(md.program);
  ASSERT_NE(prog, nullptr);
  // Values are stored by location, so the name is looked up first. at() throws when the program
  // has no such uniform, which fails the test.
  int colourLoc = prog->uniforms.at("u_color");
  EXPECT_EQ(prog->uniformValues.at(colourLoc), (std::vector<float>{1, 1, 1, 1}));
}

// The gl functions remember the current state and pass on a call when it changes something. This
// compares the exact calls that get through with the state both sides report afterwards.
TEST_F(RendererTest, StateFacadeDropsRedundantCallsAndTracksWhatGlHolds) {
  rt::beginDesignFrame(renderer());
  // Starting the frame makes calls of its own, which would otherwise show up in the exact list
  // compared below.
  null->clearRecords();
  gl::enableCullFace();
  gl::enableCullFace();
  gl::cullFace(Face::Front);
  gl::enableDepthTest();
  gl::blendFunc(BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha);
  // No buffer 7 is created in this test; the number merely has to turn up in the recorded call,
  // and once although it is bound twice.
  gl::bindArrayBuffer(7);
  gl::bindArrayBuffer(7);
  gl::drawElements(Primitive::Triangles, 36, IndexType::U16, 0);
  // Eight calls went in and six come out: the second enableCullFace and the second bindArrayBuffer
  // repeat what is already set and are dropped.
  EXPECT_EQ(null->calls(), (std::vector<std::string>{"enable CULL_FACE", "cullFace FRONT", "enable DEPTH_TEST",
                                                     "blendFunc SRC_ALPHA ONE_MINUS_SRC_ALPHA", "bindBuffer ARRAY 7",
                                                     "drawElements TRIANGLES 36 UNSIGNED_SHORT 0"}));
  EXPECT_TRUE(gl::isEnabled(Capability::CullFace));
  EXPECT_TRUE(null->isEnabled(Capability::DepthTest));
  EXPECT_EQ(null->cullFace(), Face::Front);
  // Switching off has to get through as well. If the remembered state were wrong, these calls
  // would be taken for repeats and the backend would stay enabled.
  gl::disableDepthTest();
  gl::disableCullFace();
  gl::cullFace(Face::Back);
  EXPECT_FALSE(null->isEnabled(Capability::DepthTest));
  EXPECT_FALSE(null->isEnabled(Capability::CullFace));
  renderer()->endFrame();
  // A draw issued directly through gl, with no command behind it, still counts towards the
  // renderer's draw calls.
  EXPECT_EQ(renderer()->getDrawCalls(), 1u);
}

// A ProgramState collects uniform values and attribute pointers by name and sends them in apply(),
// together with the matrices it works out from the frame's camera and the given model.
TEST_F(RendererTest, ProgramStateSetsItsUniformsBuiltInMatricesAndAttributes) {
  const char* vs =
      "attribute vec4 a_position; attribute vec3 a_normal;\n"
      "uniform mat4 u_MVPMatrix; uniform mat4 u_PMatrix; uniform float OutlineWidth;\n"
      "uniform vec2 Shift; uniform mat4 Bend;\n"
      "void main() { gl_Position = Bend * u_MVPMatrix * (a_position + vec4(a_normal * OutlineWidth, 0.0))"
      " + vec4(Shift, 0.0, 0.0); }\n";
  const char* fs =
      "precision mediump float; uniform vec3 OutLineColor; uniform vec4 u_color;\n"
      "void main() { gl_FragColor = vec4(OutLineColor, 1.0) * u_color; }\n";
  RefPtr<GLProgram> prog = GLProgram::createWithByteArrays(vs, fs);
  ASSERT_TRUE(prog);
  RefPtr<ProgramState> ps = ProgramState::create(prog);
  ps->setUniformVec3("OutLineColor", Vec3(0.5f, 0, 1));
  ps->setUniformFloat("OutlineWidth", 0.02f);
  ps->setUniformVec4("u_color", Vec4(1, 1, 1, 0.5f));
  ps->setUniformVec2("Shift", Vec2(-2, 7));
  const Mat4 bend = Mat4::rotationZ(0.25f) * Mat4::scaling(1, 2, 3);  // no symmetric matrix: order shows
  ps->setUniformMat4("Bend", bend);
  ps->setUniformFloat("notDeclared", 3);  // kept, no effect
  // Position at byte 0 and normal at byte 12 of a 32 byte vertex, the same layout as
  // triangleMesh(). The shader does not declare a_missing, so its pointer must be ignored without
  // an error.
  ps->setVertexAttribPointer("a_position", 3, DataType::Float, false, 32, 0);
  ps->setVertexAttribPointer("a_normal", 3, DataType::Float, false, 32, 12);
  ps->setVertexAttribPointer("a_missing", 2, DataType::Float, false, 32, 24);

  Camera cam = Camera::forDesign(Size(640, 960));
  // apply() is given just the model matrix. The projection and view it needs come from the camera
  // set here, so the frame has to be begun first.
  renderer()->beginFrame(rt::designViewport(), cam);
  Mat4 model = Mat4::translation(320, 480, 0);
  gl::bindArrayBuffer(5);  // attribute pointers read the bound buffer, as for a mesh
  ps->apply(model);

  const auto* p = null->program(prog->getProgram());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(null->currentProgram(), prog->getProgram());
  // Goes from name to location to the floats last sent. An undeclared name, or a uniform that was
  // never set, throws from at().
  auto value = [&](const char* name) { return p->uniformValues.at(p->uniforms.at(name)); };
  EXPECT_EQ(value("OutLineColor"), (std::vector<float>{0.5f, 0, 1}));
  EXPECT_EQ(value("OutlineWidth"), (std::vector<float>{0.02f}));
  EXPECT_EQ(value("u_color"), (std::vector<float>{1, 1, 1, 0.5f}));
  EXPECT_EQ(value("Shift"), (std::vector<float>{-2, 7}));
  // The 16 floats must arrive in the order Mat4 stores them; a transposed upload would not match.
  EXPECT_EQ(value("Bend"), std::vector<float>(bend.m, bend.m + 16));
  // The model is applied first, then the view, then the projection. The expected value is built in
  // the same order as in apply(), since the floats are compared for exact equality.
  Mat4 mvp = cam.projection * cam.view * model;
  EXPECT_EQ(value("u_MVPMatrix"), std::vector<float>(mvp.m, mvp.m + 16));
  EXPECT_EQ(value("u_PMatrix"), std::vector<float>(cam.projection.m, cam.projection.m + 16));
  // The record reads slot, component count, type, stride, offset: a_position sits in slot 0 and
  // a_normal in slot 3. The total of two below shows that a_missing sent nothing.
  EXPECT_EQ(null->countCalls("attribPointer 0 3 FLOAT 32 0"), 1u);
  EXPECT_EQ(null->countCalls("attribPointer 3 3 FLOAT 32 12"), 1u);
  EXPECT_EQ(null->countCalls("attribPointer"), 2u);

  // Applying again with nothing changed sends nothing new.
  size_t before = null->calls().size();
  // A second apply() with the same model must find program, uniforms and pointers all in place, so
  // the number of recorded calls does not grow.
  ps->apply(model);
  EXPECT_EQ(null->calls().size(), before);
  renderer()->endFrame();
}

// Covers lookups by name, then the two ways a program can fail to build. Both give null and leave
// the reason in the log instead of stopping the program.
TEST_F(RendererTest, ProgramCacheBuildsBuiltinsAndReportsBrokenPrograms) {
  auto* cache = ProgramCache::getInstance();
  EXPECT_NE(cache->getProgram(GLProgram::SHADER_POSITION_TEXTURE_COLOR), nullptr);
  EXPECT_NE(cache->getProgram(GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE), nullptr);
  // An unknown name is answered with null; the cache does not build or substitute anything for it.
  EXPECT_EQ(cache->getProgram("nobody made this"), nullptr);

  rt::LogCapture log;
  EXPECT_EQ(GLProgram::createWithFilenames("Shaders3D/Nope.vert", "Shaders3D/Nope.frag"), nullptr);
  EXPECT_TRUE(log.contains("Nope.vert")) << log.all();
  // Makes the backend reject the next program with this message. The sources are acceptable
  // otherwise, so the text in the log can come from nowhere but the backend.
  null->failNextProgram("0:3(1): error: syntax error");
  EXPECT_EQ(GLProgram::createWithByteArrays("void main(){}", "void main(){}"), nullptr);
  EXPECT_TRUE(log.contains("syntax error")) << log.all();

  GLProgram* p = GLProgram::createWithByteArrays("void main(){}", "void main(){}");
  // The cache hands back the very object it was given, and forgets the name once it is removed.
  cache->addProgram(p, "Effect3DLibrary_Outline");
  EXPECT_EQ(cache->getProgram("Effect3DLibrary_Outline"), p);
  cache->removeProgram("Effect3DLibrary_Outline");
  EXPECT_EQ(cache->getProgram("Effect3DLibrary_Outline"), nullptr);
}

// Points with z = 0 must come out at the pixel with the same coordinates, which lets 2D content
// and 3D models share one camera.
TEST_F(RendererTest, CameraMapsTheDesignPlaneOntoPixels) {
  Camera cam = Camera::forDesign(Size(640, 960));
  Mat4 vp = cam.projection * cam.view;
  for (Vec2 p : {Vec2(0, 0), Vec2(640, 960), Vec2(320, 480), Vec2(17, 903)}) {
    Vec4 clip = vp.transform(Vec4(p.x, p.y, 0, 1));
    // Dividing by w gives -1 to 1, and halving and adding 0.5 gives 0 to 1 across the frame. The
    // centre (320, 480) gives 0, then 0.5, then pixel 320 and 480. The y axis points up on both
    // sides, so nothing is flipped.
    float px = (clip.x / clip.w * 0.5f + 0.5f) * 640, py = (clip.y / clip.w * 0.5f + 0.5f) * 960;
    EXPECT_NEAR(px, p.x, 1e-3) << p.x << "," << p.y;
    EXPECT_NEAR(py, p.y, 1e-3) << p.x << "," << p.y;
  }
  // Models a few hundred units deep either side of the plane stay between near and far.
  for (float z : {-400.f, 400.f}) {
    Vec4 clip = vp.transform(Vec4(320, 480, z, 1));
    // After the divide, depths between the near and far planes lie strictly between -1 and 1;
    // anything outside would be clipped away.
    EXPECT_LT(std::abs(clip.z / clip.w), 1.0f) << z;
  }
}

// The headless host's null renderer holds no texels: sizes stay, contents and updates go.
TEST(RendererTest_NullBackendContents, TexturesWithoutContentsKeepTheirSizeAndTakeUpdatesHarmlessly) {
  // Uses a backend of its own and not the fixture's, so changing the contents setting cannot
  // affect other tests.
  NullBackend b;
  b.setKeepTextureContents(false);
  // 16 by 8 pixels of four bytes are 512 bytes, more than enough for the 4 by 4 update below,
  // which needs 64.
  const std::vector<uint8_t> px(16 * 8 * 4, 200);
  const uint32_t id = b.createTexture(16, 8, px.data(), TextureParams{});
  ASSERT_NE(b.texture(id), nullptr);
  EXPECT_EQ(b.texture(id)->width, 16);
  EXPECT_EQ(b.texture(id)->height, 8);
  EXPECT_TRUE(b.texture(id)->rgba.empty());
  b.updateTexture(id, 2, 2, 4, 4, px.data());
  EXPECT_TRUE(b.texture(id)->rgba.empty());
  // Texels are kept for a texture created after this, and must equal the source byte for byte.
  b.setKeepTextureContents(true);
  const uint32_t kept = b.createTexture(16, 8, px.data(), TextureParams{});
  EXPECT_EQ(b.texture(kept)->rgba, px);
}
