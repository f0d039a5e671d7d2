// The ground: two terrain tilesets ("groundLevel.jpg", "mtbuu.JPG"), a decoration tileset
// with roads, pads and props ("b01.png"), the five ground maps "tim0.tmx".."tim4.tmx" with
// their turret placements, and the cloud layer "level01.tmx" that scrolls above them.
//
// Terrain tiles are corner tiles: each tile knows the terrain at its four corners and
// blends them along a noisy edge. The noise repeats every tile, so any two tiles whose
// shared corners agree join without a seam. The ground is kept dark and muted so the
// bright crafts and shots stand out on it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Gen.h"
#include "Image.h"
#include "engine/base/Numbers.h"

namespace gen {

namespace {

constexpr int kTile = 64;
// Tilesets keep a gutter round every tile, filled with copies of the tile's own edge
// pixels. The ground moves by half a pixel a frame, so on every other frame the linear
// filter reaches half a texel past a tile's edge: without the gutter it picks up the
// tile beside it in the sheet, a line at every row of tiles.
constexpr int kMargin = 1, kSpacing = 2;
constexpr int kSheetCols = 8;
constexpr int sheetSide(int tiles) { return 2 * kMargin + tiles * kTile + (tiles - 1) * kSpacing; }

// Puts a tile at index idx of a gutter sheet and extends its edges into the gutter.
void putTile(Image& sheet, int idx, const Image& tile) {
  const int x0 = kMargin + (idx % kSheetCols) * (kTile + kSpacing), y0 = kMargin + (idx / kSheetCols) * (kTile + kSpacing);
  for (int y = -1; y <= kTile; ++y)
    for (int x = -1; x <= kTile; ++x)
      sheet.set(x0 + x, y0 + y, tile.get(std::clamp(x, 0, kTile - 1), std::clamp(y, 0, kTile - 1)));
}
constexpr int kMapCols = 10;   // 640 px: the screen's width
constexpr int kMapRows = 180;  // 11520 px: more than five minutes at 30 px/s

struct Terrain {
  RGBA base, dark, light;
  float grain;   // texture scale
  int kind;      // 0 grass, 1 dirt/sand, 2 water/ice, 3 rock
};

RGBA terrainPixel(const Terrain& t, float x, float y, uint32_t seed) {
  float n = fbm(x / 8.f, y / 8.f, seed, 3, 8);
  float m = fbm(x / 21.333f, y / 21.333f, seed + 7, 2, 3);
  RGBA c = mix(t.dark, t.base, std::clamp(n * 1.6f - 0.2f, 0.f, 1.f));
  if (t.kind == 0) {
    // Grass: lighter patches.
    c = mix(c, t.light, std::clamp((m - 0.55f) * 3, 0.f, 0.6f));
  } else if (t.kind == 2) {
    // Water: soft horizontal ripples.
    float r = std::sin((y + n * 10) * float(M_PI) * 2 / 16.f);
    if (r > 0.85f) c = mix(c, t.light, 0.5f);
  } else if (t.kind == 3) {
    // Rock: cracked plates.
    float cell = fbm(x / 16.f, y / 16.f, seed + 11, 2, 4);
    if (std::fabs(cell - 0.5f) < 0.02f) c = shade(c, 0.7f);
    c = mix(c, t.light, std::clamp((m - 0.6f) * 2.5f, 0.f, 0.5f));
  } else {
    float s = valueNoise(x / 2.f, y / 2.f, seed + 5, 32);
    c = shade(c, 0.94f + s * 0.12f);
  }
  return c;
}

// One corner tile between terrain a (corner bit 0) and b (corner bit 1).
Image cornerTile(const Terrain& a, const Terrain& b, int corners, uint32_t seed) {
  Image t(kTile, kTile);
  bool tl = corners & 1, tr = corners & 2, bl = corners & 4, br = corners & 8;
  for (int y = 0; y < kTile; ++y)
    for (int x = 0; x < kTile; ++x) {
      float fx = (x + 0.5f) / kTile, fy = (y + 0.5f) / kTile;
      float top = tl + (tr - tl) * fx, bot = bl + (br - bl) * fx;
      float w = top + (bot - top) * fy;
      float n = fbm((x + 0.5f) / 16.f, (y + 0.5f) / 16.f, seed + 99, 3, 4) - 0.5f;
      float f = w + n * 0.7f - 0.5f;
      // Keep pure corners pure so the tile edges only blend where the corners differ.
      if (corners == 0) f = -1;
      if (corners == 15) f = 1;
      RGBA pa = terrainPixel(a, float(x), float(y), seed), pb = terrainPixel(b, float(x), float(y), seed + 1);
      RGBA c = f > 0 ? pb : pa;
      // A dark rim and a lit lip along the edge: the toon look of the ground.
      if (std::fabs(f) < 0.05f) c = shade(f > 0 ? b.dark : a.dark, 0.75f);
      else if (f > 0 && f < 0.12f) c = mix(c, b.light, 0.35f);
      t.set(x, y, c);
    }
  return t;
}

// A plain tile of terrain t with props on it. groundSeed must be the seed that the corner
// tiles give this terrain, or the prop tiles show up as patches of another texture.
Image detailTile(const Terrain& t, uint32_t groundSeed, int variant, uint32_t propSeed) {
  Image img = cornerTile(t, t, 0, groundSeed);
  Rng r(propSeed * 31 + uint32_t(variant));
  int n = 2 + variant;
  for (int i = 0; i < n; ++i) {
    float cx = r.range(12, 52), cy = r.range(12, 52), rad = r.range(3, 7);
    if (t.kind == 0) {
      // Bushes.
      img.drawShadow([&](float x, float y) { return sdCircle(x, y, cx, cy, rad); }, 2, 2, 3, RGBA(0, 0, 0, 0.45f));
      img.drawSdf([&](float x, float y) { return sdCircle(x, y, cx, cy, rad); },
                  [&](float x, float y) { return mix(t.light, t.dark, std::clamp((x - cx + y - cy) / (2 * rad) + 0.5f, 0.f, 1.f)); });
    } else if (t.kind == 2) {
      img.drawSdf([&](float x, float y) { return std::fabs(sdCircle(x, y, cx, cy, rad)) - 0.8f; }, t.light.withAlpha(0.6f));
    } else {
      // Pebbles and rocks.
      img.drawShadow([&](float x, float y) { return sdBox(x, y, cx, cy, rad, rad * 0.7f, 2); }, 2, 2, 2, RGBA(0, 0, 0, 0.4f));
      img.drawSdf([&](float x, float y) { return sdBox(x, y, cx, cy, rad, rad * 0.7f, 2); },
                  [&](float, float y) { return mix(t.light, t.dark, std::clamp((y - cy) / rad + 0.5f, 0.f, 1.f)); });
    }
  }
  return img;
}

// Terrain tileset layout (8 columns of 64 px, gids from 1 in reading order):
//   0..15  corner tiles of terrains 0 and 1 (index = corner bits TL 1, TR 2, BL 4, BR 8)
//   16..31 corner tiles of terrains 0 and 2
//   32..35 terrain 0 with props, 36..39 terrain 1 with props, 40..43 terrain 2 with props
struct TerrainSet {
  std::string file;
  Terrain t[3];
};

Image terrainSheet(const TerrainSet& s, uint32_t seed) {
  Image sheet(sheetSide(kSheetCols), sheetSide(8), hex(0x101010));
  auto put = [&](int idx, const Image& tile) { putTile(sheet, idx, tile); };
  for (int c = 0; c < 16; ++c) put(c, cornerTile(s.t[0], s.t[1], c, seed));
  for (int c = 0; c < 16; ++c) put(16 + c, cornerTile(s.t[0], s.t[2], c, seed));
  // cornerTile draws its first terrain with the seed and its second with seed + 1.
  for (int v = 0; v < 4; ++v) {
    put(32 + v, detailTile(s.t[0], seed, v, seed + 40));
    put(36 + v, detailTile(s.t[1], seed + 1, v, seed + 41));
    put(40 + v, detailTile(s.t[2], seed + 1, v, seed + 42));
  }
  return sheet;
}

const TerrainSet kGreen = {"groundLevel.jpg",
                           {{hex(0x2E5A2C), hex(0x1E3F20), hex(0x4C7F3A), 8, 0},
                            {hex(0x6A5032), hex(0x4A3622), hex(0x8A6E48), 8, 1},
                            {hex(0x1C4A6A), hex(0x12324E), hex(0x4C88A8), 8, 2}}};
const TerrainSet kHighland = {"mtbuu.JPG",
                              {{hex(0x3A3E48), hex(0x262A32), hex(0x5A606C), 8, 3},
                               {hex(0x7A5A3A), hex(0x5A3E26), hex(0x9A7A52), 8, 1},
                               {hex(0x2A5A66), hex(0x1A3C46), hex(0x6AA0AA), 8, 2}}};

// Decoration tileset "b01.png" (transparent), gids firstgid + index:
enum Decor {
  kRoadV, kRoadH, kRoadX, kRoadEndTop, kRoadEndBottom, kRoadEndLeft, kRoadEndRight, kPad,
  kCrater, kHut, kTrees, kTank, kBunkerTL, kBunkerTR, kBunkerBL, kBunkerBR,
  kDecorCount
};

Image decorSheet() {
  Image sheet(sheetSide(kSheetCols), sheetSide(2));
  const RGBA asphalt = hex(0x34363A), edge = hex(0x1E2024), paint = hex(0xC8B048, 0.9f);
  auto tileAt = [&](int idx, const std::function<void(Image&)>& draw) {
    Image t(kTile, kTile);
    draw(t);
    putTile(sheet, idx, t);
  };
  const float hw = 18;  // road half width
  auto road = [&](Image& t, float x0, float y0, float x1, float y1) {
    auto sd = [=](float x, float y) { return sdBox(x, y, (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2); };
    t.drawSdf([&](float x, float y) { return sd(x, y) - 2; }, edge);
    t.drawSdf(sd, [&](float x, float y) { return shade(asphalt, 0.95f + 0.1f * valueNoise(x / 3, y / 3, 5, 0)); });
  };
  auto dashesV = [&](Image& t, float y0, float y1) {
    for (float y = 4; y < 64; y += 16)
      if (y >= y0 && y + 8 <= y1)
        t.drawSdf([&](float px, float py) { return sdBox(px, py, 32, y + 4, 1.5f, 4); }, paint);
  };
  auto dashesH = [&](Image& t, float x0, float x1) {
    for (float x = 4; x < 64; x += 16)
      if (x >= x0 && x + 8 <= x1)
        t.drawSdf([&](float px, float py) { return sdBox(px, py, x + 4, 32, 4, 1.5f); }, paint);
  };
  tileAt(kRoadV, [&](Image& t) { road(t, 32 - hw, -4, 32 + hw, 68); dashesV(t, 0, 64); });
  tileAt(kRoadH, [&](Image& t) { road(t, -4, 32 - hw, 68, 32 + hw); dashesH(t, 0, 64); });
  tileAt(kRoadX, [&](Image& t) { road(t, 32 - hw, -4, 32 + hw, 68); road(t, -4, 32 - hw, 68, 32 + hw); });
  tileAt(kRoadEndTop, [&](Image& t) { road(t, 32 - hw, 14, 32 + hw, 68); dashesV(t, 20, 64); });
  tileAt(kRoadEndBottom, [&](Image& t) { road(t, 32 - hw, -4, 32 + hw, 50); dashesV(t, 0, 44); });
  tileAt(kRoadEndLeft, [&](Image& t) { road(t, 14, 32 - hw, 68, 32 + hw); dashesH(t, 20, 64); });
  tileAt(kRoadEndRight, [&](Image& t) { road(t, -4, 32 - hw, 50, 32 + hw); dashesH(t, 0, 44); });
  tileAt(kPad, [&](Image& t) {
    t.drawShadow([](float x, float y) { return sdBox(x, y, 32, 32, 28, 28, 6); }, 3, 3, 4, RGBA(0, 0, 0, 0.5f));
    t.drawSdf([](float x, float y) { return sdBox(x, y, 32, 32, 28, 28, 6); }, hex(0x5A5E66));
    t.drawSdf([](float x, float y) { return std::fabs(sdBox(x, y, 32, 32, 23, 23, 4)) - 1.5f; }, hex(0xC8A83A));
    t.drawSdf([](float x, float y) { return sdBox(x, y, 32, 32, 20, 20, 3); }, hex(0x464A52));
  });
  tileAt(kCrater, [&](Image& t) {
    t.drawSdf([](float x, float y) { return sdCircle(x, y, 32, 32, 24) + 3 * valueNoise(x / 4, y / 4, 9, 0); },
              RGBA(0.08f, 0.06f, 0.05f, 0.55f));
    t.drawSdf([](float x, float y) { return sdCircle(x, y, 33, 33, 14); }, RGBA(0.05f, 0.04f, 0.03f, 0.7f));
  });
  tileAt(kHut, [&](Image& t) {
    t.drawShadow([](float x, float y) { return sdBox(x, y, 32, 32, 20, 16, 2); }, 4, 4, 4, RGBA(0, 0, 0, 0.5f));
    t.drawSdf([](float x, float y) { return sdBox(x, y, 32, 32, 20, 16, 2); }, hex(0x8A7A6A));
    t.drawSdf([](float x, float y) { return sdBox(x, y, 32, 24, 20, 8, 2); }, hex(0xA0908A));
    t.drawSdf([](float x, float y) { return sdBox(x, y, 24, 38, 5, 4, 1); }, hex(0x3A4450));
  });
  tileAt(kTrees, [&](Image& t) {
    const float c[4][3] = {{20, 22, 12}, {42, 20, 10}, {30, 42, 13}, {48, 44, 8}};
    for (auto& k : c)
      t.drawShadow([&](float x, float y) { return sdCircle(x, y, k[0], k[1], k[2]); }, 3, 3, 3, RGBA(0, 0, 0, 0.45f));
    for (auto& k : c)
      t.drawSdf([&](float x, float y) { return sdCircle(x, y, k[0], k[1], k[2]); },
                [&](float x, float y) { return mix(hex(0x5E9A44), hex(0x1E4A22), std::clamp((x - k[0] + y - k[1]) / (2 * k[2]) + 0.5f, 0.f, 1.f)); });
  });
  tileAt(kTank, [&](Image& t) {  // a wreck, as scenery
    t.drawSdf([](float x, float y) { return sdBox(x, y, 32, 32, 12, 18, 3); }, RGBA(0.12f, 0.12f, 0.11f, 0.8f));
    t.drawSdf([](float x, float y) { return sdCircle(x, y, 32, 30, 8); }, RGBA(0.2f, 0.2f, 0.18f, 0.9f));
  });
  // A 2 x 2 bunker.
  Image big(128, 128);
  big.drawShadow([](float x, float y) { return sdBox(x, y, 64, 64, 54, 46, 10); }, 5, 5, 5, RGBA(0, 0, 0, 0.55f));
  big.drawSdf([](float x, float y) { return sdBox(x, y, 64, 64, 54, 46, 10); }, hex(0x5C6068));
  big.drawSdf([](float x, float y) { return sdBox(x, y, 64, 56, 44, 30, 8); }, hex(0x6E727C));
  big.drawSdf([](float x, float y) { return std::fabs(sdBox(x, y, 64, 64, 54, 46, 10)) - 1.5f; }, hex(0x2A2C30));
  big.drawSdf([](float x, float y) { return sdBox(x, y, 64, 96, 16, 6, 2); }, hex(0x1A1C20));
  for (int i = 0; i < 4; ++i) putTile(sheet, kBunkerTL + i, big.sub((i % 2) * kTile, (i / 2) * kTile, kTile, kTile));
  return sheet;
}

// ---- maps ----

struct Obj {
  std::string type;
  int col, row;
};

std::string tilesetXml(int firstGid, const std::string& name, const std::string& image, int w, int h,
                       bool gutter = false) {
  const int margin = gutter ? kMargin : 0, spacing = gutter ? kSpacing : 0;
  const int cols = (w - 2 * margin + spacing) / (kTile + spacing), rows = (h - 2 * margin + spacing) / (kTile + spacing);
  char buf[512];
  std::snprintf(buf, sizeof buf,
                " <tileset firstgid=\"%d\" name=\"%s\" tilewidth=\"%d\" tileheight=\"%d\"%s tilecount=\"%d\" "
                "columns=\"%d\">\n  <image source=\"%s\" width=\"%d\" height=\"%d\"/>\n </tileset>\n",
                firstGid, name.c_str(), kTile, kTile,
                gutter ? (" spacing=\"" + std::to_string(spacing) + "\" margin=\"" + std::to_string(margin) + "\"").c_str() : "",
                cols * rows, cols, image.c_str(), w, h);
  return buf;
}

std::string layerXml(int id, const std::string& name, const std::vector<int>& gids, int cols, int rows,
                     float opacity = 1) {
  std::string s = " <layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"" +
                  std::to_string(cols) + "\" height=\"" + std::to_string(rows) + "\"";
  if (opacity < 1) {
    s += " opacity=\"" + qe::formatFixed(double(opacity), 2) + "\"";
  }
  s += ">\n  <data encoding=\"csv\">\n";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      s += std::to_string(gids[size_t(r) * cols + c]);
      if (!(r == rows - 1 && c == cols - 1)) s += ",";
    }
    s += "\n";
  }
  s += "  </data>\n </layer>\n";
  return s;
}

std::string mapHeader(int cols, int rows, int nextLayer, int nextObj) {
  char buf[400];
  std::snprintf(buf, sizeof buf,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
                "renderorder=\"right-down\" width=\"%d\" height=\"%d\" tilewidth=\"%d\" tileheight=\"%d\" "
                "infinite=\"0\" nextlayerid=\"%d\" nextobjectid=\"%d\">\n",
                cols, rows, kTile, kTile, nextLayer, nextObj);
  return buf;
}

struct MapTheme {
  const TerrainSet* set;
  float waterBias;   // more of terrain 2
  float dirtBias;    // more of terrain 1
  int tanks, htanks, vtanks;
  uint32_t seed;
};

// One ground map as it is built up: the terrain at the tiles' corners, then the ground
// and decoration layers' gids and the turrets, with the tiles already taken.
struct GroundMap {
  static constexpr int C = kMapCols, R = kMapRows;
  static constexpr int kDecorFirst = 65;  // after the 64 terrain tiles
  std::vector<int> corner = std::vector<int>(size_t(C + 1) * (R + 1));
  std::vector<int> ground = std::vector<int>(size_t(C) * R);
  std::vector<int> decor = std::vector<int>(size_t(C) * R, 0);
  std::vector<char> used = std::vector<char>(size_t(C) * R, 0);
  std::vector<Obj> objs;

