/*
 * Turns the text of a bitmap font into a BMFontInfo line by line, and decodes UTF-8 strings into
 * code points. parseBMFont cuts the text at newlines, splitLine breaks a line into its tag and a
 * map of values, and FontReader picks the read step by tag and adds to the font it holds. A
 * 'common' line has to come before 'page' and 'char' lines, because it sets the page count and
 * size they are checked against. The first bad line ends the parse; after the last one
 * checkComplete judges the whole, and only then does the font move into the result.
 */
#include "engine/2d/BMFontParser.h"

#include <cctype>
#include <charconv>
#include <map>

namespace qe {
namespace {

// One line split into its tag and key=value pairs (values may be quoted).
struct Line {
  std::string tag;
  // std::less<> lets intOf search with a string_view key; the default comparison would not accept
  // one.
  std::map<std::string, std::string, std::less<>> values;
};

// For example, page id=0 file="a b.png" gives the tag page and the values id -> 0 and file -> a
// b.png. Both parts of out are cleared first, so the caller can reuse one Line for the whole text.
// On failure out may hold the pairs read so far.
bool splitLine(std::string_view line, Line& out, std::string& why) {
  out.tag.clear();
  out.values.clear();
  size_t i = 0;
  // The carriage return counts as space, so files with CRLF line ends parse the same as those with
  // LF.
  auto skipSpace = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
  };
  skipSpace();
  size_t start = i;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  out.tag = std::string(line.substr(start, i - start));
  while (true) {
    skipSpace();
    if (i >= line.size()) return true;
    start = i;
    while (i < line.size() && line[i] != '=' && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::string key(line.substr(start, i - start));
    // The '=' must follow the key directly: "id = 5" fails here, since the key ends at the space.
    if (i >= line.size() || line[i] != '=') {
      why = "expected key=value after '" + key + "'";
      return false;
    }
    ++i;
    std::string value;
    if (i < line.size() && line[i] == '"') {
      // The next quote ends the value; there are no escapes. Spaces and '=' inside the quotes
      // belong to the value.
      size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        why = "unterminated quoted value of '" + key + "'";
        return false;
      }
      value = std::string(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      value = std::string(line.substr(start, i - start));
    }
    // A key given twice on a line keeps its last value.
    out.values[key] = std::move(value);
  }
}

// Reads an integer key; absent gives def, malformed fails.
bool intOf(const Line& l, std::string_view key, int64_t& out, int64_t def, std::string& why, bool required = false) {
  auto it = l.values.find(key);
  if (it == l.values.end()) {
    if (required) {
      why = "'" + l.tag + "' has no '" + std::string(key) + "'";
      return false;
    }
    // A missing key is not an error unless it is required, so each caller picks the default that
    // means "not given" for it.
    out = def;
    return true;
  }
  const std::string& s = it->second;
  // Some writers emit lists ("padding=0,0,0,0"); only the first number matters to us.
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // An empty value, one with a leading '+' and one too large for int64_t fail here. "12,5" passes
  // as 12, because the number may stop at a comma.
  if (r.ec != std::errc() || (r.ptr != s.data() + s.size() && *r.ptr != ',')) {
    why = std::string("'").append(key) + "' is not an integer: '" + s + "'";
    return false;
  }
  // The bound makes the callers' casts to int lossless and keeps sums such as x + width far from
  // overflow.
  if (out < -1000000 || out > 1000000) {
    why = std::string("'").append(key) + "' is out of range: " + s;
    return false;
  }
  return true;
}

}  // namespace

std::vector<uint32_t> decodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  // Each round adds one code point and consumes at least one byte, so the byte count is an upper
  // bound.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte tell how many continuation bytes follow; -1 marks a byte that
    // cannot start a sequence. E2 82 AC has extra = 2, and the loop below builds 0x2, then 0x82,
    // then 0x20AC.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The second test catches a sequence that the end of the string cuts off, before the loop
    // would read past it.
    if (extra < 0 || i + size_t(extra) >= s.size()) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for one, two or three
    // bytes to follow.
    uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3f);
    }
    if (!ok) {
      out.push_back(0xfffd);
      // Only the lead byte is given up, so the bytes after it are decoded afresh: C3 41 gives
      // U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
  return out;
}

