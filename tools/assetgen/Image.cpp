/*
 * Holds a float RGBA canvas, the drawing operations on it, the noise and distance functions that
 * feed them, and the PNG and JPEG writers. Shape calls sample a callback at pixel centres, turn
 * the distance into coverage and pass the colour to blend, which mixes it into the pixel store;
 * set and copyFrom overwrite instead. Writing quantises the canvas through rgba8, lets the stb
 * encoder fill a memory buffer and hands that buffer to writeFile.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "Files.h"

namespace gen {

RGBA hex(uint32_t rgb, float a) {
  return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, a};
}
RGBA mix(RGBA x, RGBA y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
// Factors above 1 move towards white by the excess: 1.18 goes 18% of the way, and 2 or more gives
// plain white.
RGBA shade(RGBA c, float f) {
  if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
  float t = std::min(1.f, f - 1);
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

static uint32_t hash3(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

float valueNoise(float x, float y, uint32_t seed, int period) {
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - x0, fy = y - y0;
  // The second modulo brings negative cells into range: with period 4, cell -1 gives -1, then 3,
  // so it shares the lattice value of cell 3.
  auto wrap = [&](int v) { return period > 0 ? ((v % period) + period) % period : v; };
  auto at = [&](int ix, int iy) { return (hash3(wrap(ix), wrap(iy), seed) & 0xFFFFFF) / float(0xFFFFFF); };
  float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Frequency and period double together, which keeps the sum tileable. Dividing by the summed
// amplitudes (0.9375 for four octaves) brings it back to 0..1, so octaves must be at least 1.
float fbm(float x, float y, uint32_t seed, int octaves, int period) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * valueNoise(x, y, seed + uint32_t(i) * 101u, period);
    norm += amp;
    x *= 2; y *= 2;
    if (period > 0) period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

Image::Image(int w, int h, RGBA fill) : w_(w), h_(h), px_(size_t(w) * h, fill) {}

// Reads outside the canvas give transparent black, which lets sub and shifted reads run past the
// edges.
RGBA Image::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
  return px_[size_t(y) * w_ + x];
}
void Image::set(int x, int y, RGBA c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[size_t(y) * w_ + x] = c;
}
void Image::blend(int x, int y, RGBA c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  float sa = std::clamp(c.a * coverage, 0.f, 1.f);
  if (sa <= 0) return;
  // Colours are weighted by alpha and divided by the new alpha to stay straight. Alpha is stored
  // last because the three colour lines still need the old one. White at 0.25 over opaque black
  // gives grey 0.25 at alpha 1.
  RGBA& d = px_[size_t(y) * w_ + x];
  float oa = sa + d.a * (1 - sa);
  if (oa <= 0) { d = {0, 0, 0, 0}; return; }
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
  d.a = oa;
}
void Image::fill(RGBA c) { std::fill(px_.begin(), px_.end(), c); }
void Image::paint(const std::function<RGBA(float, float)>& f) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) blend(x, y, f(x + 0.5f, y + 0.5f));
}
void Image::drawSdf(const std::function<float(float, float)>& sdf, RGBA c) {
  drawSdf(sdf, [c](float, float) { return c; });
}
void Image::drawSdf(const std::function<float(float, float)>& sdf,
                    const std::function<RGBA(float, float)>& colour) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      float fx = x + 0.5f, fy = y + 0.5f;
      float d = sdf(fx, fy);
      // Coverage is 0.5 on the outline, full from half a pixel inside and zero from half a pixel
      // outside.
      float cov = std::clamp(0.5f - d, 0.f, 1.f);
      if (cov > 0) blend(x, y, colour(fx, fy), cov);
    }
}
void Image::drawShadow(const std::function<float(float, float)>& sdf, float dx, float dy,
                       float soft, RGBA c) {
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      // Sampling at the shifted-back point moves the shadow by (dx, dy). The fade runs from soft /
      // 2 inside to soft / 2 outside, so soft must be above zero.
      float d = sdf(x + 0.5f - dx, y + 0.5f - dy);
      float t = std::clamp(0.5f - d / soft, 0.f, 1.f);
      if (t > 0) blend(x, y, c, t * t * (3 - 2 * t));
    }
}
void Image::blit(const Image& s, int dx, int dy) {
  for (int y = 0; y < s.h_; ++y)
    for (int x = 0; x < s.w_; ++x) blend(dx + x, dy + y, s.get(x, y));
}
void Image::copyFrom(const Image& s, int dx, int dy) {
  for (int y = 0; y < s.h_; ++y)
    for (int x = 0; x < s.w_; ++x) set(dx + x, dy + y, s.get(x, y));
}
Image Image::sub(int x0, int y0, int w, int h) const {
  Image r(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) r.set(x, y, get(x0 + x, y0 + y));
  return r;
}
Image Image::scaledDown(int f) const {
  // Integer division drops leftover columns and rows that do not fill a whole block.
  Image r(w_ / f, h_ / f);
  for (int y = 0; y < r.h_; ++y)
    for (int x = 0; x < r.w_; ++x) {
      // Average in premultiplied space so transparent pixels do not darken edges.
      float pr = 0, pg = 0, pb = 0, pa = 0;
      for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i) {
          RGBA c = get(x * f + i, y * f + j);
          pr += c.r * c.a; pg += c.g * c.a; pb += c.b * c.a; pa += c.a;
        }
      float n = float(f * f);
      // Colour is divided by total alpha but alpha by the pixel count: one opaque red pixel and
      // three clear ones give pure red at alpha 0.25.
      r.set(x, y, pa > 0 ? RGBA{pr / pa, pg / pa, pb / pa, pa / n} : RGBA{0, 0, 0, 0});
    }
  return r;
}
float Image::maxAlpha() const {
  float m = 0;
  for (const auto& p : px_) m = std::max(m, p.a);
  return m;
}

std::vector<uint8_t> Image::rgba8() const {
  std::vector<uint8_t> out(px_.size() * 4);
  auto q = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  for (size_t i = 0; i < px_.size(); ++i) {
    const RGBA& c = px_[i];
    // Fully transparent pixels keep a neutral colour so filtering at edges stays clean.
    out[i * 4 + 0] = c.a > 0 ? q(c.r) : 0;
    out[i * 4 + 1] = c.a > 0 ? q(c.g) : 0;
    out[i * 4 + 2] = c.a > 0 ? q(c.b) : 0;
    out[i * 4 + 3] = q(c.a);
  }
  return out;
}

// The encoder may deliver its output in several pieces, so each call appends.
static void toVector(void* ctx, void* data, int size) {
  auto* v = static_cast<std::vector<uint8_t>*>(ctx);
  auto* p = static_cast<uint8_t*>(data);
  v->insert(v->end(), p, p + size);
}

bool Image::writePng(const std::string& path) const {
  auto px = rgba8();
  std::vector<uint8_t> out;
  if (!stbi_write_png_to_func(toVector, &out, w_, h_, 4, px.data(), w_ * 4)) return false;
  return writeFile(outPath(path), out);
}

bool Image::writeJpg(const std::string& path, int quality) const {
  // JPEG has no alpha: flatten onto black.
  auto px = rgba8();
  std::vector<uint8_t> rgb(size_t(w_) * h_ * 3);
  // Bytes promote to int, so the product cannot overflow: 200 at alpha 128 becomes 25600 / 255 =
  // 100.
  for (size_t i = 0; i < size_t(w_) * h_; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = uint8_t(px[i * 4 + c] * px[i * 4 + 3] / 255);
  std::vector<uint8_t> out;
  if (!stbi_write_jpg_to_func(toVector, &out, w_, h_, 3, rgb.data(), quality)) return false;
  return writeFile(outPath(path), out);
}

float sdCircle(float x, float y, float cx, float cy, float r) {
  return std::hypot(x - cx, y - cy) - r;
}
float sdBox(float x, float y, float cx, float cy, float hw, float hh, float round) {
  // The radius is taken off the half sizes and given back at the end, so rounding leaves the outer
  // size unchanged.
  float dx = std::fabs(x - cx) - (hw - round), dy = std::fabs(y - cy) - (hh - round);
  float ox = std::max(dx, 0.f), oy = std::max(dy, 0.f);
  return std::hypot(ox, oy) + std::min(std::max(dx, dy), 0.f) - round;
}
float sdSegment(float x, float y, float ax, float ay, float bx, float by, float r) {
  float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
  float l2 = vx * vx + vy * vy;
  // A zero-length segment falls back to t = 0 and becomes a circle.
  float t = l2 > 0 ? std::clamp((px * vx + py * vy) / l2, 0.f, 1.f) : 0.f;
  return std::hypot(px - vx * t, py - vy * t) - r;
}
float sdPolygon(float x, float y, const std::vector<std::pair<float, float>>& v) {
  float d = 1e30f;
  bool inside = false;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
    float wx = x - v[i].first, wy = y - v[i].second;
    float l2 = ex * ex + ey * ey;
    float t = l2 > 0 ? std::clamp((wx * ex + wy * ey) / l2, 0.f, 1.f) : 0.f;
    d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
    bool c1 = y >= v[i].second, c2 = y < v[j].second;
    // Equal flags mean the edge spans y with one end counted and the other not, so a corner shared
    // by two edges is not counted twice. Either winding works.
    if (c1 == c2) {
      float cross = ex * wy - ey * wx;
      if ((c1 && cross > 0) || (!c1 && cross < 0)) inside = !inside;
    }
  }
  return inside ? -d : d;
}
float sdStar(float x, float y, float cx, float cy, float ro, float ri, int n, float rot) {
  std::vector<std::pair<float, float>> poly;
  for (int i = 0; i < 2 * n; ++i) {
    // Starts straight up, since y points down, and alternates outer and inner corners; five points
    // give ten corners 36 degrees apart.
    float a = rot + float(M_PI) * i / n - float(M_PI) / 2;
    float r = (i % 2 == 0) ? ro : ri;
    poly.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return sdPolygon(x, y, poly);
}

}  // namespace gen
