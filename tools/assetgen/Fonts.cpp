// Bitmap fonts in the AngelCode text format, glyphs rendered with FreeType from Debian's
// fonts and styled like the rest of the art (gradient fill, dark outline, drop shadow).
//   "num.fnt"                 loading percentage: digits and '%'
//   "gameover_score_num.fnt"  scores and the records screen: digits
//   "ui_title.fnt"            button titles and headings: printable ASCII
//   "ui_text.fnt"             help text and captions: printable ASCII
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Gen.h"
#include "Image.h"
#include "Text.h"

namespace gen {

namespace {

struct FontSpec {
  std::string file;   // .fnt, page is the same name with .png
  std::string chars;
  TextStyle style;
  const char* faceName;
};

void writeFont(const FontSpec& f) {
  const TextStyle& st = f.style;
  const int pad = int(std::ceil(st.outline)) + int(std::ceil(st.shadow)) + 1;
  // Line box from the glyphs' own extents, so no glyph pokes out above the line.
  int asc, desc;
  lineMetrics(st.font, st.size, asc, desc);
  for (unsigned char c : f.chars) {
    GlyphMetrics gm = glyphMetrics(c, st.font, st.size);
    if (gm.height == 0) continue;
    asc = std::max(asc, gm.bearingY + pad);
    desc = std::max(desc, gm.height - gm.bearingY + pad);
  }
  struct G {
    unsigned id;
    Image img;
    int xoff, yoff, adv;
    int x = 0, y = 0;
  };
  std::vector<G> glyphs;
  for (unsigned char c : f.chars) {
    GlyphMetrics gm = glyphMetrics(c, st.font, st.size);
    Mask m = glyphMask(c, st.font, st.size, 0);
    G g{c, Image(m.w + 2 * pad, m.h + 2 * pad), gm.bearingX - pad, asc - gm.bearingY - pad,
        gm.advance + int(std::ceil(st.outline))};
    if (m.w > 0 && m.h > 0) drawMask(g.img, m, pad, pad, st);
    else g.img = Image(0, 0);
    glyphs.push_back(std::move(g));
  }
  // Shelf packing into the narrowest power-of-two square page that fits.
  int page = 128;
  for (;; page *= 2) {
    int x = 1, y = 1, shelf = 0;
    bool ok = true;
    for (auto& g : glyphs) {
      if (x + g.img.width() + 1 > page) { x = 1; y += shelf + 1; shelf = 0; }
      g.x = x; g.y = y;
      x += g.img.width() + 1;
      shelf = std::max(shelf, g.img.height());
      if (y + shelf + 1 > page) { ok = false; break; }
    }
    if (ok) break;
  }
  Image sheet(page, page);
  for (auto& g : glyphs) sheet.copyFrom(g.img, g.x, g.y);
  std::string png = f.file.substr(0, f.file.size() - 4) + ".png";
  sheet.writePng(png);
  char buf[400];
  std::string s;
  std::snprintf(buf, sizeof buf,
                "info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                "padding=0,0,0,0 spacing=1,1 outline=%d\n",
                f.faceName, int(st.size), int(std::ceil(st.outline)));
  s += buf;
  std::snprintf(buf, sizeof buf, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                asc + desc, asc, page, page);
  s += buf;
  s += "page id=0 file=\"" + png + "\"\n";
  s += "chars count=" + std::to_string(glyphs.size()) + "\n";
  for (auto& g : glyphs) {
    std::snprintf(buf, sizeof buf,
                  "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n", g.id,
                  g.img.width() ? g.x : 0, g.img.width() ? g.y : 0, g.img.width(), g.img.height(),
                  g.img.width() ? g.xoff : 0, g.img.width() ? g.yoff : 0, g.adv);
    s += buf;
  }
  writeText(f.file, s);
}

TextStyle style(const std::string& font, float size, RGBA top, RGBA bottom, float outline, float shadow) {
  TextStyle s;
  s.font = font;
  s.size = size;
  s.top = top;
  s.bottom = bottom;
  s.outline = outline;
  s.shadow = shadow;
  return s;
}

}  // namespace

void generateFonts() {
  std::string ascii;
  for (char c = 32; c < 127; ++c) ascii += c;
  writeFont({"num.fnt", "0123456789%", style("heavy", 48, hex(0xFFFFFF), hex(0x7FE0FF), 3, 3), "League Spartan Black"});
  writeFont({"gameover_score_num.fnt", "0123456789", style("heavy", 52, hex(0xFFFFFF), hex(0xFFC93A), 4, 3),
             "League Spartan Black"});
  writeFont({"ui_title.fnt", ascii, style("heavy", 34, hex(0xFFFFFF), hex(0xDCE6FF), 3, 2), "League Spartan Black"});
  writeFont({"ui_text.fnt", ascii, style("bold", 24, hex(0xFFFFFF), hex(0xE8EEFF), 2, 1), "DejaVu Sans Bold"});
}

}  // namespace gen
