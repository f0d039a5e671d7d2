// Model skins. Every skin is a palette in the slot layout of Mesh.h: friendly slots for
// the player's crafts (bright, cool and white), hostile slots for enemies (warm, dark),
// so a skin shared by a player craft and an enemy still tells them apart.
#include <algorithm>
#include <cmath>
#include <map>

#include "Gen.h"
#include "Image.h"
#include "Mesh.h"

namespace gen {

namespace {

struct Skin {
  const char* file;
  uint32_t f1, f2, f3, h1, h2, h3;
  uint32_t glass, glow, dark, metal, stripeA, stripeB, emblemBg, emblemFg, gold, goldDark, white, black;
  int emblem;  // 0 star, 1 roundel, 2 chevron, 3 shell
};

const Skin kSkins[] = {
    {"Fuse_B.jpg", 0xF2F5FA, 0x2F7BEF, 0xFF8A1F, 0xC8203A, 0x5A1020, 0xFFC23A, 0x39D7FF, 0xFFB02E, 0x2C3340,
     0x9AA6B8, 0xFFD23F, 0x202530, 0x2F7BEF, 0xFFFFFF, 0xFFC93A, 0xB07A12, 0xF5F7FA, 0x14161C, 0},
    {"planeG.jpg", 0xE9F7E4, 0x39C25A, 0xFFE03A, 0x8A2BC8, 0x3A1558, 0xFF5FA8, 0x6CF0FF, 0xFFC23A, 0x24302A,
     0x9DB2A2, 0xFFE03A, 0x1D2A22, 0x39C25A, 0xFFFFFF, 0xFFC93A, 0xB07A12, 0xF3FAF2, 0x121814, 1},
    {"11hao.jpg", 0xFFF6EC, 0xFF7A1A, 0x16B7B0, 0xD0282A, 0x4A1014, 0xFFD040, 0x58E6FF, 0xFFB02E, 0x33302E,
     0xB0A69C, 0xFF7A1A, 0x2A2420, 0xFF7A1A, 0xFFFFFF, 0xFFC93A, 0xB07A12, 0xFFF8F0, 0x181412, 2},
    {"Fuselage.jpg", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0xD9342B, 0x3B3F47, 0xFFC531, 0xFF7D4A, 0xFFA030, 0x2A2D33,
     0x8C939E, 0xFFC531, 0x23262C, 0x3B3F47, 0xFFC531, 0xFFC93A, 0xB07A12, 0xEDEDED, 0x141414, 2},
    {"Fusela1.jpg", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0xF07A1E, 0x5A3A22, 0x3BD6E0, 0xFFC86A, 0xFFA030, 0x33291F,
     0xA09080, 0x3BD6E0, 0x2A2018, 0x5A3A22, 0x3BD6E0, 0xFFC93A, 0xB07A12, 0xEDEDED, 0x161310, 2},
    {"mttop.JPG", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0xD02C8C, 0x1E4E58, 0xFFD23F, 0x66FFE0, 0xFF9A3A, 0x1F2A30,
     0x8AA0A8, 0xD02C8C, 0x1A2228, 0x1E4E58, 0xFFD23F, 0xFFC93A, 0xB07A12, 0xEEF2F2, 0x101618, 0},
    {"tortoise.png", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0x5E9C2E, 0x6B4A22, 0xD8E04A, 0xA8FF7A, 0xE6FF6A, 0x2C3320,
     0x9AA38A, 0xD8E04A, 0x2A301C, 0x3D7A24, 0xA8E05A, 0x6FD05A, 0x2F7A2A, 0xEEF2E8, 0x141810, 3},
    {"PolyShipPaint.JPG", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0x7A3CC8, 0x4A4E5A, 0xFFCE3A, 0xFF5A8A, 0xFF8A3A, 0x262834,
     0x9A9EB0, 0xFFCE3A, 0x22242E, 0x4A4E5A, 0xFFCE3A, 0xFFC93A, 0xB07A12, 0xEEEEF4, 0x121218, 1},
    {"BANDERA.JPG", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0xB01C2E, 0x2A2C36, 0xFFC23A, 0xFF4A3A, 0xFF9A2E, 0x1C1E26,
     0x8E94A4, 0xFFC23A, 0x1C1E26, 0xB01C2E, 0xFFC23A, 0xFFC93A, 0xB07A12, 0xF0EEEA, 0x0E0F14, 0},
    {"boss.png", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0x8E1A26, 0x3A3E4A, 0xFFB83A, 0xFF4A3A, 0xFF9A2E, 0x22252E,
     0xA0A6B4, 0xFFB83A, 0x22252E, 0x3A3E4A, 0xFFB83A, 0xFFC93A, 0xB07A12, 0xF0EEEA, 0x0E0F14, 1},
    {"daodan0.png", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0xE0302A, 0x6A1A18, 0xFFD040, 0xFF9A4A, 0xFFD060, 0x2A2C30,
     0xB8BCC4, 0xE0302A, 0xF4F4F4, 0xE0302A, 0xFFFFFF, 0xFFC93A, 0xB07A12, 0xF6F6F6, 0x141414, 1},
    {"coin2.jpg", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0xE0A020, 0x8A5A10, 0xFFE070, 0xFFF0A0, 0xFFE070, 0x4A3410,
     0xC8B080, 0xFFD040, 0x8A5A10, 0xF2B92A, 0xFFF2A8, 0xFFC93A, 0xB07A12, 0xFFF6D8, 0x2A1C08, 0},
    {"footbal.png", 0xF6F8FC, 0x2C6BE0, 0x2C6BE0, 0xE0302A, 0x2A2C30, 0xFFD040, 0x7AE8FF, 0xFFD060, 0x22262E,
     0xA8B0BC, 0x2C6BE0, 0xF6F8FC, 0x2C6BE0, 0xFFFFFF, 0xFFC93A, 0xB07A12, 0xF8FAFF, 0x141820, 0},
    {"pao.jpg", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0x6A7448, 0x4A4E40, 0xE0C040, 0xFF7A4A, 0xFF9A3A, 0x3A3E36,
     0x8C9284, 0xE0C040, 0x2A2C26, 0x4A4E40, 0xE0C040, 0xFFC93A, 0xB07A12, 0xE8E8E0, 0x161814, 2},
    {"paotop.jpg", 0xF0F0F0, 0x3A7BD5, 0xFF8A1F, 0x7E8A50, 0x4E5636, 0xE04A2A, 0xFF7A4A, 0xFF9A3A, 0x34382E,
     0xA0A494, 0xE0C040, 0x2A2C26, 0x4E5636, 0xE04A2A, 0xFFC93A, 0xB07A12, 0xE8E8E0, 0x161814, 1},
};

// Skins whose models show no face large enough on screen to tell a palette of half the size
// from the full one (compared on screenshots of their battle frames): written at 256 x 256,
// the same layout in texture coordinates, a quarter of the memory. The emblems, stripes and
// glass that the other skins' models show large keep the full size, and so does the craft
// the loading screen shows.
bool writtenAtHalfSize(const std::string& file) {
  for (const char* f : {"Fusela1.jpg", "Fuselage.jpg", "mttop.JPG", "boss.png", "daodan0.png", "footbal.png", "pao.jpg"})
    if (file == f) return true;
  return false;
}

std::map<std::string, Image>& painted() {
  static std::map<std::string, Image> m;
  return m;
}

// The engine lights 3D sprites too, so the baked bands stay gentle: they keep the facets
// apart where the live light alone would not.
const float kBandLevel[4] = {0.72f, 0.86f, 1.0f, 1.12f};

RGBA bandColour(RGBA c, int band) { return shade(c, kBandLevel[band]); }

void paintSkin(const Skin& s, uint32_t seed) {
  Image img(kPaletteSize, kPaletteSize, hex(0x000000));
  const uint32_t base[kSlotCount] = {s.f1, s.f2, s.f3, s.glass, s.h1, s.h2, s.h3, s.glow,
                                     s.dark, s.metal, s.stripeA, s.emblemBg, s.gold, s.goldDark, s.white, s.black};
  for (int slot = 0; slot < kSlotCount; ++slot) {
    int col = slot % 4, row = slot / 4;
    for (int band = 0; band < 4; ++band) {
      int bx0 = col * kSlotPx, by0 = row * kSlotPx + (3 - band) * kBandPx;
      RGBA c = bandColour(hex(base[slot]), band);
      for (int y = 0; y < kBandPx; ++y)
        for (int x = 0; x < kSlotPx; ++x) {
          float fx = float(x) / kSlotPx, fy = float(y) / kBandPx;
          RGBA p = c;
          // A faint grain so large faces are not dead flat.
          float n = fbm((bx0 + x) / 9.f, (by0 + y) / 9.f, seed + uint32_t(slot), 3) - 0.5f;
          p = shade(p, 1 + n * 0.08f);
          switch (slot) {
            case kGlass: {
              RGBA deep = shade(hex(s.glass), 0.35f + 0.15f * band);
              p = mix(deep, bandColour(hex(s.glass), band), fy);
              float streak = std::fabs((fx - fy * 0.4f) - 0.35f);
              if (streak < 0.05f) p = mix(p, hex(0xFFFFFF), 0.7f);
              break;
            }
            case kGlow: {
              float t = 1 - std::fabs(fy - 0.5f) * 2;
              p = mix(hex(s.glow), hex(0xFFFFF0), t * 0.8f);
              break;
            }
            case kStripe: {
              bool a = int(std::floor((fx * 128 + fy * 32) / 16)) % 2 == 0;
              p = bandColour(hex(a ? s.stripeA : s.stripeB), band);
              break;
            }
            case kEmblem: {
              float px = fx * 128 - 64, py = fy * 32 - 16;  // centre of the band
              float d;
              switch (s.emblem) {
                case 0: d = sdStar(px, py, 0, 0.5f, 14, 6, 5); break;
                case 1: d = std::min(std::fabs(std::hypot(px, py) - 10) - 3, std::hypot(px, py) - 4); break;
                case 2: d = std::min(sdSegment(px, py, -16, -6, 0, 6, 3.5f), sdSegment(px, py, 0, 6, 16, -6, 3.5f)); break;
                default: {
                  // Shell: hexagon cells.
                  float hx = std::fmod(std::fabs(px) + 100, 14.f) - 7, hy = std::fmod(std::fabs(py) + 100, 12.f) - 6;
                  d = -(std::fabs(std::hypot(hx, hy) - 4) - 1.2f);
                  break;
                }
              }
              RGBA fg = bandColour(hex(s.emblemFg), band), bg = bandColour(hex(s.emblemBg), band);
              p = mix(bg, fg, std::clamp(0.5f - d, 0.f, 1.f));
              break;
            }
            default: {
              // Panel seams on the big hull colours.
              if (slot == kFriendly1 || slot == kHostile1) {
                if ((x + 8) % 48 < 2) p = shade(p, 0.8f);
              }
              break;
            }
          }
          img.set(bx0 + x, by0 + y, p);
        }
    }
  }
  painted()[s.file] = img;  // the craft pictures are drawn from the full size
  std::string f = s.file;
  const Image out = writtenAtHalfSize(f) ? img.scaledDown(2) : img;
  bool png = f.size() > 4 && f.substr(f.size() - 4) == ".png";
  if (png) out.writePng(f); else out.writeJpg(f, 90);
}

}  // namespace

const Image& paletteImage(const std::string& file) { return painted().at(file); }

void generatePalettes() {
  uint32_t seed = 11;
  for (const auto& s : kSkins) paintSkin(s, seed++);
}

}  // namespace gen
