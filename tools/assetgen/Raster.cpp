/*
 * Turns a mesh into a picture without a GPU: corners are transformed, projected without
 * perspective onto a canvas three times too large, and handed to fillTriangle, which settles
 * visibility through one depth buffer shared by the mesh's parts. The canvas is then shrunk by the
 * same factor.
 */
#include "Raster.h"

#include "Triangle.h"

namespace gen {

Image renderModel(const qe::formats::MeshData& m, const Placement& pl, const Image& skin, const qe::Mat4& view,
                  int w, int h, float zoom) {
  const int ss = 3, W = w * ss, H = h * ss;
  Image big(W, H);
  std::vector<float> zb(size_t(W) * H, -1e9f);
  qe::Mat4 xf = view * nodeRotation(pl.rx, pl.ry, pl.rz) * qe::Mat4::scaling(pl.scale, pl.scale, pl.scale);
  const uint32_t fpv = m.floatsPerVertex();
  const int uvo = m.attribOffset(qe::formats::AttribKind::TexCoord);
  for (const auto& part : m.parts)
    for (size_t i = 0; i + 2 < part.indices.size(); i += 3) {
      ScreenTriangle t;
      for (int j = 0; j < 3; ++j) {
        const float* vv = &m.vertices[size_t(part.indices[i + j]) * fpv];
        qe::Vec3 p = xf.transformPoint(qe::Vec3{vv[0], vv[1], vv[2]});
        t.sx[j] = W / 2.f + p.x * zoom * ss;
        // Negating y gives front faces the negative area that fillTriangle keeps.
        t.sy[j] = H / 2.f - p.y * zoom * ss;
        t.sz[j] = p.z;
        t.u[j] = vv[uvo];
        t.v[j] = vv[uvo + 1];
      }
      fillTriangle(t, W, H, zb, skin.width(), skin.height(), [&](int x, int y, int tx, int ty) {
        RGBA c = skin.get(tx, ty);
        // Skin alpha is ignored.
        c.a = 1;
        big.set(x, y, c);
      });
    }
  return big.scaledDown(ss);
}

}  // namespace gen