  int& cornerAt(int c, int r) { return corner[size_t(r) * (C + 1) + c]; }
  int& decorAt(int c, int r) { return decor[size_t(r) * C + c]; }
  void setDecor(int c, int r, int d) { decorAt(c, r) = kDecorFirst + d; }
  void mark(int c, int r) { if (c >= 0 && c < C && r >= 0 && r < R) used[size_t(r) * C + c] = 1; }
  bool isFree(int c, int r) const { return c >= 0 && c < C && r >= 0 && r < R && !used[size_t(r) * C + c]; }
  int terrainAt(int c, int r) {  // the tile's terrain if pure, else -1
    int a = cornerAt(c, r);
    if (cornerAt(c + 1, r) != a || cornerAt(c, r + 1) != a || cornerAt(c + 1, r + 1) != a) return -1;
    return a;
  }
};

// Terrain at the corners: 0, 1 or 2.
void chooseCornerTerrains(GroundMap& m, const MapTheme& th) {
  for (int r = 0; r <= m.R; ++r)
    for (int c = 0; c <= m.C; ++c) {
      float n = fbm(c / 3.5f, r / 3.5f, th.seed, 3);
      float w = fbm(c / 5.f + 50, r / 5.f, th.seed + 1, 3);
      int t = 0;
      if (w < 0.5f - 0.35f * th.waterBias) t = 0;
      if (w < 0.25f + 0.3f * th.waterBias - 0.2f) t = 2;
      if (n > 0.62f - 0.25f * th.dirtBias) t = 1;
      // A river that winds up the map on the water-rich maps.
      if (th.waterBias > 0.5f) {
        float x = 5 + 3.2f * std::sin(r / 9.f) + 1.2f * std::sin(r / 3.7f);
        if (std::fabs(c - x) < 1.2f) t = 2;
      }
      m.cornerAt(c, r) = t;
    }
}

// A tile may mix terrain 0 with one other only: where 1 and 2 would meet, 1 gives way.
void keepOneTerrainPairPerTile(GroundMap& m) {
  for (int pass = 0; pass < 3; ++pass)
    for (int r = 0; r < m.R; ++r)
      for (int c = 0; c < m.C; ++c) {
        int* k[4] = {&m.cornerAt(c, r), &m.cornerAt(c + 1, r), &m.cornerAt(c, r + 1), &m.cornerAt(c + 1, r + 1)};
        bool has1 = false, has2 = false;
        for (auto* p : k) { has1 |= *p == 1; has2 |= *p == 2; }
        if (has1 && has2)
          for (auto* p : k)
            if (*p == 1) *p = 0;
      }
}

// Each tile's corner tile, now and then one of the terrain's prop tiles where it is pure.
void pickGroundTiles(GroundMap& m, Rng& rng) {
  for (int r = 0; r < m.R; ++r)
    for (int c = 0; c < m.C; ++c) {
      int tl = m.cornerAt(c, r), tr = m.cornerAt(c + 1, r);
      int bl = m.cornerAt(c, r + 1), br = m.cornerAt(c + 1, r + 1);
      int other = std::max({tl, tr, bl, br});
      int bits = (tl ? 1 : 0) | (tr ? 2 : 0) | (bl ? 4 : 0) | (br ? 8 : 0);
      int idx = (other == 2 ? 16 : 0) + bits;
      if (bits == 0 && rng.uni() < 0.18f) idx = 32 + rng.irange(0, 3);
      else if (bits == 15 && other == 1 && rng.uni() < 0.15f) idx = 36 + rng.irange(0, 3);
      else if (bits == 15 && other == 2 && rng.uni() < 0.1f) idx = 40 + rng.irange(0, 3);
      m.ground[size_t(r) * m.C + c] = 1 + idx;
    }
}

// Tries one turret of kind k on the given row: a pad for a "tank", a road for the two that
// drive. False when the tiles it needs are taken.
bool tryPlaceTurret(GroundMap& m, const std::string& k, int row, Rng& rng) {
  const int C = m.C;
  if (k == "tank") {
    int col = rng.irange(1, C - 2);
    if (!m.isFree(col, row)) return false;
    m.setDecor(col, row, kPad);
    m.mark(col, row);
    m.objs.push_back({k, col, row});
    return true;
  }
  if (k == "htank") {
    // Drives 550 px up and back: a vertical road of nine tiles above its start.
    int col = rng.irange(0, C - 1);
    bool ok = true;
    for (int r = row - 9; r <= row; ++r) ok &= m.isFree(col, r);
    if (!ok || row - 9 < 0) return false;
    for (int r = row - 9; r <= row; ++r) {
      m.setDecor(col, r, r == row - 9 ? kRoadEndTop : r == row ? kRoadEndBottom : kRoadV);
      m.mark(col, r);
    }
    m.objs.push_back({k, col, row});
    return true;
  }
  // vtank: turned to 90 degrees, drives 300 px right and back: a road of six tiles.
  int col = rng.irange(0, C - 6);
  bool ok = true;
  for (int c = col; c <= col + 5; ++c) ok &= m.isFree(c, row);
  if (!ok) return false;
  for (int c = col; c <= col + 5; ++c) {
    m.setDecor(c, row, c == col ? kRoadEndLeft : c == col + 5 ? kRoadEndRight : kRoadH);
    m.mark(c, row);
  }
  m.objs.push_back({k, col, row});
  return true;
}

// Turrets: spread over the map from 700 px above the start upwards, in order of height.
void placeTurrets(GroundMap& m, const MapTheme& th, Rng& rng) {
  std::vector<std::string> order;
  for (int i = 0; i < th.tanks; ++i) order.push_back("tank");
  for (int i = 0; i < th.htanks; ++i) order.push_back("htank");
  for (int i = 0; i < th.vtanks; ++i) order.push_back("vtank");
  // Interleave the kinds so each stretch of the map has a mix.
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng.next() % i]);
  const int firstRow = m.R - 12, lastRow = 10;
  for (size_t i = 0; i < order.size(); ++i) {
    float t = (i + 0.5f) / float(order.size());
    int baseRow = int(firstRow - t * (firstRow - lastRow));
    for (int attempt = 0; attempt < 40; ++attempt) {
      int row = std::clamp(baseRow + rng.irange(-2, 2), lastRow, firstRow);
      if (tryPlaceTurret(m, order[i], row, rng)) break;
    }
  }
}

