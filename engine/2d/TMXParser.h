#pragma once
// Reader for orthogonal TMX tile maps (the XML format of the common tile map editors).
// It produces plain data; TMXTiledMap turns that into nodes. Supported: CSV, base64,
// base64+zlib and base64+gzip layer data, <tile gid> element data, tilesets inline or in
// an external .tsx file, map/layer/tileset/object properties, object groups.
//
// Object coordinates are kept as TMX stores them (y measured down from the top of the
// map); TMXTiledMap converts them to node space when it builds its object groups.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

namespace qe {

// Gids carry the editor's flip flags in their top bits.
inline constexpr uint32_t kTMXFlipHorizontal = 0x80000000u;
inline constexpr uint32_t kTMXFlipVertical = 0x40000000u;
inline constexpr uint32_t kTMXFlipDiagonal = 0x20000000u;
inline constexpr uint32_t kTMXGidMask = 0x1fffffffu;

// A property with the type the editor wrote ("string", "int", "float", "bool", ...).
struct TMXProperty {
  std::string name;
  std::string type;  // empty means string
  std::string value;
};
using TMXProperties = std::vector<TMXProperty>;

struct TMXTilesetInfo {
  std::string name;
  uint32_t firstGid = 1;
  Size tileSize;
  float spacing = 0;
  float margin = 0;
  std::string imageSource;  // relative to the map file's folder
  Size imageSize;
  int columns = 0;
  int tileCount = 0;
  TMXProperties properties;
  // Pixel rectangle of a gid's tile inside the tileset image (y down, as images are).
  Rect rectForGid(uint32_t gid) const;
};

struct TMXLayerInfo {
  std::string name;
  int width = 0, height = 0;
  float opacity = 1;
  bool visible = true;
  Vec2 offset;
  std::vector<uint32_t> gids;  // row-major from the top-left tile, flags included
  TMXProperties properties;
};

struct TMXObjectInfo {
  int id = 0;
  std::string name, type;
  float x = 0, y = 0, width = 0, height = 0, rotation = 0;
  uint32_t gid = 0;
  bool visible = true;
  TMXProperties properties;
};

struct TMXObjectGroupInfo {
  std::string name;
  Vec2 offset;
  TMXProperties properties;
  std::vector<TMXObjectInfo> objects;
};

struct TMXMapInfo {
  std::string orientation;
  int width = 0, height = 0;  // tiles
  Size tileSize;
  TMXProperties properties;
  std::vector<TMXTilesetInfo> tilesets;
  std::vector<TMXLayerInfo> layers;
  std::vector<TMXObjectGroupInfo> objectGroups;
};

// Supplies the text of an external tileset named by a map (path as written in the map);
// returns nothing when the file cannot be read.
using TMXFileLoader = std::function<std::optional<std::string>(const std::string& path)>;

struct TMXParseResult {
  std::optional<TMXMapInfo> map;
  std::string error;  // "<file>: <place>: <reason>" when map is empty
};

// Never throws; every malformed input comes back as an error naming the place.
TMXParseResult parseTMX(std::string_view text, const std::string& fileName,
                        const TMXFileLoader& loadExternal = {});

// Layer data decoders, exposed for tests and the fuzzer.
std::optional<std::string> decodeBase64(std::string_view in);
// Inflates zlib or gzip data; fails when the output would exceed maxOut bytes.
std::optional<std::string> inflateZlibOrGzip(std::string_view in, size_t maxOut);

}  // namespace qe
