// model_preview: a quick software rendering of the generated models as the game places
// them (node scale and 3D rotation applied, seen from the front, one pixel per design
// pixel), for checking the generator without a GPU. The engine's own rendering of the
// same models is the contact sheet.
//
// usage: model_preview ASSET_DIR OUT.png
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <tiny_obj_loader.h>

#include "engine/formats/C3b.h"
#include "tools/assetgen/Placements.h"
#include "tools/assetgen/Triangle.h"

namespace {

// Each entry of gen::kModelViews gets one cell of a five-column grid. loadMesh flattens its model
// into a plain triangle list, loadTex supplies RGBA texels, and main transforms the vertices to
// screen positions and hands them to gen::fillTriangle, whose callback copies texels into the
// image. One depth buffer serves the whole sheet. An entry that fails to load is reported and its
// cell left blank, without changing the exit code.
struct Tex {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
};

// Failure is signalled by an empty px, which the caller must test before sampling.
Tex loadTex(const std::string& path) {
  Tex t;
  int n;
  unsigned char* d = stbi_load(path.c_str(), &t.w, &t.h, &n, 4);
  if (d) {
    t.px.assign(d, d + size_t(t.w) * t.h * 4);
    stbi_image_free(d);
  }
  return t;
}

// Vertices are appended with their indices already resolved, so every 15 floats form one triangle
// and shared vertices are repeated. The file extension selects the parser.
bool loadMesh(const std::string& path, std::vector<float>& tri) {
  // tri: per vertex x y z u v
  if (path.size() > 4 && path.substr(path.size() - 4) == ".c3b") {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(f)), {});
    qe::formats::MeshData m;
    std::string err;
    if (!qe::formats::parseC3b(d.data(), d.size(), m, err)) return false;
    // uv is an offset in floats inside one vertex; the position is read from the first three.
    int uv = m.attribOffset(qe::formats::AttribKind::TexCoord);
    for (auto& p : m.parts)
      for (auto i : p.indices) {
        const float* v = &m.vertices[size_t(i) * m.floatsPerVertex()];
        tri.insert(tri.end(), {v[0], v[1], v[2], v[uv], v[uv + 1]});
      }
    return true;
  }
  tinyobj::attrib_t a;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> mats;
  std::string warn, err;
  // LoadObj triangulates by default, so the indices below can be taken in threes.
  if (!tinyobj::LoadObj(&a, &shapes, &mats, &warn, &err, path.c_str())) return false;
  for (auto& s : shapes)
    for (auto& ix : s.mesh.indices)
      tri.insert(tri.end(), {a.vertices[3 * ix.vertex_index], a.vertices[3 * ix.vertex_index + 1],
                             a.vertices[3 * ix.vertex_index + 2], a.texcoords[2 * ix.texcoord_index],
                             a.texcoords[2 * ix.texcoord_index + 1]});
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string dir = argv[1];
  const auto& items = gen::kModelViews;
  const int cell = 360, cols = 5;
  const int n = int(std::size(items));
  // Rounds the row count up: 7 items in 5 columns give 11 / 5 = 2 rows.
  const int W = cell * cols, H = cell * ((n + cols - 1) / cols);
  std::vector<unsigned char> img(size_t(W) * H * 3, 40);
  std::vector<float> zb(size_t(W) * H, -1e9f);
  for (int k = 0; k < n; ++k) {
    std::vector<float> tri;
    if (!loadMesh(dir + "/" + items[k].model, tri)) { std::fprintf(stderr, "no %s\n", items[k].model); continue; }
    Tex t = loadTex(dir + "/" + items[k].texture);
    if (t.px.empty()) { std::fprintf(stderr, "no %s\n", items[k].texture); continue; }
    // The scale is equal on all three axes, so its order relative to the rotation does not alter
    // the result.
    qe::Mat4 m = gen::nodeRotation(items[k].place.rx, items[k].place.ry, items[k].place.rz) *
                 qe::Mat4::scaling(items[k].place.scale, items[k].place.scale, items[k].place.scale);
    // Cell centre, where the model's origin lands: k = 7 is column 2, row 1, giving (900, 540).
    float cx = (k % cols) * cell + cell / 2.f, cy = (k / cols) * cell + cell / 2.f;
    for (int x = 0; x < cell; ++x) {  // grid frame
      int gx = (k % cols) * cell + x, gy = (k / cols) * cell;
      for (int c = 0; c < 3; ++c) img[(size_t(gy) * W + gx) * 3 + c] = 90;
    }
    // 15 is three vertices of five floats; the bound keeps an incomplete last triangle from being
    // read.
    for (size_t i = 0; i + 15 <= tri.size(); i += 15) {
      gen::ScreenTriangle st;
      for (int j = 0; j < 3; ++j) {
        qe::Vec3 p = m.transformPoint(qe::Vec3{tri[i + j * 5], tri[i + j * 5 + 1], tri[i + j * 5 + 2]});
        // Image rows grow downwards, so y is subtracted. There is no perspective divide: z serves
        // only as depth.
        st.sx[j] = cx + p.x; st.sy[j] = cy - p.y; st.sz[j] = p.z;
        st.u[j] = tri[i + j * 5 + 3]; st.v[j] = tri[i + j * 5 + 4];
      }
      gen::fillTriangle(st, W, H, zb, t.w, t.h, [&](int x, int y, int tx, int ty) {
        const size_t o = size_t(y) * W + x;
        // Only RGB is copied; texture alpha has no effect here.
        for (int c = 0; c < 3; ++c) img[o * 3 + c] = t.px[(size_t(ty) * t.w + tx) * 4 + c];
      });
    }
  }
  stbi_write_png(argv[2], W, H, 3, img.data(), W * 3);
  return 0;
}
