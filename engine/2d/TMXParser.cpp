/*
 * Turns TMX text into a TMXMapInfo of plain values, or into one error string. parseTMX parses the
 * XML, then reads the map header, the map's children and last checks the tile gids; each step
 * returns a Failure, and the first one ends the parse. The header has to come first because layers
 * take their default size from it and are compared with it. One Reader is shared by the whole
 * parse: it notes the first bad attribute and hands back a default, so a step can read several
 * attributes before testing r.err. Layer data passes through decodeBase64 and inflateZlibOrGzip on
 * its way to gids.
 */
#include "engine/2d/TMXParser.h"

#include <zlib.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

namespace qe {
namespace {

// Large enough for any map the game ships (a few thousand rows), small enough that a
// damaged header cannot make us allocate gigabytes.
constexpr int64_t kMaxTiles = 1 << 24;
// Largest tile, image, spacing or margin in pixels.
constexpr float kMaxPixels = 65536;

// The place and the reason stay apart until parseTMX joins them behind the file name.
struct ParseError {
  std::string where, why;
};

// std::from_chars ignores the locale, so "1.5" reads the same on every device, but it accepts
// neither leading blanks nor a plus sign, which are therefore skipped first. The whole text must
// be used up: "+1.5" gives 1.5, while "1.5px" and "1.5 " fail, as do null and empty strings.
bool parseFloat(const char* s, float& out) {
  if (!s || !*s) return false;
  const char* end = s + std::strlen(s);
  while (s < end && (*s == ' ' || *s == '\t')) ++s;
  if (s < end && *s == '+') ++s;
  auto r = std::from_chars(s, end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// Stricter than parseFloat: blanks, a plus sign and fractions are refused, so "32.0" is not an
// integer here. A number beyond 64 bits fails through r.ec instead of wrapping.
bool parseInt(const char* s, int64_t& out) {
  if (!s || !*s) return false;
  const char* end = s + std::strlen(s);
  auto r = std::from_chars(s, end, out);
  return r.ec == std::errc() && r.ptr == end;
}

// Attribute readers: absent attributes give the default, present but malformed ones fail.
struct Reader {
  std::optional<ParseError> err;
  // Keeps the first failure and ignores later ones, which may be mere consequences of it. Nothing
  // clears err, so a Reader that has failed stays failed for the rest of the parse.
  void fail(std::string where, std::string why) {
    if (!err) err = ParseError{std::move(where), std::move(why)};
  }
  float f(const pugi::xml_node& n, const char* a, float def, const std::string& where) {
    auto at = n.attribute(a);
    if (!at) return def;
    float v;
    // from_chars also accepts "inf" and "nan", which would slip through later range comparisons,
    // hence the isfinite test. After a failure the caller gets the default and carries on, so it
    // must look at err before relying on the value.
    if (!parseFloat(at.value(), v) || !std::isfinite(v)) {
      fail(where, std::string("attribute '") + a + "' is not a number: '" + at.value() + "'");
      return def;
    }
    return v;
  }
  int64_t i(const pugi::xml_node& n, const char* a, int64_t def, const std::string& where) {
    auto at = n.attribute(a);
    if (!at) return def;
    int64_t v;
    if (!parseInt(at.value(), v)) {
      fail(where, std::string("attribute '") + a + "' is not an integer: '" + at.value() + "'");
      return def;
    }
    return v;
  }
  // A missing attribute is an error here, where i() would quietly give the default. The 0 returned
  // then is a placeholder, to be ignored once err is set.
  int64_t required(const pugi::xml_node& n, const char* a, const std::string& where) {
    if (!n.attribute(a)) {
      fail(where, std::string("missing attribute '") + a + "'");
      return 0;
    }
    return i(n, a, 0, where);
  }
};

// An owner without a <properties> child gives an empty list, since pugixml lets a null node be
// iterated. Names are not checked for duplicates; document order is kept.
TMXProperties readProperties(const pugi::xml_node& owner) {
  TMXProperties props;
  for (auto p : owner.child("properties").children("property")) {
    TMXProperty prop;
    prop.name = p.attribute("name").value();
    prop.type = p.attribute("type").value();
    // Multi-line string properties keep their text in the element body.
    prop.value = p.attribute("value") ? p.attribute("value").value() : p.text().get();
    props.push_back(std::move(prop));
  }
  return props;
}

void readTileset(const pugi::xml_node& ts, TMXTilesetInfo& info, Reader& r, const std::string& where) {
  if (info.name.empty()) info.name = ts.attribute("name").value();
  info.tileSize.width = r.f(ts, "tilewidth", 0, where);
  info.tileSize.height = r.f(ts, "tileheight", 0, where);
  info.spacing = r.f(ts, "spacing", 0, where);
  info.margin = r.f(ts, "margin", 0, where);
  info.tileCount = static_cast<int>(r.i(ts, "tilecount", 0, where));
  info.columns = static_cast<int>(r.i(ts, "columns", 0, where));
  info.properties = readProperties(ts);
  auto image = ts.child("image");
  // A tileset built from one image per tile keeps its <image> elements under <tile>, so it has
  // none directly here and is refused. pugixml returns "" for a missing attribute, which makes an
  // absent source and an empty one the same case.
  if (!image || !*image.attribute("source").value()) {
    r.fail(where, "tileset '" + info.name + "' has no image");
    return;
  }
  info.imageSource = image.attribute("source").value();
  info.imageSize.width = r.f(image, "width", 0, where + "/image");
  info.imageSize.height = r.f(image, "height", 0, where + "/image");
  if (info.tileSize.width <= 0 || info.tileSize.height <= 0)
    r.fail(where, "tileset '" + info.name + "' has no positive tile size");
  if (info.spacing < 0 || info.margin < 0) r.fail(where, "negative spacing or margin");
  // Sizes a damaged file gives (up to 3e38) would overflow the column count here and the
  // layer's row arithmetic later.
  if (info.tileSize.width > kMaxPixels || info.tileSize.height > kMaxPixels || info.spacing > kMaxPixels ||
      info.margin > kMaxPixels || info.imageSize.width > kMaxPixels || info.imageSize.height > kMaxPixels ||
      info.imageSize.width < 0 || info.imageSize.height < 0)
    r.fail(where, "tileset '" + info.name + "' has a tile, spacing, margin or image size out of range (0 to " +
                      std::to_string(int(kMaxPixels)) + " px)");
  // Runs when the file gives no usable column count, and after the range checks above, so the
  // sizes are bounded and the divisor is positive. Without an image width the count stays as it
  // is, and rectForGid falls back to one column.
  if (!r.err && info.columns <= 0 && info.imageSize.width > 0 && info.tileSize.width > 0) {
    // In double and bounded: a tile a fraction of a pixel wide still gives more columns
    // than an int holds.
    const double usable = double(info.imageSize.width) - 2.0 * info.margin + info.spacing;
    // A row of n tiles needs n tile widths, n-1 spacings and two margins, which is why one spacing
    // is added to the usable width. With a 272 px image, 32 px tiles, spacing 2 and margin 1: (272
    // - 2 + 2) / 34 = 8 columns. The cast to int drops a partial column.
    const double columns = usable / (double(info.tileSize.width) + info.spacing);
    if (columns > kMaxPixels || columns < -kMaxPixels)
      r.fail(where, "tileset '" + info.name + "' gives more columns than pixels");
    else
      info.columns = static_cast<int>(columns);
  }
}

std::optional<std::string> readCsv(std::string_view text, std::vector<uint32_t>& out, size_t count) {
  out.clear();
  out.reserve(count);
  size_t i = 0;
  while (i < text.size()) {
    // Commas and whitespace are skipped alike, so line breaks and a trailing comma do no harm; the
    // count check at the end catches a value that is missing.
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ','))
      ++i;
    if (i >= text.size()) break;
    uint64_t v = 0;
    // Parsed into 64 bits so that a value just above the 32-bit range is seen and refused rather
    // than cut down to a different gid.
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (r.ec != std::errc() || v > 0xffffffffull)
      return "bad CSV value at offset " + std::to_string(i);
    // Tested before the push, so the vector never grows past the count reserved for it, however
    // long the text is.
    if (out.size() == count) return "more than " + std::to_string(count) + " CSV values";
    out.push_back(static_cast<uint32_t>(v));
    i = static_cast<size_t>(r.ptr - text.data());
  }
  if (out.size() != count)
    return "expected " + std::to_string(count) + " CSV values, found " + std::to_string(out.size());
  return std::nullopt;
}

std::optional<std::string> readLayerData(const pugi::xml_node& data, TMXLayerInfo& layer) {
  // readLayer has already matched the layer's size to the map's, which readMapHeader limits to
  // kMaxTiles cells. That bounds every allocation below: count is at most 16777216, and count * 4
  // at most 64 MiB.
  const size_t count = static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height);
  std::string encoding = data.attribute("encoding").value();
  std::string compression = data.attribute("compression").value();
  if (data.child("chunk")) return std::string("infinite maps (chunks) are not supported");
  if (encoding.empty()) {
    if (!compression.empty()) return std::string("compression without an encoding");
    layer.gids.clear();
    layer.gids.reserve(count);
    for (auto t : data.children("tile")) {
      if (layer.gids.size() == count) return "more than " + std::to_string(count) + " <tile> elements";
      int64_t gid = 0;
      auto at = t.attribute("gid");
      // A <tile> without a gid attribute keeps gid 0, an empty cell. The upper limit is the full
      // 32 bits because the flip flags sit at the top.
      if (at && (!parseInt(at.value(), gid) || gid < 0 || gid > 0xffffffffll))
        return std::string("bad tile gid '") + at.value() + "'";
      layer.gids.push_back(static_cast<uint32_t>(gid));
    }
    if (layer.gids.size() != count)
      return "expected " + std::to_string(count) + " <tile> elements, found " + std::to_string(layer.gids.size());
    return std::nullopt;
  }
  if (encoding == "csv") {
    if (!compression.empty()) return std::string("compressed CSV is not valid TMX");
    return readCsv(data.text().get(), layer.gids, count);
  }
  if (encoding != "base64") return "unknown encoding '" + encoding + "'";
  auto bytes = decodeBase64(data.text().get());
  if (!bytes) return std::string("invalid base64 data");
  if (compression == "zlib" || compression == "gzip") {
    // Four bytes per cell is the most a sound layer can hold, so that is the limit given to the
    // decoder; a small stream cannot expand without bound.
    bytes = inflateZlibOrGzip(*bytes, count * 4);
    if (!bytes) return compression + " data is damaged or larger than the layer";
  } else if (!compression.empty()) {
    return "unsupported compression '" + compression + "'";
  }
  // inflateZlibOrGzip accepts output shorter than its limit, and uncompressed base64 had no limit
  // at all, so the exact size is tested here. The loop below reads count * 4 bytes and depends on
  // it.
  if (bytes->size() != count * 4)
    return "layer data holds " + std::to_string(bytes->size()) + " bytes, expected " + std::to_string(count * 4);
  layer.gids.resize(count);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes->data());
  // The gids are stored little-endian; building them byte by byte gives the same result on any
  // host and needs no alignment. Bytes 05 00 00 80 become 0x80000005, which is gid 5 with the
  // horizontal flip flag.
  for (size_t k = 0; k < count; ++k, p += 4)
    layer.gids[k] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return std::nullopt;
}

}  // namespace

