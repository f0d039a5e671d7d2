// Model files to meshes: .obj through tinyobjloader, .c3b through our format reader, the
// model cache, and what bad files do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "../render/RenderTestUtil.h"
#include "engine/render/Mesh.h"
#include "engine/3d/MeshLoader.h"
#include "engine/base/FileUtils.h"
#include "engine/formats/C3b.h"

using namespace qe;

namespace {

// One vertex unpacked from a mesh's interleaved floats, so that a test can compare position,
// normal and texture coordinate by name.
struct V {
  Vec3 p, n;
  float u, v;
};

V vertex(const Mesh& m, uint32_t i) {
  // Assumes the loader's layout of eight floats a vertex: position at 0, normal at 3, texture
  // coordinate at 6. Vertex 2 therefore starts at float 16. A mesh with other attributes must not
  // be read through this, and i must be below the vertex count.
  const float* f = &m.getVertexData()[size_t(i) * 8];
  return {{f[0], f[1], f[2]}, {f[3], f[4], f[5]}, f[6], f[7]};
}

std::vector<uint32_t> indices(const Mesh& m) {
  std::vector<uint32_t> out;
  const auto& b = m.getIndexData();
  // The index data is raw bytes, two to an index, so six indices take twelve bytes. The bound i +
  // 1 keeps the two-byte copy inside the buffer. This holds for U16 meshes only.
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    uint16_t v;
    // Copied rather than cast, which avoids reading a uint16_t through a pointer to bytes.
    std::memcpy(&v, &b[i], 2);
    out.push_back(v);
  }
  return out;
}

bool loadObj(const std::string& text, ModelData& out, std::string& error) {
  return MeshLoader::loadObj(text, "", out, error);
}

// Builds a right triangle facing +z, with legs of 10. The attributes have to be listed in the same
// order as the loop below pushes the floats: eight a vertex with normals, five without.
formats::MeshData triangleC3b(bool withNormals) {
  formats::MeshData md;
  md.attribs = {{formats::AttribKind::Position, 3}};
  if (withNormals) md.attribs.push_back({formats::AttribKind::Normal, 3});
  md.attribs.push_back({formats::AttribKind::TexCoord, 2});
  md.vertexCount = 3;
  const float tri[3][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  for (auto& p : tri) {
    md.vertices.insert(md.vertices.end(), {p[0], p[1], p[2]});
    if (withNormals) md.vertices.insert(md.vertices.end(), {0, 0, 2});  // not unit length
    // Dividing by the leg length gives texture coordinates from 0 to 1: (0, 0), (1, 0) and (0, 1).
    md.vertices.insert(md.vertices.end(), {p[0] / 10, p[1] / 10});
  }
  md.parts.push_back({"hull", "hull.png", {0, 1, 2}});
  return md;
}

}  // namespace

TEST(MeshLoaderTest, ObjKeepsTexCoordsAndNormalsAndSharesCorners) {
  const char* obj =
      "# a unit square as one quad\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "vn 0 0 3\n"
      "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
  ModelData md;
  std::string error;
  ASSERT_TRUE(loadObj(obj, md, error)) << error;
  const Mesh& m = *md.mesh;
  EXPECT_EQ(m.getVertexCount(), 4u);
  // The quad becomes two triangles, so six indices share the four corners.
  EXPECT_EQ(m.getIndexCount(), 6);
  EXPECT_EQ(m.getIndexFormat(), IndexType::U16);
  EXPECT_EQ(m.getPrimitiveType(), Primitive::Triangles);
  // Three position, three normal and two texture coordinate floats: 8 * 4 = 32 bytes.
  EXPECT_EQ(m.getVertexSizeInBytes(), 32);
  ASSERT_EQ(m.getMeshVertexAttribCount(), 3);
  EXPECT_EQ(m.getMeshVertexAttribute(0), (MeshVertexAttrib{VertexAttribKind::Position, 3, DataType::Float}));
  EXPECT_EQ(m.getMeshVertexAttribute(1).kind, VertexAttribKind::Normal);
  EXPECT_EQ(m.getMeshVertexAttribute(2).kind, VertexAttribKind::TexCoord);
  for (uint32_t i = 0; i < 4; ++i) {
    V v = vertex(m, i);
    EXPECT_EQ(v.n, Vec3(0, 0, 1));  // normalised
    // OBJ's v runs up the image; ours runs down from the top row.
    EXPECT_FLOAT_EQ(v.u, v.p.x);
    // The file gives each corner a vt equal to its position, so the corner at y = 0 must come out
    // with v = 1.
    EXPECT_FLOAT_EQ(v.v, 1 - v.p.y);
  }
  EXPECT_EQ(m.getAABB().min, Vec3(0, 0, 0));
  EXPECT_EQ(m.getAABB().max, Vec3(1, 1, 0));
}