namespace {

// Returns false so that a failed check can set the reason and leave in one return statement.
bool refuse(std::string& why, std::string reason) {
  why = std::move(reason);
  return false;
}

// What the lines read so far have given; each read* step takes one line of its tag and
// returns false with `why` set when the line is wrong.
struct FontReader {
  BMFontInfo font;
  bool haveCommon = false;
  int pageCount = 0;
  std::vector<bool> pageSeen;
  // -1 means that no count was declared. The line counters count lines and not map entries, so a
  // repeated id does not make a whole file look cut short.
  int64_t charsDeclared = -1, kerningsDeclared = -1, charLines = 0, kerningLines = 0;

  bool readInfo(const Line& line, std::string& why) {
    int64_t a;
    auto it = line.values.find("face");
    if (it != line.values.end()) font.face = it->second;
    if (!intOf(line, "size", a, 0, why)) return false;
    font.size = static_cast<int>(a);
    return true;
  }

  bool readCommon(const Line& line, std::string& why) {
    int64_t a, b, c, d, e;
    if (!intOf(line, "lineHeight", a, 0, why, true) || !intOf(line, "base", b, 0, why) ||
        !intOf(line, "scaleW", c, 0, why) || !intOf(line, "scaleH", d, 0, why) || !intOf(line, "pages", e, 1, why))
      return false;
    if (a <= 0) return refuse(why, "lineHeight must be positive");
    if (c < 0 || d < 0) return refuse(why, "negative page size");
    // The limit is checked before the two vectors are sized from the number.
    if (e < 1 || e > 64) return refuse(why, "page count " + std::to_string(e) + " is out of range");
    font.lineHeight = static_cast<int>(a);
    font.base = static_cast<int>(b);
    font.scaleW = static_cast<int>(c);
    font.scaleH = static_cast<int>(d);
    pageCount = static_cast<int>(e);
    // A second 'common' line starts the pages over, so 'page' lines read before it no longer
    // count.
    font.pages.assign(size_t(pageCount), std::string());
    pageSeen.assign(size_t(pageCount), false);
    haveCommon = true;
    return true;
  }

  bool readPage(const Line& line, std::string& why) {
    int64_t a;
    if (!haveCommon) return refuse(why, "'page' before 'common'");
    if (!intOf(line, "id", a, 0, why, true)) return false;
    if (a < 0 || a >= pageCount) return refuse(why, "page id " + std::to_string(a) + " is out of range");
    auto it = line.values.find("file");
    if (it == line.values.end() || it->second.empty()) return refuse(why, "page without a file");
    font.pages[size_t(a)] = it->second;
    pageSeen[size_t(a)] = true;
    return true;
  }

  bool readChar(const Line& line, std::string& why) {
    int64_t a, b, c, d, e, f, g, h, k;
    if (!haveCommon) return refuse(why, "'char' before 'common'");
    if (!intOf(line, "id", a, 0, why, true) || !intOf(line, "x", b, 0, why) || !intOf(line, "y", c, 0, why) ||
        !intOf(line, "width", d, 0, why) || !intOf(line, "height", e, 0, why) ||
        !intOf(line, "xoffset", f, 0, why) || !intOf(line, "yoffset", g, 0, why) ||
        !intOf(line, "xadvance", h, 0, why) || !intOf(line, "page", k, 0, why))
      return false;
    // A negative id would wrap to a large code point in the cast to uint32_t below.
    if (a < 0) return refuse(why, "negative char id");
    if (k < 0 || k >= pageCount)
      return refuse(why, "char " + std::to_string(a) + " is on page " + std::to_string(k) + " which does not exist");
    if (b < 0 || c < 0 || d < 0 || e < 0) return refuse(why, "char " + std::to_string(a) + " has a negative rectangle");
    // A page size of 0, the default when the key is absent, turns this check off for that axis.
    // With scaleW=256, x=246 width=10 just fits, while x=250 width=10 reaches 260 and is refused.
    if ((font.scaleW > 0 && b + d > font.scaleW) || (font.scaleH > 0 && c + e > font.scaleH))
      return refuse(why, "char " + std::to_string(a) + " lies outside its page");
    BMFontGlyph gl;
    gl.id = static_cast<uint32_t>(a);
    gl.x = int(b); gl.y = int(c); gl.width = int(d); gl.height = int(e);
    gl.xOffset = int(f); gl.yOffset = int(g); gl.xAdvance = int(h); gl.page = int(k);
    font.glyphs[gl.id] = gl;
    ++charLines;
    return true;
  }