// Flip flags are dropped first, so a raw gid may be passed. With firstGid 1, 8 columns, 32 px
// tiles, spacing 2 and margin 1, gid 11 has id 10, hence column 2 and row 1, and its rectangle
// starts at (1 + 2 * 34, 1 + 34) = (69, 35). A gid below firstGid gives the first tile, and a
// missing column count is taken as 1 to avoid dividing by zero.
Rect TMXTilesetInfo::rectForGid(uint32_t gid) const {
  gid &= kTMXGidMask;
  int cols = columns > 0 ? columns : 1;
  int64_t id = int64_t(gid) - int64_t(firstGid);
  if (id < 0) id = 0;
  int64_t col = id % cols, row = id / cols;
  return Rect(margin + col * (tileSize.width + spacing), margin + row * (tileSize.height + spacing),
              tileSize.width, tileSize.height);
}

std::optional<std::string> decodeBase64(std::string_view in) {
  static const auto table = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(a[i])] = static_cast<int8_t>(i);
    return t;
  }();
  std::string out;
  out.reserve(in.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0, pad = 0;
  for (char ch : in) {
    auto c = static_cast<unsigned char>(ch);
    if (std::isspace(c)) continue;
    if (c == '=') { ++pad; continue; }
    if (pad || table[c] < 0) return std::nullopt;  // data after padding, or a foreign byte
    acc = (acc << 6) | uint32_t(table[c]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  // Six bits left over mean a lone last character, which cannot make up a byte. Two or four
  // leftover bits are the normal end of a short group, so text without its '=' padding is
  // accepted.
  if (pad > 2 || bits >= 6) return std::nullopt;
  return out;
}

std::optional<std::string> inflateZlibOrGzip(std::string_view in, size_t maxOut) {
  z_stream zs{};
  // 15 window bits + 32: let zlib detect a zlib or a gzip header.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
  std::string out(maxOut + 1, '\0');  // one spare byte reveals oversized data
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  zs.avail_in = static_cast<uInt>(in.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  // The whole input and output are at hand, so one call must finish the stream; anything but
  // Z_STREAM_END means damaged, cut off or too long. Output of exactly maxOut + 1 bytes still ends
  // normally, which is why the produced size is compared as well. inflateEnd runs before either
  // return, so zlib's state is released on failure too.
  int rc = inflate(&zs, Z_FINISH);
  size_t produced = out.size() - zs.avail_out;
  inflateEnd(&zs);
  if (rc != Z_STREAM_END || produced > maxOut) return std::nullopt;
  out.resize(produced);
  return out;
}

namespace {

// Each step below reports the first thing wrong, or nothing when its part of the map is sound.
using Failure = std::optional<ParseError>;

Failure readMapHeader(const pugi::xml_node& mapNode, TMXMapInfo& map, Reader& r) {
  map.orientation = mapNode.attribute("orientation").value();
  if (map.orientation != "orthogonal")
    return ParseError{"<map>", "orientation '" + map.orientation + "' is not supported (orthogonal only)"};
  if (mapNode.attribute("infinite").as_int() != 0) return ParseError{"<map>", "infinite maps are not supported"};
  int64_t w = r.required(mapNode, "width", "<map>");
  int64_t h = r.required(mapNode, "height", "<map>");
  map.tileSize.width = static_cast<float>(r.required(mapNode, "tilewidth", "<map>"));
  map.tileSize.height = static_cast<float>(r.required(mapNode, "tileheight", "<map>"));
  if (r.err) return r.err;
  // Each side is limited before the product is formed: with both at most 2^24, w * h stays within
  // 2^48 and cannot overflow int64_t. The order of these tests therefore matters. A map of 4096 x
  // 4096 is just allowed.
  if (w <= 0 || h <= 0 || w > kMaxTiles || h > kMaxTiles || w * h > kMaxTiles)
    return ParseError{"<map>", "map size " + std::to_string(w) + "x" + std::to_string(h) + " is out of range"};
  if (map.tileSize.width <= 0 || map.tileSize.height <= 0) return ParseError{"<map>", "tile size must be positive"};
  if (map.tileSize.width > kMaxPixels || map.tileSize.height > kMaxPixels)
    return ParseError{"<map>", "tile size out of range (at most " + std::to_string(int(kMaxPixels)) + " px)"};
  map.width = static_cast<int>(w);
  map.height = static_cast<int>(h);
  map.properties = readProperties(mapNode);
  return std::nullopt;
}

// A <tileset> element, its attributes inline or in an external .tsx file.
Failure readTilesetElement(const pugi::xml_node& child, const std::string& where, const TMXFileLoader& loadExternal,
                           TMXTilesetInfo& ts, Reader& r) {
  int64_t first = r.required(child, "firstgid", where);
  if (r.err) return r.err;
  // The limit is the gid mask, since a larger first gid would run into the flip flags and could
  // not match a masked gid.
  if (first <= 0 || first > int64_t(kTMXGidMask)) return ParseError{where, "firstgid out of range"};
  ts.firstGid = static_cast<uint32_t>(first);
  std::string source = child.attribute("source").value();
  if (!source.empty()) {
    // Without a loader, a map that names an external tileset fails in the same way as one whose
    // file cannot be read.
    std::optional<std::string> tsx = loadExternal ? loadExternal(source) : std::nullopt;
    if (!tsx) return ParseError{where, "cannot read external tileset '" + source + "'"};
    pugi::xml_document tsDoc;
    auto tr = tsDoc.load_buffer(tsx->data(), tsx->size());
    if (!tr) return ParseError{where + " (" + source + ")", std::string("XML error: ") + tr.description()};
    auto tsNode = tsDoc.child("tileset");
    if (!tsNode) return ParseError{where + " (" + source + ")", "no <tileset> element"};
    readTileset(tsNode, ts, r, where + " (" + source + ")");
    // Images of an external tileset are relative to the .tsx file.
    auto slash = source.find_last_of('/');
    // Makes the path relative to the map: source "tiles/forest.tsx" with image "img/a.png" becomes
    // "tiles/img/a.png".
    if (!r.err && slash != std::string::npos) ts.imageSource = source.substr(0, slash + 1) + ts.imageSource;
  } else {
    readTileset(child, ts, r, where);
  }
  return r.err;
}

Failure readLayer(const pugi::xml_node& child, int index, const TMXMapInfo& map, TMXLayerInfo& layer, Reader& r) {
  layer.name = child.attribute("name").value();
  std::string where = "layer '" + layer.name + "' (#" + std::to_string(index) + ")";
  layer.width = static_cast<int>(r.i(child, "width", map.width, where));
  layer.height = static_cast<int>(r.i(child, "height", map.height, where));
  layer.opacity = r.f(child, "opacity", 1, where);
  layer.visible = r.i(child, "visible", 1, where) != 0;
  layer.offset = {r.f(child, "offsetx", 0, where), r.f(child, "offsety", 0, where)};
  if (r.err) return r.err;
  // This must stay ahead of readLayerData, which multiplies the two sizes and allocates by the
  // result.
  if (layer.width != map.width || layer.height != map.height)
    return ParseError{where, "layer size differs from the map size"};
  auto data = child.child("data");
  if (!data) return ParseError{where, "no <data> element"};
  if (auto e = readLayerData(data, layer)) return ParseError{where, *e};
  layer.properties = readProperties(child);
  return std::nullopt;
}

Failure readObject(const pugi::xml_node& o, const std::string& ow, TMXObjectInfo& obj, Reader& r) {
  obj.id = static_cast<int>(r.i(o, "id", 0, ow));
  obj.name = o.attribute("name").value();
  // Newer editors call the type "class".
  obj.type = o.attribute("type") ? o.attribute("type").value() : o.attribute("class").value();
  obj.x = r.f(o, "x", 0, ow);
  obj.y = r.f(o, "y", 0, ow);
  obj.width = r.f(o, "width", 0, ow);
  obj.height = r.f(o, "height", 0, ow);
  obj.rotation = r.f(o, "rotation", 0, ow);
  // Read as 64 bits because a flipped tile object exceeds a signed int: gid 1 with the horizontal
  // flag is 2147483649.
  int64_t gid = r.i(o, "gid", 0, ow);
  obj.visible = r.i(o, "visible", 1, ow) != 0;
  if (r.err) return r.err;
  if (gid < 0 || gid > 0xffffffffll) return ParseError{ow, "gid out of range"};
  obj.gid = static_cast<uint32_t>(gid);
  obj.properties = readProperties(o);
  return std::nullopt;
}

Failure readObjectGroup(const pugi::xml_node& child, int index, TMXObjectGroupInfo& group, Reader& r) {
  group.name = child.attribute("name").value();
  std::string where = "object group '" + group.name + "' (#" + std::to_string(index) + ")";
  group.offset = {r.f(child, "offsetx", 0, where), r.f(child, "offsety", 0, where)};
  group.properties = readProperties(child);
  int objectIndex = 0;
  for (auto o : child.children("object")) {
    TMXObjectInfo obj;
    if (auto e = readObject(o, where + " object #" + std::to_string(objectIndex++), obj, r)) return e;
    group.objects.push_back(std::move(obj));
  }
  // Reports a bad attribute of the group itself when it holds no objects; otherwise the first
  // readObject call has already returned it, still under the group's name.
  return r.err;
}

// The map's children in document order; other elements carry nothing we draw.
Failure readMapChildren(const pugi::xml_node& mapNode, const TMXFileLoader& loadExternal, TMXMapInfo& map, Reader& r) {
  // Separate counters, so the number in a message is the position among elements of the same kind,
  // counted from 0.
  int tilesetIndex = 0, layerIndex = 0, groupIndex = 0;
  // Visits direct children alone: a layer nested inside another element is not read.
  for (auto child : mapNode.children()) {
    std::string tag = child.name();
    if (tag == "tileset") {
      TMXTilesetInfo ts;
      if (auto e = readTilesetElement(child, "tileset #" + std::to_string(tilesetIndex++), loadExternal, ts, r))
        return e;
      map.tilesets.push_back(std::move(ts));
    } else if (tag == "layer") {
      TMXLayerInfo layer;
      if (auto e = readLayer(child, layerIndex++, map, layer, r)) return e;
      map.layers.push_back(std::move(layer));
    } else if (tag == "objectgroup") {
      TMXObjectGroupInfo group;
      if (auto e = readObjectGroup(child, groupIndex++, group, r)) return e;
      map.objectGroups.push_back(std::move(group));
    }
  }
  return std::nullopt;
}

// Every drawn gid must belong to a tileset, else the map would draw garbage.
Failure checkGidsCovered(const TMXMapInfo& map) {
  // Runs after all children are read, so a tileset may follow the layers that use it.
  for (const auto& layer : map.layers) {
    for (size_t k = 0; k < layer.gids.size(); ++k) {
      uint32_t gid = layer.gids[k] & kTMXGidMask;
      if (gid == 0) continue;
      bool found = false;
      // The same test by which tilesetFor picks a tileset, so a gid that passes here gets an index
      // there.
      for (const auto& ts : map.tilesets)
        if (gid >= ts.firstGid) { found = true; break; }
      if (!found)
        return ParseError{"layer '" + layer.name + "'", "tile " + std::to_string(k) + " has gid " +
                                                            std::to_string(gid) + " that no tileset covers"};
    }
  }
  return std::nullopt;
}

}  // namespace

TMXParseResult parseTMX(std::string_view text, const std::string& fileName, const TMXFileLoader& loadExternal) {
  TMXParseResult result;
  // Clears the map whenever an error is set, so a result holds one or the other.
  auto failWith = [&](const std::string& where, const std::string& why) {
    result.map.reset();
    result.error = fileName + ": " + where + ": " + why;
    return result;
  };
  pugi::xml_document doc;
  auto pr = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!pr) return failWith("offset " + std::to_string(pr.offset), std::string("XML error: ") + pr.description());
  auto mapNode = doc.child("map");
  if (!mapNode) return failWith("document", "no <map> element");

  Reader r;
  TMXMapInfo map;
  // Later steps are skipped once e is set. The map is built in a local and moved into the result
  // at the end, so a half-read map does not get out.
  Failure e = readMapHeader(mapNode, map, r);
  if (!e) e = readMapChildren(mapNode, loadExternal, map, r);
  if (!e) e = checkGidsCovered(map);
  if (e) return failWith(e->where, e->why);
  result.map = std::move(map);
  return result;
}

}  // namespace qe