// Scenery on plain ground, away from roads.
void scatterScenery(GroundMap& m, const MapTheme& th, Rng& rng) {
  const bool green = th.set == &kGreen;
  for (int r = 0; r < m.R; ++r)
    for (int c = 0; c < m.C; ++c) {
      if (!m.isFree(c, r)) continue;
      int t = m.terrainAt(c, r);
      float u = rng.uni();
      if (green && t == 0 && u < 0.07f) m.setDecor(c, r, kTrees);
      else if (t == 0 && u < 0.09f) m.setDecor(c, r, kHut);
      else if ((t == 0 || t == 1) && u < 0.10f) m.setDecor(c, r, kCrater);
      else if (t == 1 && u < 0.11f) m.setDecor(c, r, kTank);
      if (m.decorAt(c, r)) m.mark(c, r);
    }
}

// A few 2 x 2 bunkers.
void placeBunkers(GroundMap& m, Rng& rng) {
  for (int k = 0; k < 6; ++k) {
    int c = rng.irange(0, m.C - 2), r = rng.irange(2, m.R - 4);
    if (!(m.isFree(c, r) && m.isFree(c + 1, r) && m.isFree(c, r + 1) && m.isFree(c + 1, r + 1))) continue;
    if (m.terrainAt(c, r) == 2 || m.terrainAt(c + 1, r + 1) == 2) continue;
    m.setDecor(c, r, kBunkerTL);
    m.setDecor(c + 1, r, kBunkerTR);
    m.setDecor(c, r + 1, kBunkerBL);
    m.setDecor(c + 1, r + 1, kBunkerBR);
    m.mark(c, r); m.mark(c + 1, r); m.mark(c, r + 1); m.mark(c + 1, r + 1);
  }
}

