#pragma once
// The textured, depth-tested triangle fill shared by the generator's model pictures and the
// model preview: screen space with y down, so front faces (counter-clockwise in y-up) are
// clockwise; bigger z is nearer.
#include <algorithm>
#include <cmath>
#include <vector>

namespace gen {

struct ScreenTriangle {
  float sx[3], sy[3], sz[3];  // screen position and depth of each corner
  float u[3], v[3];           // texture coordinates (v up)
};

// Fills the front-facing triangle `t` over a `width` x `height` target whose depth buffer is
// `depth`; `plot(x, y, tx, ty)` writes a pixel that passed the depth test, with the texel of
// a `texWidth` x `texHeight` texture it shows.
template <class Plot>
void fillTriangle(const ScreenTriangle& t, int width, int height, std::vector<float>& depth, int texWidth,
                  int texHeight, Plot&& plot) {
  const float* sx = t.sx;
  const float* sy = t.sy;
  const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
  if (area >= 0) return;  // a back face
  const int x0 = std::max(0, int(std::floor(std::min({sx[0], sx[1], sx[2]}))));
  const int x1 = std::min(width - 1, int(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
  const int y0 = std::max(0, int(std::floor(std::min({sy[0], sy[1], sy[2]}))));
  const int y1 = std::min(height - 1, int(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
      const float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
      const float w2 = 1 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      const float z = w0 * t.sz[0] + w1 * t.sz[1] + w2 * t.sz[2];
      const size_t o = size_t(y) * size_t(width) + size_t(x);
      if (z <= depth[o]) continue;
      depth[o] = z;
      const float uu = w0 * t.u[0] + w1 * t.u[1] + w2 * t.u[2], vv = w0 * t.v[0] + w1 * t.v[1] + w2 * t.v[2];
      const int tx = std::clamp(int(uu * texWidth), 0, texWidth - 1);
      const int ty = std::clamp(int((1 - vv) * texHeight), 0, texHeight - 1);
      plot(x, y, tx, ty);
    }
}

}  // namespace gen
