/*
 * Feeds BMFont text held in memory to the parser and checks both outcomes: a font whose metrics,
 * glyphs and kerning can be looked up, or no font and an error naming the cause. One well-formed
 * sample serves twice, read whole for the success case and cut short for the truncated ones.
 * Damaged inputs are rows of text and expected error fragment. UTF-8 decoding is checked on its
 * own at the end.
 */
#include <gtest/gtest.h>

#include "engine/2d/BMFontParser.h"

namespace {

// The CRLF ending, the repeated spaces and the space inside the quoted face are part of the test.
// The truncation cases search this text for "char id=37", "kerning first" and "chars count", so
// those must stay findable.
const char* kFont =
    "info face=\"Digits Bold\" size=24 bold=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=28 base=22 scaleW=64 scaleH=32 pages=1 packed=0\r\n"
    "page id=0 file=\"num.png\"\n"
    "chars count=3\n"
    "char id=48   x=0  y=0  width=10 height=20 xoffset=1 yoffset=2 xadvance=12 page=0 chnl=15\n"
    "char id=49 x=10 y=0 width=8 height=20 xoffset=-1 yoffset=2 xadvance=9 page=0 chnl=15\n"
    "char id=37 x=20 y=0 width=14 height=20 xoffset=0 yoffset=2 xadvance=15 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=49 second=48 amount=-2\n";

TEST(BMFontParserTest, ReadsMetricsGlyphsAndKerning) {
  auto r = qe::parseBMFont(kFont, "num.fnt");
  ASSERT_TRUE(r.font) << r.error;
  const auto& f = *r.font;
  EXPECT_EQ(f.face, "Digits Bold");
  EXPECT_EQ(f.lineHeight, 28);
  EXPECT_EQ(f.base, 22);
  ASSERT_EQ(f.pages.size(), 1u);
  EXPECT_EQ(f.pages[0], "num.png");
  ASSERT_NE(f.glyph('1'), nullptr);
  EXPECT_EQ(f.glyph('1')->x, 10);
  EXPECT_EQ(f.glyph('1')->xOffset, -1);
  EXPECT_EQ(f.glyph('%')->xAdvance, 15);
  EXPECT_EQ(f.glyph('2'), nullptr);
  // Pairs are ordered: 49 then 48 is '1' before '0'. The reverse has no entry and yields 0.
  EXPECT_EQ(f.kerning('1', '0'), -2);
  EXPECT_EQ(f.kerning('0', '1'), 0);
}

TEST(BMFontParserTest, DamagedFontsFailNamingTheLine) {
  // Page ids count from 0, so pages=1 admits only page 0. The glyph at x=6 with width 4 ends at
  // 10, past scaleW=8.
  const std::pair<const char*, const char*> cases[] = {
      {"", "no 'common' line"},
      {"common base=1 pages=1\npage id=0 file=a.png\n", "line 1: 'common' has no 'lineHeight'"},
      {"common lineHeight=0 pages=1\n", "lineHeight must be positive"},
      {"common lineHeight=10 pages=1\n", "page 0 is declared but has no 'page' line"},
      {"common lineHeight=10 pages=1\npage id=3 file=a.png\n", "line 2: page id 3 is out of range"},
      {"common lineHeight=10 pages=1\npage id=0 file=\"a.png\n", "unterminated quoted value"},
      {"common lineHeight=10 pages=1\npage id=0 file=a.png\nchar id=65 x=0 y=0 width=4 height=4 page=1\n",
       "line 3: char 65 is on page 1"},
      {"common lineHeight=10 scaleW=8 scaleH=8 pages=1\npage id=0 file=a.png\nchar id=65 x=6 y=0 width=4 height=4\n",
       "char 65 lies outside its page"},
      {"common lineHeight=10 pages=1\npage id=0 file=a.png\nchar id=65 x=zz\n", "'x' is not an integer: 'zz'"},
      {"char id=65\n", "'char' before 'common'"},
      {"common lineHeight=10 pages=1\npage id=0 file=a.png\nkerning first=1 amount=2\n", "has no 'second'"},
      {"common lineHeight 10\n", "expected key=value"},
  };
  // Cut at a line break, a file parses clean line by line: its counts tell.
  const std::string font(kFont);
  // Keeps ids 48 and 49, two lines against a declared three.
  const std::string cutInChars = font.substr(0, font.find("char id=37"));
  const std::string cutBeforeKerning = font.substr(0, font.find("kerning first"));
  // The count line goes too, so no mismatch can be reported, only the lack of glyphs.
  const std::string noGlyphs = font.substr(0, font.find("chars count"));
  const std::pair<std::string, const char*> cut[] = {
      {cutInChars, "'chars count=3' but 2 char lines (the file is cut short)"},
      {cutBeforeKerning, "'kernings count=1' but 0 kerning lines"},
      {noGlyphs, "no char lines"},
  };
  for (const auto& [text, reason] : cut) {
    auto r = qe::parseBMFont(text, "bad.fnt");
    EXPECT_FALSE(r.font) << reason;
    EXPECT_NE(r.error.find(reason), std::string::npos) << "expected '" << reason << "' in: " << r.error;
  }
  for (const auto& [text, reason] : cases) {
    auto r = qe::parseBMFont(text, "bad.fnt");
    EXPECT_FALSE(r.font) << reason;
    // Searching backwards from position 0 matches only a prefix: the message must begin with the
    // given file name.
    EXPECT_EQ(r.error.rfind("bad.fnt", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(reason), std::string::npos) << "expected '" << reason << "' in: " << r.error;
  }
  // A binary font file (the format's other flavour) is refused, not misread.
  auto bin = qe::parseBMFont(std::string_view("BMF\3\1\0\0\0", 8), "bin.fnt");
  EXPECT_FALSE(bin.font);
  EXPECT_NE(bin.error.find("binary"), std::string::npos);
}

TEST(BMFontParserTest_Utf8, DecodesAndReplacesInvalidBytes) {
  EXPECT_EQ(qe::decodeUtf8("A\xC3\xA9\xE2\x82\xAC"), (std::vector<uint32_t>{'A', 0xE9, 0x20AC}));
  // The literal is split because "\xFFB" would read as one hex escape. The stray FF and the C3
  // lacking its second byte each become one U+FFFD, and the B between them survives.
  EXPECT_EQ(qe::decodeUtf8("\xFF" "B\xC3"), (std::vector<uint32_t>{0xFFFD, 'B', 0xFFFD}));
}

}  // namespace