std::string groundMapXml(const GroundMap& m, const MapTheme& th) {
  const int C = m.C, R = m.R;
  std::string s = mapHeader(C, R, 4, int(m.objs.size()) + 1);
  s += tilesetXml(1, "terrain", th.set->file, sheetSide(kSheetCols), sheetSide(8), true);
  s += tilesetXml(m.kDecorFirst, "decor", "b01.png", sheetSide(kSheetCols), sheetSide(2), true);
  s += layerXml(1, "ground", m.ground, C, R);
  s += layerXml(2, "decor", m.decor, C, R);
  s += " <objectgroup id=\"3\" name=\"enemy\">\n";
  int id = 1;
  for (const auto& o : m.objs) {
    char b[200];
    // Objects sit on a tile's top-left corner (TMX y runs down); the game centres the
    // turret on the tile.
    std::snprintf(b, sizeof b, "  <object id=\"%d\" name=\"enemy\" type=\"%s\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>\n",
                  id++, o.type.c_str(), o.col * kTile, o.row * kTile, kTile, kTile);
    s += b;
  }
  s += " </objectgroup>\n</map>\n";
  return s;
}

// The steps share one random sequence, so their order is part of the map.
void writeGroundMap(int level, const MapTheme& th) {
  Rng rng(th.seed);
  GroundMap m;
  chooseCornerTerrains(m, th);
  keepOneTerrainPairPerTile(m);
  pickGroundTiles(m, rng);
  placeTurrets(m, th, rng);
  scatterScenery(m, th, rng);
  placeBunkers(m, rng);
  writeText("tim" + std::to_string(level) + ".tmx", groundMapXml(m, th));
}

