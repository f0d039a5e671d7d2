#pragma once
// Reader for bitmap fonts in the AngelCode text format: lines of "tag key=value ..."
// with the tags info, common, page, chars, char, kernings and kerning. Our asset
// generator writes this format; the reader checks what a label relies on (every glyph
// on a declared page and inside the page's size) so a damaged file fails here, not while
// drawing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qe {

struct BMFontGlyph {
  uint32_t id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // pixels in the page image, y down
  int xOffset = 0, yOffset = 0;             // from the pen position to the glyph's top left
  int xAdvance = 0;
  int page = 0;
};

struct BMFontInfo {
  std::string face;
  int size = 0;
  int lineHeight = 0;
  int base = 0;  // from the top of a line to the baseline
  int scaleW = 0, scaleH = 0;
  std::vector<std::string> pages;  // page image files, relative to the font file
  std::unordered_map<uint32_t, BMFontGlyph> glyphs;
  std::unordered_map<uint64_t, int> kernings;  // (first << 32 | second) -> amount

  const BMFontGlyph* glyph(uint32_t id) const {
    auto it = glyphs.find(id);
    return it == glyphs.end() ? nullptr : &it->second;
  }
  int kerning(uint32_t first, uint32_t second) const {
    auto it = kernings.find(uint64_t(first) << 32 | second);
    return it == kernings.end() ? 0 : it->second;
  }
};

struct BMFontParseResult {
  std::optional<BMFontInfo> font;
  std::string error;  // "<file>: line N: <reason>" when font is empty
};

// Never throws.
BMFontParseResult parseBMFont(std::string_view text, const std::string& fileName);

// Decodes UTF-8 into code points; invalid bytes become U+FFFD so a bad string still
// draws what it can.
std::vector<uint32_t> decodeUtf8(std::string_view s);

}  // namespace qe
