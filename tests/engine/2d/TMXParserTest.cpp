/*
 * Feeds TMX map text to parseTMX and checks that it yields either a filled map or an error that
 * names the file and the reason. The helpers chain into a layer payload: gidBytes turns tile ids
 * into bytes, deflateWith optionally compresses them, base64 makes them text, and mapWith wraps
 * that text in a small map. A case therefore spells out just the part it is about. One test reads
 * its map from disk; the others build theirs in memory, and an external tileset is supplied
 * through a callback.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "engine/2d/TMXParser.h"

namespace {

using qe::parseTMX;

// A file that cannot be opened gives an empty string, so the failure shows up later, when the
// caller checks the parsed map.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each three bytes become four characters of 6 bits, and a tail of one or two bytes is padded with
// '='. For example, the bytes 1, 0, 0, 0 give "AQAA" for the first three and "AA==" for the last.
std::string base64(const std::string& bytes) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size() - 2 is unsigned and would wrap for inputs shorter than
  // two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The uint8_t casts matter: where char is signed, a byte of 0x80 or more would sign-extend and
    // overwrite the bits of its neighbours.
    uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8 | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += a[(v >> s) & 63];
  }
  if (bytes.size() - i == 1) {
    uint32_t v = uint8_t(bytes[i]) << 16;
    // No mask is needed here, since v has at most 24 bits and the shift leaves six.
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += "==";
  } else if (bytes.size() - i == 2) {
    uint32_t v = uint8_t(bytes[i]) << 16 | uint8_t(bytes[i + 1]) << 8;
    out += a[v >> 18];
    out += a[(v >> 12) & 63];
    out += a[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// windowBits 15 writes a zlib stream, 31 a gzip one.
std::string deflateWith(const std::string& raw, int windowBits) {
  z_stream zs{};
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The whole stream has to fit in one deflate call; the 64 spare bytes leave room for the header
  // and trailer around small inputs that hardly shrink.
  std::string out(raw.size() + 64, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  zs.avail_in = uInt(raw.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  // With Z_FINISH, Z_STREAM_END means that all input was consumed and the trailer written; a
  // buffer that is too small would give another code.
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Writes each gid as four bytes, lowest first, whatever the byte order of the host: gid 1 becomes
// 1, 0, 0, 0.
std::string gidBytes(const std::vector<uint32_t>& gids) {
  std::string s;
  for (uint32_t g : gids)
    for (int k = 0; k < 4; ++k) s += char((g >> (8 * k)) & 0xff);
  return s;
}

// The layer is 2 x 2, so valid data holds four gids, or 16 bytes once decoded. The 16 x 16 image
// has four 8 x 8 tiles, which makes gids 1 to 4 valid. `extra` goes after the layer, inside the
// map.
std::string mapWith(const std::string& layerData, const std::string& extra = "") {
  return R"(<map orientation="orthogonal" width="2" height="2" tilewidth="8" tileheight="8">
  <tileset firstgid="1" name="t" tilewidth="8" tileheight="8"><image source="t.png" width="16" height="16"/></tileset>
  <layer name="l" width="2" height="2">)" +
         layerData + "</layer>" + extra + "</map>";
}

TEST(TMXParserTest, ReadsTheFixtureMapWithItsTilesetLayerAndObjects) {
  auto r = parseTMX(readFile(QARVO_SOURCE_DIR "/tests/engine/2d/fixtures/ground.tmx"), "ground.tmx");
  ASSERT_TRUE(r.map) << r.error;
  const auto& m = *r.map;
  EXPECT_EQ(m.width, 4);
  EXPECT_EQ(m.height, 6);
  EXPECT_EQ(m.tileSize, qe::Size(32, 16));
  ASSERT_EQ(m.properties.size(), 2u);
  EXPECT_EQ(m.properties[0].type, "float");

  ASSERT_EQ(m.tilesets.size(), 1u);
  const auto& ts = m.tilesets[0];
  // Margin 1 and spacing 2: the fifth tile is row 1, column 1.
  EXPECT_EQ(ts.rectForGid(5), qe::Rect(1 + 34, 1 + 18, 32, 16));
  // The flip flag must be stripped before the tile is looked up: gid 1 is still the first tile, at
  // the margin (1, 1).
  EXPECT_EQ(ts.rectForGid(1 | qe::kTMXFlipHorizontal), qe::Rect(1, 1, 32, 16));

  ASSERT_EQ(m.layers.size(), 1u);
  const auto& gids = m.layers[0].gids;
  // 4 columns by 6 rows. Cells are stored row by row, so index 5 is row 1, column 1, and index 23
  // is the last cell.
  ASSERT_EQ(gids.size(), 24u);
  EXPECT_EQ(gids[0], 1u);
  EXPECT_EQ(gids[5], 6u);
  EXPECT_EQ(gids[12], 0u);
  // The layer keeps the flip flag in the stored gid, so code that needs the bare tile number has
  // to mask it.
  EXPECT_EQ(gids[23], 1u | qe::kTMXFlipHorizontal);

  ASSERT_EQ(m.objectGroups.size(), 1u);
  const auto& objs = m.objectGroups[0].objects;
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_EQ(objs[1].type, "htank");
  EXPECT_EQ(objs[1].x, 32);
  EXPECT_EQ(objs[1].y, 48);
  EXPECT_EQ(objs[1].height, 16);
  ASSERT_EQ(objs[1].properties.size(), 4u);
  EXPECT_EQ(objs[1].properties[0].name, "hp");
  EXPECT_EQ(objs[1].properties[0].value, "45");
  EXPECT_EQ(objs[2].type, "marker");  // newer editors write "class"
}

TEST(TMXParserTest, Base64LayersDecodePlainZlibAndGzipAlike) {
  // One gid carries a flip flag, so the comparison also shows that the high bits survive decoding.
  const std::vector<uint32_t> gids = {1, 2, 3 | qe::kTMXFlipVertical, 4};
  const std::string raw = gidBytes(gids);
  const std::pair<const char*, std::string> cases[] = {
      {"", base64(raw)},
      {"zlib", base64(deflateWith(raw, 15))},
      {"gzip", base64(deflateWith(raw, 31))},
  };
  for (const auto& [compression, text] : cases) {
    std::string attr = *compression ? std::string(" compression=\"") + compression + "\"" : "";
    // The line breaks and indentation around the payload are deliberate: the decoder has to skip
    // them.
    auto r = parseTMX(mapWith("<data encoding=\"base64\"" + attr + ">\n  " + text + "\n</data>"), "m.tmx");
    ASSERT_TRUE(r.map) << compression << ": " << r.error;
    EXPECT_EQ(r.map->layers[0].gids, gids) << compression;
  }
}

TEST(TMXParserTest, ExternalTilesetIsReadRelativeToItsOwnFile) {
  std::string tmx = R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
    <tileset firstgid="1" source="sets/t.tsx"/>
    <layer name="l" width="1" height="1"><data encoding="csv">1</data></layer></map>)";
  std::string asked;
  // Stands in for the file system: it records the path asked for and returns the tileset text.
  auto r = parseTMX(tmx, "m.tmx", [&](const std::string& p) -> std::optional<std::string> {
    asked = p;
    return std::string(R"(<tileset name="ext" tilewidth="8" tileheight="8" columns="2">
        <image source="../img/t.png" width="16" height="8"/></tileset>)");
  });
  ASSERT_TRUE(r.map) << r.error;
  EXPECT_EQ(asked, "sets/t.tsx");
  EXPECT_EQ(r.map->tilesets[0].name, "ext");
  // The image path is joined to the tileset's own folder, "sets/", and the ".." is kept as
  // written.
  EXPECT_EQ(r.map->tilesets[0].imageSource, "sets/../img/t.png");
}

TEST(TMXParserTest, DamagedMapsFailWithTheFileAndTheReason) {
  // Five gids inflate to 20 bytes where the layer has room for 16.
  const std::string zlibTooLong = base64(deflateWith(gidBytes({1, 1, 1, 1, 1}), 15));
  // Eight bytes keep the zlib header but lose the end of the stream, including its checksum.
  const std::string zlibCut = base64(deflateWith(gidBytes({1, 1, 1, 1}), 15).substr(0, 8));
  // Pairs a map with a fragment its error must contain. For instance, "AQAAAA==" is valid base64
  // but decodes to 4 bytes, not 16.
  const std::pair<std::string, const char*> cases[] = {
      {"<map", "XML error"},
      {"<notmap/>", "no <map>"},
      {R"(<map orientation="isometric" width="1" height="1" tilewidth="8" tileheight="8"/>)", "orthogonal only"},
      {R"(<map orientation="orthogonal" width="x" height="1" tilewidth="8" tileheight="8"/>)", "not an integer"},
      {R"(<map orientation="orthogonal" height="1" tilewidth="8" tileheight="8"/>)", "missing attribute 'width'"},
      {R"(<map orientation="orthogonal" width="100000" height="100000" tilewidth="8" tileheight="8"/>)", "out of range"},
      // Sizes whose product does not fit in 64 bits.
      {R"(<map orientation="orthogonal" width="2273854325586278626" height="180" tilewidth="8" tileheight="8"/>)",
       "out of range"},
      {mapWith(R"(<data encoding="csv">1,2,3</data>)"), "expected 4 CSV values"},
      {mapWith(R"(<data encoding="csv">1,2,3,4,5</data>)"), "more than 4"},
      {mapWith(R"(<data encoding="csv">1,2,x,4</data>)"), "bad CSV value"},
      {mapWith(R"(<data encoding="base64">AAAA*AAA</data>)"), "invalid base64"},
      {mapWith(R"(<data encoding="base64">AQAAAA==</data>)"), "expected 16"},
      {mapWith("<data encoding=\"base64\" compression=\"zlib\">" + zlibTooLong + "</data>"), "damaged or larger"},
      {mapWith("<data encoding=\"base64\" compression=\"zlib\">" + zlibCut + "</data>"), "damaged"},
      {mapWith(R"(<data encoding="base64" compression="zstd">AAAA</data>)"), "unsupported compression"},
      {mapWith(R"(<data encoding="hex">00</data>)"), "unknown encoding"},
      {mapWith(""), "no <data>"},
      {mapWith(R"(<data encoding="csv">1,2,3,4</data>)", R"(<objectgroup name="g"><object x="a"/></objectgroup>)"),
       "object group 'g' (#0) object #0"},
      {R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
          <tileset firstgid="1" name="t" tilewidth="8" tileheight="8"/></map>)", "has no image"},
      {R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
          <tileset firstgid="1" source="missing.tsx"/></map>)", "cannot read external tileset 'missing.tsx'"},
      // Sizes whose column or row counts overflow an int.
      {R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8"><tileset firstgid="1"
          name="t" tilewidth="8" tileheight="8"><image source="t.png" width="3e38" height="8"/></tileset></map>)",
       "size out of range"},
      {R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8"><tileset firstgid="1"
          name="t" tilewidth="1e-30" tileheight="8"><image source="t.png" width="64" height="8"/></tileset></map>)",
       "more columns than pixels"},
      {R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="4000000000"/>)",
       "tile size out of range"},
      {R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
          <layer name="l"><data encoding="csv">3</data></layer></map>)", "no tileset covers"},
  };
  for (const auto& [text, reason] : cases) {
    // No reader callback is passed, so the case with an external tileset has nothing to load it
    // with.
    auto r = parseTMX(text, "bad.tmx");
    EXPECT_FALSE(r.map) << reason;
    // rfind with position 0 can match only at the start, which makes this a prefix check.
    EXPECT_EQ(r.error.rfind("bad.tmx: ", 0), 0u) << r.error;
    EXPECT_NE(r.error.find(reason), std::string::npos) << "expected '" << reason << "' in: " << r.error;
  }
}

}  // namespace
