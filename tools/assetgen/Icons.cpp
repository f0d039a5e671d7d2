// The desktop icons: the player's craft, seen as in the menu, on a night-sky tile. Each size
// is drawn at its own resolution, so the small ones stay sharp instead of being a blurred
// copy of the big one.
#include "Icons.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Gen.h"

namespace gen {

namespace {

// The hicolor theme's usual application sizes.
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

}  // namespace

IconCraft measureIconCraft() {
  IconCraft ref;
  Image img = craftPortrait(0, ref.size, ref.size, ref.zoom);
  int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.get(x, y).a > 0.02f) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) return ref;
  ref.cx = (x0 + x1 + 1) / 2.f;
  ref.cy = (y0 + y1 + 1) / 2.f;
  ref.w = float(x1 - x0 + 1);
  ref.h = float(y1 - y0 + 1);
  return ref;
}

void drawIconSky(Image& img, const Sdf& tile, float top, float bottom, bool plain) {
  const float fs = float(img.width());
  img.drawSdf(tile, [&](float, float y) {
    float t = std::clamp((y - top) / (bottom - top), 0.f, 1.f);
    return mix(hex(0x2C1C66), hex(0x0E0A26), t);
  });
  if (plain) return;
  // A few stars, placed the same at every size.
  Rng r(7);
  for (int i = 0; i < 14; ++i) {
    float x = r.range(0.18f, 0.82f) * fs, y = r.range(0.16f, 0.84f) * fs, rad = r.range(0.004f, 0.009f) * fs;
    float b = r.range(0.35f, 0.8f);
    img.drawSdf([&](float px, float py) { return std::max(sdCircle(px, py, x, y, rad), tile(px, py)); },
                RGBA(1, 1, 1, b));
  }
  // Glow behind the craft.
  img.paint([&](float x, float y) {
    if (tile(x, y) > 0) return RGBA(0, 0, 0, 0);
    float d = std::hypot(x - fs / 2, y - fs * 0.52f) / (fs * 0.42f);
    return hex(0xB07CFF, 0.30f * std::max(0.f, 1 - d * d));
  });
}

void drawIconRim(Image& img, const Sdf& tile) {
  const float rim = std::max(1.f, float(img.width()) / 48);
  img.drawSdf([&](float x, float y) { return std::fabs(tile(x, y) + rim / 2) - rim / 2; }, hex(0x9FE8FF, 0.75f));
}

void drawIconCraft(Image& img, const IconCraft& ref, float span) {
  const int s = img.width();
  const float fs = float(s);
  const float k = span / std::max(ref.w, ref.h);
  // Rendered on a canvas twice the icon's size, so an off-centre craft is not cut short.
  const int c = 2 * s;
  Image craft = craftPortrait(0, c, c, ref.zoom * k);
  int dx = int(std::lround(fs / 2 - s - (ref.cx - ref.size / 2.f) * k));
  int dy = int(std::lround(fs / 2 - s - (ref.cy - ref.size / 2.f) * k));
  // A soft drop shadow from the craft's own outline lifts it off the tile.
  Image shadow(c, c);
  const int off = std::max(1, s / 40);
  for (int y = 0; y < c; ++y)
    for (int x = 0; x < c; ++x) shadow.set(x, y, RGBA(0, 0, 0.05f, craft.get(x, y).a * 0.45f));
  img.blit(shadow, dx + off, dy + off);
  img.blit(craft, dx, dy);
}

namespace {

Image icon(int s, const IconCraft& ref) {
  const float fs = float(s);
  const bool tiny = s <= 24;
  Image img(s, s);
  // The tile leaves the theme's usual margin; the smallest sizes use the whole square.
  const float margin = tiny ? fs / 32 : fs / 16;
  const float half = fs / 2 - margin, radius = half * 0.42f;
  auto tile = [&](float x, float y) { return sdBox(x, y, fs / 2, fs / 2, half, half, radius); };
  drawIconSky(img, tile, margin, fs - margin, tiny);
  if (!tiny) drawIconRim(img, tile);
  // The craft spans most of the tile.
  drawIconCraft(img, ref, (tiny ? 0.94f : 0.80f) * fs);
  return img;
}

}  // namespace

void generateIcons() {
  const IconCraft ref = measureIconCraft();
  for (int s : kIconSizes) {
    std::string dir = "icons/hicolor/" + std::to_string(s) + "x" + std::to_string(s) + "/apps/";
    icon(s, ref).writePng(dir + QARVO_APP_ID + ".png");
  }
}

}  // namespace gen
