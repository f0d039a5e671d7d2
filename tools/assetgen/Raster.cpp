#include "Raster.h"

#include <algorithm>
#include <cmath>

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
      float sx[3], sy[3], sz[3], u[3], v[3];
      for (int j = 0; j < 3; ++j) {
        const float* vv = &m.vertices[size_t(part.indices[i + j]) * fpv];
        qe::Vec3 p = xf.transformPoint(qe::Vec3{vv[0], vv[1], vv[2]});
        sx[j] = W / 2.f + p.x * zoom * ss;
        sy[j] = H / 2.f - p.y * zoom * ss;
        sz[j] = p.z;
        u[j] = vv[uvo];
        v[j] = vv[uvo + 1];
      }
      float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
      if (area >= 0) continue;  // back face (y is down here)
      int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
      int x1 = std::min(W - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
      int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
      int y1 = std::min(H - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          float px = x + 0.5f, py = y + 0.5f;
          float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
          float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
          float w2 = 1 - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          float z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2];
          size_t o = size_t(y) * W + x;
          if (z <= zb[o]) continue;
          zb[o] = z;
          float uu = w0 * u[0] + w1 * u[1] + w2 * u[2], vv2 = w0 * v[0] + w1 * v[1] + w2 * v[2];
          int tx = std::clamp(int(uu * skin.width()), 0, skin.width() - 1);
          int ty = std::clamp(int((1 - vv2) * skin.height()), 0, skin.height() - 1);
          RGBA c = skin.get(tx, ty);
          c.a = 1;
          big.set(x, y, c);
        }
    }
  return big.scaledDown(ss);
}

}  // namespace gen
