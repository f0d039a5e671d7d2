/*
 * Turns strings into coverage masks with FreeType and paints those masks into images. A font name
 * leads through fontPath to a cached face, textMask composes a line from that face's glyph
 * bitmaps, and drawMask layers shadow, outline and gradient fill from the result. Faces are shared
 * between calls, and each load overwrites the face's glyph slot, so metrics and bitmaps are read
 * before the next load.
 */
#include "Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "Gen.h"

namespace gen {

// Any name other than "heavy" or "bold" falls through to the regular font.
std::string fontPath(const std::string& which) {
  if (which == "heavy") return "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf";
  if (which == "bold") return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

namespace {

FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) {
      std::fprintf(stderr, "asset_gen: FreeType failed to start\n");
      std::exit(1);
    }
    return l;
  }();
  return lib;
}

// Faces are cached by name alone, so the size is set again on every call, and asking for the same
// font at another size changes the face earlier callers hold. A font that cannot be opened ends
// the program.
FT_Face face(const std::string& which, float size) {
  static std::map<std::string, FT_Face> faces;
  auto it = faces.find(which);
  FT_Face f;
  if (it == faces.end()) {
    std::string path = fontPath(which);
    if (FT_New_Face(library(), path.c_str(), 0, &f)) {
      std::fprintf(stderr, "asset_gen: cannot open font %s (install fonts-league-spartan and fonts-dejavu-core)\n",
                   path.c_str());
      std::exit(1);
    }
    faces[which] = f;
  } else {
    f = it->second;
  }
  FT_Set_Pixel_Sizes(f, 0, FT_UInt(std::lround(size)));
  return f;
}

}  // namespace

void lineMetrics(const std::string& font, float size, int& asc, int& desc) {
  FT_Face f = face(font, size);
  // FreeType metrics are in 1/64 pixel. The shift rounds down, so a descender of -480 (-7.5 px)
  // becomes -8 and is returned as 8.
  asc = int(f->size->metrics.ascender >> 6);
  desc = int(-(f->size->metrics.descender >> 6));
}

GlyphMetrics glyphMetrics(unsigned cp, const std::string& font, float size) {
  FT_Face f = face(font, size);
  GlyphMetrics g;
  if (FT_Load_Char(f, cp, FT_LOAD_RENDER)) return g;
  g.advance = int(f->glyph->advance.x >> 6);
  g.bearingX = f->glyph->bitmap_left;
  g.bearingY = f->glyph->bitmap_top;
  g.width = int(f->glyph->bitmap.width);
  g.height = int(f->glyph->bitmap.rows);
  return g;
}

Mask glyphMask(unsigned cp, const std::string& font, float size, int pad) {
  FT_Face f = face(font, size);
  Mask m;
  if (FT_Load_Char(f, cp, FT_LOAD_RENDER)) return m;
  const FT_Bitmap& b = f->glyph->bitmap;
  m.w = int(b.width) + 2 * pad;
  m.h = int(b.rows) + 2 * pad;
  m.a.assign(size_t(m.w) * m.h, 0);
  for (unsigned y = 0; y < b.rows; ++y)
    for (unsigned x = 0; x < b.width; ++x)
      m.a[size_t(y + pad) * m.w + x + pad] = b.buffer[y * b.pitch + x] / 255.f;
  // With pad 2 and a bitmap top 20 above the baseline, the baseline is row 22.
  m.baseline = pad + f->glyph->bitmap_top;
  return m;
}