TEST(MeshLoaderTest, ObjWithoutNormalsGetsFlatFaceNormals) {
  // Two faces of a wedge sharing an edge, one facing +z, one facing +x.
  const char* obj =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 1 0 -1\n"
      "f 1 2 3\nf 2 4 3\n";
  ModelData md;
  std::string error;
  ASSERT_TRUE(loadObj(obj, md, error)) << error;
  const Mesh& m = *md.mesh;
  // Corners of different faces are not shared: each face keeps its own normal.
  EXPECT_EQ(m.getVertexCount(), 6u);
  auto idx = indices(m);
  ASSERT_EQ(idx.size(), 6u);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(vertex(m, idx[size_t(k)]).n, Vec3(0, 0, 1));
  // The second face runs (1,0,0), (1,0,-1), (1,1,0). Its edges (0,0,-1) and (0,1,0) have the cross
  // product (1,0,0), so the winding decides which way the normal points.
  for (int k = 3; k < 6; ++k) EXPECT_EQ(vertex(m, idx[size_t(k)]).n, Vec3(1, 0, 0));
}

// On refusal the caller gets false, a non-empty reason and no mesh.
TEST(MeshLoaderTest, BadObjTextIsRefusedWithAReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"empty", ""},
      {"no faces", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"},
      {"index past the vertices", "v 0 0 0\nv 1 0 0\nf 1 2 3\n"},
      {"normal that does not exist", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//4 2//4 3//4\n"},
      {"binary noise", "\x01\x02\xff\xfe f f f v v\n\x00\x7f"},
  };
  for (auto& [name, text] : cases) {
    ModelData md;
    std::string error;
    EXPECT_FALSE(loadObj(text, md, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_FALSE(md.mesh) << name;
  }
}

TEST(MeshLoaderTest, C3bBecomesOneMeshAndGainsNormalsWhenItHasNone) {
  for (bool withNormals : {true, false}) {
    SCOPED_TRACE(withNormals ? "with normals" : "without normals");
    auto bytes = formats::writeC3b(triangleC3b(withNormals));
    ModelData md;
    std::string error;
    ASSERT_TRUE(MeshLoader::loadC3b(bytes.data(), bytes.size(), md, error)) << error;
    const Mesh& m = *md.mesh;
    EXPECT_EQ(m.getVertexCount(), 3u);
    EXPECT_EQ(indices(m), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(m.hasAttrib(VertexAttribKind::Normal));
    // Both variants must agree: the stored (0, 0, 2) is scaled to unit length, and without normals
    // the edges (10,0,0) and (0,10,0) give the same +z direction.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(vertex(m, i).n, Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(vertex(m, 2).v, 0.0f);  // v = 1 at the top of the image in the file
    EXPECT_EQ(md.texturePath, "hull.png");
  }
}

// Each case alters its own copy of the good bytes. A single extra byte at the end is enough for
// refusal, so the reader accepts only an exact length.
TEST(MeshLoaderTest, DamagedC3bIsRefusedWithAReason) {
  auto good = formats::writeC3b(triangleC3b(true));
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
      {"wrong magic", [&] { auto b = good; b[0] = 'X'; return b; }()},
      {"trailing bytes", [&] { auto b = good; b.push_back(0); return b; }()},
  };
  for (auto& [name, bytes] : cases) {
    ModelData md;
    std::string error;
    EXPECT_FALSE(MeshLoader::loadC3b(bytes.data(), bytes.size(), md, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

class MeshLoaderTest_ModelFiles : public rt::NullRenderTest {
 protected:
  void SetUp() override {
    rt::NullRenderTest::SetUp();
    FileUtils::getInstance()->setAssetRoot(dir.path);
    FileUtils::getInstance()->setSearchPaths({});
    // Each temporary stream closes at the end of its statement, so the file is complete on disk
    // before a test loads it. The texture name is reached through the material file written next.
    std::ofstream(dir.file("tri.obj")) << "mtllib tri.mtl\nusemtl skin\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    std::ofstream(dir.file("tri.mtl")) << "newmtl skin\nmap_Kd skin.png\n";
    auto bytes = formats::writeC3b(triangleC3b(false));
    std::ofstream(dir.file("tri.c3b"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               std::streamsize(bytes.size()));
    std::ofstream(dir.file("bad.c3b"), std::ios::binary) << "C3B";
    std::ofstream(dir.file("tri.fbx")) << "whatever";
  }
  void TearDown() override {
    // The cache and the file singleton outlive a test, so both are cleared here; otherwise the
    // next test could get this one's meshes or its temporary asset root.
    MeshLoader::purgeCache();
    FileUtils::destroyInstance();
    rt::NullRenderTest::TearDown();
  }
  rt::TempDir dir;
};

TEST_F(MeshLoaderTest_ModelFiles, LoadsByExtensionOnceAndNamesTheFileWhenItCannot) {
  std::string tex;
  Mesh* obj = MeshLoader::loadModel("tri.obj", &tex);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(tex, "skin.png");
  EXPECT_EQ(MeshLoader::loadModel("tri.obj"), obj);  // cached: one mesh, one set of buffers
  EXPECT_NE(MeshLoader::loadModel("tri.c3b"), nullptr);

  rt::LogCapture log;
  EXPECT_EQ(MeshLoader::loadModel("nothere.obj"), nullptr);
  EXPECT_TRUE(log.contains("nothere.obj", "not found")) << log.all();
  EXPECT_EQ(MeshLoader::loadModel("bad.c3b"), nullptr);
  EXPECT_TRUE(log.contains("bad.c3b")) << log.all();
  // The file exists, so it is the extension that gets it refused, not a failed lookup.
  EXPECT_EQ(MeshLoader::loadModel("tri.fbx"), nullptr);
  EXPECT_TRUE(log.contains("tri.fbx", "format")) << log.all();
}

TEST_F(MeshLoaderTest_ModelFiles, MeshBuffersAreMadeOnceOnTheBackendAndFreedWithTheMesh) {
  // Counted relative to what is already alive, so buffers made by the set-up do not matter.
  size_t before = null->liveBufferCount();
  {
    RefPtr<Mesh> m = Mesh::create({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{VertexAttribKind::Position, 3, DataType::Float}},
                                  {0, 1, 2});
    ASSERT_TRUE(m);
    uint32_t vbo = m->getVertexBuffer();
    EXPECT_NE(vbo, 0u);
    EXPECT_EQ(m->getVertexBuffer(), vbo);
    const auto* b = null->buffer(vbo);
    ASSERT_NE(b, nullptr);
    // Three vertices of three floats are 36 bytes, and three 16-bit indices are 6.
    EXPECT_EQ(b->data.size(), 9 * sizeof(float));
    EXPECT_EQ(null->buffer(m->getIndexBuffer())->data.size(), 3 * sizeof(uint16_t));
    EXPECT_EQ(null->liveBufferCount(), before + 2);
  }
  // The RefPtr has gone with its block, but the autorelease pool still holds a reference from
  // create. Only draining it destroys the mesh and frees its two buffers.
  AutoreleasePool::current().drain();
  EXPECT_EQ(null->liveBufferCount(), before);
  // Indices past the vertices are refused.
  rt::LogCapture log;
  // Three floats make one vertex, so only index 0 would be valid.
  EXPECT_EQ(Mesh::create({0, 0, 0}, {{VertexAttribKind::Position, 3, DataType::Float}}, {0, 1, 2}), nullptr);
  EXPECT_TRUE(log.contains("index")) << log.all();
}