  // The counts tell a file cut short (at a line break it parses clean) from a whole one.
  bool readCount(const Line& line, std::string& why) {
    int64_t a;
    // A line without a count gives -1, which checkComplete reads as nothing declared.
    if (!intOf(line, "count", a, -1, why)) return false;
    (line.tag == "chars" ? charsDeclared : kerningsDeclared) = a;
    return true;
  }

  bool readKerning(const Line& line, std::string& why) {
    int64_t a, b, c;
    if (!intOf(line, "first", a, 0, why, true) || !intOf(line, "second", b, 0, why, true) ||
        !intOf(line, "amount", c, 0, why, true))
      return false;
    // A negative second, widened to 64 bits, would overwrite the half of the key that holds first.
    if (a < 0 || b < 0) return refuse(why, "negative kerning pair");
    font.kernings[uint64_t(a) << 32 | uint64_t(b)] = static_cast<int>(c);
    ++kerningLines;
    return true;
  }

  bool readLine(const Line& line, std::string& why) {
    if (line.tag == "info") return readInfo(line, why);
    if (line.tag == "common") return readCommon(line, why);
    if (line.tag == "page") return readPage(line, why);
    if (line.tag == "char") return readChar(line, why);
    if (line.tag == "chars" || line.tag == "kernings") return readCount(line, why);
    if (line.tag == "kerning") return readKerning(line, why);
    return true;  // unknown tags carry nothing we need
  }

  // After the last line: what the whole file must hold ("" when it does).
  std::string checkComplete() const {
    if (!haveCommon) return "no 'common' line (not a text bitmap font)";
    // Only too few lines is an error; more than declared is accepted.
    if (charsDeclared >= 0 && charLines < charsDeclared)
      return "'chars count=" + std::to_string(charsDeclared) + "' but " + std::to_string(charLines) +
             " char lines (the file is cut short)";
    if (kerningsDeclared >= 0 && kerningLines < kerningsDeclared)
      return "'kernings count=" + std::to_string(kerningsDeclared) + "' but " + std::to_string(kerningLines) +
             " kerning lines (the file is cut short)";
    for (int p = 0; p < pageCount; ++p)
      if (!pageSeen[size_t(p)]) return "page " + std::to_string(p) + " is declared but has no 'page' line";
    // Catches what the count check lets through: no 'chars' line at all, or one with count=0.
    if (charLines == 0) return "no char lines (a font without glyphs)";
    return {};
  }
};

}  // namespace

BMFontParseResult parseBMFont(std::string_view text, const std::string& fileName) {
  BMFontParseResult result;
  size_t lineNo = 0;
  auto fail = [&](const std::string& reason) {
    result.error = fileName + ": line " + std::to_string(lineNo) + ": " + reason;
    return result;
  };
  // A text font holds no zero byte, so one found anywhere rules the data out before any line is
  // split.
  if (text.find('\0') != std::string_view::npos) {
    lineNo = 1;
    return fail("binary data; only the text format is read");
  }
  FontReader reader;
  Line line;
  std::string why;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Without a final newline the rest of the text is the last line, and pos jumps to the end to
    // stop the loop.
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineNo;
    if (!splitLine(raw, line, why)) return fail(why);
    // Blank lines are skipped but still counted, so the line numbers in errors match the file.
    if (line.tag.empty()) continue;
    if (!reader.readLine(line, why)) return fail(why);
  }
  std::string incomplete = reader.checkComplete();
  // These errors concern the whole text, so they carry no line number. The result's font is still
  // empty at this point.
  if (!incomplete.empty()) {
    result.error = fileName + ": " + incomplete;
    return result;
  }
  result.font = std::move(reader.font);
  return result;
}

}  // namespace qe