// Cloud layer: one picture, sliced into tiles; it repeats top to bottom seamlessly. Empty
// tiles are left out of the layer so they cost nothing to draw.
void writeCloudLayer() {
  const int C = 10, R = 30, W = C * kTile, H = R * kTile;
  Image img(W, H);
  const int period = 8;  // noise cells per map height (repeats vertically)
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float nx = x / float(H) * period, ny = y / float(H) * period;
      float d = fbm(nx, ny, 777, 5, period);
      float band = fbm(nx * 0.5f, ny * 0.5f, 778, 2, period / 2);
      float v = d * 0.75f + band * 0.45f - 0.62f;
      if (v <= 0) continue;
      float a = std::clamp(v * 3.2f, 0.f, 1.f);
      // Lit tops, blue-grey undersides: toon clouds seen from above.
      float top = fbm(nx, (y - 10.f) / float(H) * period, 777, 5, period) * 0.75f + band * 0.45f - 0.62f;
      RGBA c = top > v ? hex(0xEAF2FF) : hex(0xB4C4DC);
      if (a > 0.7f) c = mix(c, hex(0xFFFFFF), 0.3f);
      img.set(x, y, c.withAlpha(0.55f * a));
    }
  img.writePng("level01_clouds.png");
  std::vector<int> gids(size_t(C) * R, 0);
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      Image t = img.sub(c * kTile, r * kTile, kTile, kTile);
      if (t.maxAlpha() > 0.002f) gids[size_t(r) * C + c] = 1 + r * C + c;
    }
  std::string s = mapHeader(C, R, 2, 1);
  s += tilesetXml(1, "clouds", "level01_clouds.png", W, H);
  s += layerXml(1, "clouds", gids, C, R);
  s += "</map>\n";
  writeText("level01.tmx", s);
}

}  // namespace

void generateGround() {
  // Above quality 90 the writer keeps full-resolution colour, so no tile's hue runs into its
  // neighbour's.
  terrainSheet(kGreen, 100).writeJpg(kGreen.file, 92);
  terrainSheet(kHighland, 200).writeJpg(kHighland.file, 92);
  decorSheet().writePng("b01.png");
  const MapTheme themes[5] = {
      {&kGreen, 0.2f, 0.3f, 5, 3, 3, 1001},    {&kGreen, 0.8f, 0.2f, 7, 4, 4, 1002},
      {&kHighland, 0.2f, 0.5f, 9, 5, 4, 1003}, {&kHighland, 0.1f, 0.9f, 11, 6, 5, 1004},
      {&kGreen, 0.6f, 0.6f, 14, 7, 6, 1005},
  };
  for (int i = 0; i < 5; ++i) writeGroundMap(i, themes[i]);
  writeCloudLayer();
}

}  // namespace gen