// Works in two passes: the first finds the ink's horizontal extent, the second adds the bitmaps.
// Both must skip and advance identically, or glyphs would miss their measured places.
Mask textMask(const std::string& text, const std::string& font, float size, float tracking) {
  FT_Face f = face(font, size);
  int asc = int(f->size->metrics.ascender >> 6), desc = int(-(f->size->metrics.descender >> 6));
  // First pass: width.
  int pen = 0, minX = 1 << 30, maxX = -(1 << 30);
  std::vector<unsigned> cps;
  for (unsigned char c : text) cps.push_back(c);
  for (size_t i = 0; i < cps.size(); ++i) {
    if (FT_Load_Char(f, cps[i], FT_LOAD_RENDER)) continue;
    minX = std::min(minX, pen + f->glyph->bitmap_left);
    maxX = std::max(maxX, pen + f->glyph->bitmap_left + int(f->glyph->bitmap.width));
    pen += int(f->glyph->advance.x >> 6) + int(tracking);
  }
  Mask m;
  // If no glyph loads, the starting extremes are untouched and an empty mask is returned.
  if (maxX <= minX) return m;
  m.w = maxX - minX;
  m.h = asc + desc;
  m.baseline = asc;
  m.a.assign(size_t(m.w) * m.h, 0);
  pen = 0;
  for (size_t i = 0; i < cps.size(); ++i) {
    if (FT_Load_Char(f, cps[i], FT_LOAD_RENDER)) continue;
    const FT_Bitmap& b = f->glyph->bitmap;
    // Subtracting minX puts the leftmost ink in column 0, even when the first glyph has a negative
    // bearing.
    int ox = pen + f->glyph->bitmap_left - minX, oy = asc - f->glyph->bitmap_top;
    for (unsigned y = 0; y < b.rows; ++y)
      for (unsigned x = 0; x < b.width; ++x) {
        int px = ox + int(x), py = oy + int(y);
        // Ink beyond the font's ascender or descender is cut off here.
        if (px < 0 || py < 0 || px >= m.w || py >= m.h) continue;
        float& d = m.a[size_t(py) * m.w + px];
        // Overlapping glyphs add their coverage, capped at 1.
        d = std::min(1.f, d + b.buffer[y * b.pitch + x] / 255.f);
      }
    pen += int(f->glyph->advance.x >> 6) + int(tracking);
  }
  // Trim empty rows so "centred" means the ink is centred.
  int top = 0, bot = m.h - 1;
  auto rowEmpty = [&](int y) {
    for (int x = 0; x < m.w; ++x) if (m.a[size_t(y) * m.w + x] > 0) return false;
    return true;
  };
  while (top < bot && rowEmpty(top)) ++top;
  while (bot > top && rowEmpty(bot)) --bot;
  Mask t;
  t.w = m.w;
  t.h = bot - top + 1;
  t.baseline = m.baseline - top;
  t.a.assign(m.a.begin() + long(top) * m.w, m.a.begin() + long(bot + 1) * m.w);
  return t;
}

// Takes the strongest coverage nearby, at full weight up to distance r and fading over the next
// pixel. For r = 3, offset (3, 0) weighs 1, (2, 3) about 0.39, and (3, 3) is skipped.
static float dilated(const Mask& m, int x, int y, float r) {
  float best = 0;
  int ir = int(std::ceil(r));
  for (int dy = -ir; dy <= ir; ++dy)
    for (int dx = -ir; dx <= ir; ++dx) {
      float d = std::sqrt(float(dx * dx + dy * dy));
      if (d > r + 1) continue;
      float w = std::clamp(r + 1 - d, 0.f, 1.f);
      best = std::max(best, m.at(x + dx, y + dy) * w);
    }
  return best;
}

// The shadow is finished before the outline starts; in a single loop, later shadow pixels would
// darken outline already drawn.
void drawMask(Image& img, const Mask& m, int x0, int y0, const TextStyle& st) {
  int pad = int(std::ceil(st.outline)) + int(std::ceil(st.shadow)) + 2;
  // Outline (and the shadow as the outline's offset copy).
  for (int y = -pad; y < m.h + pad; ++y)
    for (int x = -pad; x < m.w + pad; ++x) {
      if (st.shadow > 0) {
        float s = st.outline > 0 ? dilated(m, x - int(st.shadow), y - int(st.shadow), st.outline)
                                 : m.at(x - int(st.shadow), y - int(st.shadow));
        if (s > 0) img.blend(x0 + x, y0 + y, RGBA(0, 0, 0, 0.45f), s);
      }
    }
  if (st.outline > 0)
    for (int y = -pad; y < m.h + pad; ++y)
      for (int x = -pad; x < m.w + pad; ++x) {
        float o = dilated(m, x, y, st.outline);
        if (o > 0) img.blend(x0 + x, y0 + y, st.outlineColour, o);
      }
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      float a = m.at(x, y);
      if (a <= 0) continue;
      // Runs from 0 on the top row to 1 on the last; a one-row mask would otherwise divide by
      // zero.
      float t = m.h > 1 ? float(y) / float(m.h - 1) : 0;
      img.blend(x0 + x, y0 + y, mix(st.top, st.bottom, t), a);
    }
}

void measureText(const std::string& text, const TextStyle& st, int& w, int& h) {
  Mask m = textMask(text, st.font, st.size, st.tracking);
  // The shadow is not counted: a 100 px mask with outline 2.5 measures 106.
  w = m.w + 2 * int(std::ceil(st.outline));
  h = m.h + 2 * int(std::ceil(st.outline));
}

void drawText(Image& img, const std::string& text, float cx, float cy, const TextStyle& st) {
  Mask m = textMask(text, st.font, st.size, st.tracking);
  // Centres the bare mask, so outline and shadow spill outside it.
  drawMask(img, m, int(std::lround(cx - m.w / 2.f)), int(std::lround(cy - m.h / 2.f)), st);
}

}  // namespace gen
