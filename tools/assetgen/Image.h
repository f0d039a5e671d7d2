#pragma once
// Float RGBA canvas for the generated art. Shapes are drawn from signed distance functions
// so every edge is anti-aliased the same way; colours are straight (not premultiplied).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gen {

struct RGBA {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr RGBA() = default;
  constexpr RGBA(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  RGBA withAlpha(float na) const { return {r, g, b, na}; }
};
RGBA hex(uint32_t rgb, float a = 1);
RGBA mix(RGBA x, RGBA y, float t);
RGBA shade(RGBA c, float f);  // f < 1 darkens, > 1 lightens towards white

// Small deterministic generator: same numbers on every machine and library version.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL) { next(); }
  uint32_t next() {
    s ^= s << 13; s ^= s >> 7; s ^= s << 17;
    return uint32_t(s >> 32);
  }
  float uni() { return (next() >> 8) / float(1 << 24); }           // [0, 1)
  float range(float a, float b) { return a + (b - a) * uni(); }
  int irange(int a, int b) { return a + int(next() % uint32_t(b - a + 1)); }  // [a, b]
};

// Value noise that repeats every `period` units on both axes (period 0: no repeat).
float valueNoise(float x, float y, uint32_t seed, int period = 0);
float fbm(float x, float y, uint32_t seed, int octaves, int period = 0);

class Image {
 public:
  Image() = default;
  Image(int w, int h, RGBA fill = {0, 0, 0, 0});
  int width() const { return w_; }
  int height() const { return h_; }
  RGBA get(int x, int y) const;
  void set(int x, int y, RGBA c);
  // Source-over with an extra coverage factor.
  void blend(int x, int y, RGBA c, float coverage = 1);
  void fill(RGBA c);
  // Calls f(x, y) at every pixel centre (x + 0.5, y + 0.5), y down; blends what it returns.
  void paint(const std::function<RGBA(float, float)>& f);
  // Draws the inside (distance < 0) of an SDF, anti-aliased over one pixel.
  void drawSdf(const std::function<float(float, float)>& sdf, RGBA c);
  void drawSdf(const std::function<float(float, float)>& sdf,
               const std::function<RGBA(float, float)>& colour);
  // Soft shadow: the SDF's inside blurred by `soft` pixels, at an offset.
  void drawShadow(const std::function<float(float, float)>& sdf, float dx, float dy, float soft,
                  RGBA c);
  void blit(const Image& src, int dx, int dy);  // source-over
  void copyFrom(const Image& src, int dx, int dy);  // replaces pixels
  Image sub(int x, int y, int w, int h) const;
  Image scaledDown(int factor) const;  // box filter
  float maxAlpha() const;

  std::vector<uint8_t> rgba8() const;
  // Paths are relative to the output root.
  bool writePng(const std::string& path) const;
  bool writeJpg(const std::string& path, int quality = 92) const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<RGBA> px_;
};

// Signed distances, y down pixel space.
float sdCircle(float x, float y, float cx, float cy, float r);
float sdBox(float x, float y, float cx, float cy, float hw, float hh, float round = 0);
float sdSegment(float x, float y, float ax, float ay, float bx, float by, float r);
float sdPolygon(float x, float y, const std::vector<std::pair<float, float>>& poly);
float sdStar(float x, float y, float cx, float cy, float rOuter, float rInner, int points,
             float rotation = 0);

}  // namespace gen
