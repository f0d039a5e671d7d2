// Feeds arbitrary bytes to the bitmap-font reader and lays out a string with the result,
// the way a label uses a font.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/2d/BMFontParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = qe::parseBMFont(text, "fuzz.fnt");
  if (r.font) {
    long pen = 0;
    uint32_t prev = 0;
    for (uint32_t cp : qe::decodeUtf8(text.substr(0, 64))) {
      if (const auto* g = r.font->glyph(cp)) pen += g->xAdvance + r.font->kerning(prev, cp);
      prev = cp;
    }
    (void)pen;
  }
  return 0;
}
