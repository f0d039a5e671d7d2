#pragma once
// Text rendered with FreeType from a Debian font, styled the game's way: a vertical
// gradient fill, a dark outline and a soft drop shadow.
#include <string>
#include <vector>

#include "Image.h"

namespace gen {

struct TextStyle {
  std::string font = "heavy";  // "heavy", "bold" or "regular" (see fontPath)
  float size = 32;             // pixel size (em)
  RGBA top = hex(0xFFFFFF), bottom = hex(0xD8E4FF);
  float outline = 3;
  RGBA outlineColour = hex(0x1A1E2A);
  float shadow = 3;  // offset down-right; 0 for none
  float tracking = 0;
};

// Coverage mask of a text line: alpha in [0, 1], one float per pixel.
struct Mask {
  int w = 0, h = 0;
  std::vector<float> a;
  int baseline = 0;  // row of the baseline
  float at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : a[size_t(y) * w + x]; }
};

struct GlyphMetrics {
  int advance = 0;
  int bearingX = 0, bearingY = 0;  // from the pen to the bitmap's top-left (y up)
  int width = 0, height = 0;
};

Mask textMask(const std::string& text, const std::string& font, float size, float tracking = 0);
GlyphMetrics glyphMetrics(unsigned codepoint, const std::string& font, float size);
// Line metrics of the font at the size: ascender and descender (positive, pixels).
void lineMetrics(const std::string& font, float size, int& ascender, int& descender);
// Renders one glyph's coverage (no styling), size including `pad` pixels all round.
Mask glyphMask(unsigned codepoint, const std::string& font, float size, int pad);

// Draws the styled text centred on (cx, cy) (the middle of the text's ink box).
void drawText(Image& img, const std::string& text, float cx, float cy, const TextStyle& st);
// Styled rendering of a mask into an image at (x, y) (the mask's top-left).
void drawMask(Image& img, const Mask& m, int x, int y, const TextStyle& st);
// Size of the styled text's ink box, outline included.
void measureText(const std::string& text, const TextStyle& st, int& w, int& h);

}  // namespace gen
