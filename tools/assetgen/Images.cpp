// Flat images: HUD, battle sprites, menus, result and pause screens, and the two sprite
// atlases. One look throughout: deep navy glass panels with a cyan rim, orange and blue
// buttons, white captions with a dark outline (League Spartan Black from Debian).
//
// Atlases (the game adds both before its first battle; see tools/README.md):
//   "Particle.plist" / "Particle.png": every frame the battle itself uses (HUD, turrets,
//     muzzle flash, pickup bursts, particle textures).
//   "LPlist.plist" / "LPlist.png": the loading screen, the pause dialog and the result
//     screens.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "Atlas.h"
#include "Gen.h"
#include "Image.h"
#include "Text.h"

namespace gen {

namespace {

// Shared palette, all opaque. Places that need translucency derive it with withAlpha, so a change
// here recolours buttons, panels and icons together.
const RGBA kNavy = hex(0x141C33), kNavyLight = hex(0x24335A), kCyan = hex(0x38D8FF), kOrange = hex(0xFF8A1F),
           kOrangeDark = hex(0xC8560A), kBlue = hex(0x2F7BEF), kBlueDark = hex(0x1A4AA8), kInk = hex(0x0E1222),
           kGold = hex(0xFFC93A), kGreen = hex(0x4CD06A), kRed = hex(0xE0393A), kGrey = hex(0x6A7080);

// Outline and shadow grow with the type size but never drop under 2: size 36 gets a 3 px outline,
// size 17 gets 2. Callers with tight cells or large titles override the fields afterwards.
TextStyle caption(float size, RGBA top = hex(0xFFFFFF), RGBA bottom = hex(0xDCE6FF)) {
  TextStyle s;
  s.size = size;
  s.top = top;
  s.bottom = bottom;
  s.outline = std::max(2.f, size / 12);
  s.shadow = std::max(2.f, size / 14);
  return s;
}

// Rounded glossy button face; `pressed` is darker and sits lower.
Image buttonFace(int w, int h, RGBA base, RGBA rim, bool pressed, float round = -1) {
  Image img(w, h);
  // A negative radius asks for the default, 35% of the height, so an 88 px button gets corners of
  // 30.8.
  if (round < 0) round = h * 0.35f;
  // The vertical margin of 4 leaves room for the lower lip: shifted down by 3, its bottom edge
  // lies at h - 1, still inside the canvas.
  float cx = w / 2.f, cy = h / 2.f, hw = w / 2.f - 3, hh = h / 2.f - 4;
  // The pressed face moves down inside a canvas of the same size, so the two states can be swapped
  // without moving the button.
  float dy = pressed ? 2 : 0;
  if (!pressed)
    img.drawSdf([&](float x, float y) { return sdBox(x, y, cx, cy + 3, hw, hh, round); }, shade(rim, 0.45f));
  // The rim is a full box that the smaller face then covers, leaving a 3 px band visible around
  // it. The draw order from lip to gloss matters.
  img.drawSdf([&](float x, float y) { return sdBox(x, y, cx, cy + dy, hw, hh, round); }, shade(rim, 0.8f));
  RGBA b = pressed ? shade(base, 0.78f) : base;
  // The gradient is tied to the unpressed box, from 0 at cy - hh to 1 at cy + hh. The inset face
  // stays within that range even when lowered by 2, so mix is not pushed past its end colours.
  img.drawSdf([&](float x, float y) { return sdBox(x, y, cx, cy + dy, hw - 3, hh - 3, round - 2); },
              [&](float, float y) { return mix(shade(b, 1.18f), shade(b, 0.82f), (y - (cy - hh)) / (2 * hh)); });
  // Gloss on the upper half.
  img.drawSdf([&](float x, float y) { return sdBox(x, y, cx, cy + dy - hh * 0.45f, hw - 8, hh * 0.38f, round * 0.6f); },
              RGBA(1, 1, 1, pressed ? 0.10f : 0.22f));
  return img;
}

// The alpha argument sets the glass layer, not the final opacity, because the shadow lies
// underneath it. In the middle, 0.55 over the 0.5 shadow ends up at 0.55 + 0.5 * 0.45 = 0.775.
Image panel(int w, int h, float alpha = 0.92f, float round = 22) {
  Image img(w, h);
  float cx = w / 2.f, cy = h / 2.f;
  // The shadow box is inset by 10, shifted down by 5 and fades over another 4, so it ends 1 px
  // short of the bottom edge and is not cut off.
  img.drawShadow([&](float x, float y) { return sdBox(x, y, cx, cy, w / 2.f - 10, h / 2.f - 10, round); }, 0, 5, 8,
                 RGBA(0, 0, 0, 0.5f));
  img.drawSdf([&](float x, float y) { return sdBox(x, y, cx, cy, w / 2.f - 8, h / 2.f - 8, round); },
              [&](float, float y) { return mix(kNavyLight, kNavy, y / h).withAlpha(alpha); });
  img.drawSdf([&](float x, float y) { return std::fabs(sdBox(x, y, cx, cy, w / 2.f - 10, h / 2.f - 10, round - 2)) - 2; },
              kCyan.withAlpha(0.9f));
  img.drawSdf([&](float x, float y) { return std::fabs(sdBox(x, y, cx, cy, w / 2.f - 17, h / 2.f - 17, round - 8)) - 0.8f; },
              kCyan.withAlpha(0.3f));
  return img;
}

// One falloff value drives both colour and opacity, replacing the alpha of the inputs. It is 1 at
// the centre and 0 at the inscribed circle; with power 2 it is 0.25 halfway out. Higher powers
// tighten the glow.
Image softDot(int size, RGBA inner, RGBA outer, float power = 2) {
  Image img(size, size);
  img.paint([&](float x, float y) {
    float d = std::hypot(x - size / 2.f, y - size / 2.f) / (size / 2.f);
    // Must come before the pow call: beyond the circle 1 - d is negative, and a fractional power
    // of it would be NaN.
    if (d >= 1) return RGBA(0, 0, 0, 0);
    float t = std::pow(1 - d, power);
    RGBA c = mix(outer, inner, t);
    c.a = t;
    return c;
  });
  return img;
}

// Scales an image horizontally by a factor (bilinear), for art the game squeezes.
Image stretchX(const Image& src, int newW) {
  // Only the width changes, so each output row is interpolated from the same source row.
  Image r(newW, src.height());
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < newW; ++x) {
      // Maps pixel centre to pixel centre. Going from 150 to 250 px, column 0 lands at 0.5 * 0.6 -
      // 0.5 = -0.2, just left of the first source column.
      float sx = (x + 0.5f) * src.width() / newW - 0.5f;
      // Both neighbours are held inside the source and t is clamped below, so the outer columns
      // repeat the edge pixel instead of fading into the transparent black that get returns
      // outside.
      int x0 = std::clamp(int(std::floor(sx)), 0, src.width() - 1), x1 = std::min(x0 + 1, src.width() - 1);
      float t = std::clamp(sx - x0, 0.f, 1.f);
      RGBA a = src.get(x0, y), b = src.get(x1, y);
      // Premultiplied blend so transparent neighbours do not darken the edge.
      float aa = a.a * (1 - t) + b.a * t;
      // Dividing by the mixed alpha turns the result back into a straight colour. The test on aa
      // avoids 0 / 0 where both neighbours are clear.
      RGBA c = aa > 0 ? RGBA((a.r * a.a * (1 - t) + b.r * b.a * t) / aa, (a.g * a.a * (1 - t) + b.g * b.a * t) / aa,
                             (a.b * a.a * (1 - t) + b.b * b.a * t) / aa, aa)
                      : RGBA(0, 0, 0, 0);
      r.set(x, y, c);
    }
  return r;
}

// ---- icons (drawn into a square centred at (c, c)) ----
void iconHome(Image& img, float c, float s, RGBA col) {
  std::vector<std::pair<float, float>> roof = {{c - s, c - s * 0.05f}, {c, c - s * 0.9f}, {c + s, c - s * 0.05f}};
  // Subtracting a constant from a polygon's distance grows the shape by that amount and rounds its
  // corners. The other icons use the same trick.
  img.drawSdf([&](float x, float y) { return sdPolygon(x, y, roof) - s * 0.06f; }, col);
  img.drawSdf([&](float x, float y) { return sdBox(x, y, c, c + s * 0.4f, s * 0.62f, s * 0.48f, s * 0.05f); }, col);
  // The door has to be drawn last, as it is painted in dark ink over the body.
  img.drawSdf([&](float x, float y) { return sdBox(x, y, c, c + s * 0.56f, s * 0.18f, s * 0.32f, s * 0.04f); }, kInk);
}
void iconPlay(Image& img, float c, float s, RGBA col) {
  // The tip reaches 0.8 s to the right but the base only 0.5 s to the left. That puts the centroid
  // at -0.07 s, so the triangle looks centred in a round button.
  std::vector<std::pair<float, float>> tri = {{c - s * 0.5f, c - s * 0.75f}, {c + s * 0.8f, c}, {c - s * 0.5f, c + s * 0.75f}};
  img.drawSdf([&](float x, float y) { return sdPolygon(x, y, tri) - s * 0.08f; }, col);
}
void iconRetry(Image& img, float c, float s, RGBA col) {
  img.drawSdf([&](float x, float y) {
    // With y down, negative angles lie above the centre and -1.57 is straight up, so the gap runs
    // from nearly upright round to the right. Raising the distance to 0.5 there is just enough for
    // drawSdf to give zero coverage.
    float a = std::atan2(y - c, x - c);
    float ring = std::fabs(std::hypot(x - c, y - c) - s * 0.62f) - s * 0.16f;
    // Leave a gap at the top right for the arrow head.
    if (a > -1.45f && a < -0.35f) ring = std::max(ring, 0.5f + (0.0f));
    return ring;
  }, col);
  // The back edge of the head stands at about 0.07 s, where the ring is cut at angle -1.45 (0.62 *
  // cos = 0.075), so the two join. Changing the gap or the radius means moving these points.
  std::vector<std::pair<float, float>> head = {{c + s * 0.08f, c - s * 1.0f}, {c + s * 0.62f, c - s * 0.62f},
                                               {c + s * 0.05f, c - s * 0.26f}};
  img.drawSdf([&](float x, float y) { return sdPolygon(x, y, head) - s * 0.04f; }, col);
}
void iconPause(Image& img, float c, float s, RGBA col) {
  img.drawSdf([&](float x, float y) { return sdBox(x, y, c - s * 0.32f, c, s * 0.17f, s * 0.6f, s * 0.06f); }, col);
  img.drawSdf([&](float x, float y) { return sdBox(x, y, c + s * 0.32f, c, s * 0.17f, s * 0.6f, s * 0.06f); }, col);
}
void iconNote(Image& img, float c, float s, RGBA col) {
  // The stems end at the height of the note heads' centres, 0.5 s and 0.35 s, and overlap their
  // right sides. The beam runs between the outer edges of the stems, -0.32 s to 0.72 s, so these
  // numbers have to change together.
  img.drawSdf([&](float x, float y) { return sdCircle(x, y, c - s * 0.45f, c + s * 0.5f, s * 0.26f); }, col);
  img.drawSdf([&](float x, float y) { return sdCircle(x, y, c + s * 0.45f, c + s * 0.35f, s * 0.26f); }, col);
  img.drawSdf([&](float x, float y) { return sdBox(x, y, c - s * 0.25f, c - s * 0.1f, s * 0.07f, s * 0.6f); }, col);
  img.drawSdf([&](float x, float y) { return sdBox(x, y, c + s * 0.65f, c - s * 0.25f, s * 0.07f, s * 0.6f); }, col);
  std::vector<std::pair<float, float>> beam = {{c - s * 0.32f, c - s * 0.72f}, {c + s * 0.72f, c - s * 0.87f},
                                               {c + s * 0.72f, c - s * 0.6f}, {c - s * 0.32f, c - s * 0.45f}};
  img.drawSdf([&](float x, float y) { return sdPolygon(x, y, beam); }, col);
}
// Unlike the other icons it takes its own vertical centre, because the level card places its
// picture above the middle.
void iconLock(Image& img, float c, float cy, float s, RGBA col) {
  img.drawSdf([&](float x, float y) {
    float arc = std::fabs(std::hypot(x - c, y - (cy - s * 0.3f)) - s * 0.42f) - s * 0.1f;
    return y > cy - s * 0.3f ? std::max(arc, 0.f) + (y - (cy - s * 0.3f)) * 0 + (y > cy ? 1.f : arc) : arc;
  }, col);
  // The body starts at cy - 0.15 s and covers the lower end of the shackle, so it is drawn after
  // it.
  img.drawSdf([&](float x, float y) { return sdBox(x, y, c, cy + s * 0.3f, s * 0.62f, s * 0.45f, s * 0.1f); }, col);
  img.drawSdf([&](float x, float y) { return sdCircle(x, y, c, cy + s * 0.25f, s * 0.12f); }, kInk);
}

// The callback gets a layer, its centre and a scale of 0.26 of the size. It should draw as if the
// button were unpressed, since the shift is applied when the layer is placed.
Image roundButton(int size, RGBA base, bool pressed, const std::function<void(Image&, float, float)>& icon) {
  Image img(size, size);
  // The radius leaves 4 px around the disc; the lip, lowered by 3, still ends 1 px inside the
  // canvas.
  float c = size / 2.f, r = size / 2.f - 4, dy = pressed ? 2 : 0;
  if (!pressed) img.drawSdf([&](float x, float y) { return sdCircle(x, y, c, c + 3, r); }, shade(base, 0.4f));
  img.drawSdf([&](float x, float y) { return sdCircle(x, y, c, c + dy, r); }, shade(base, 0.7f));
  RGBA b = pressed ? shade(base, 0.8f) : base;
  img.drawSdf([&](float x, float y) { return sdCircle(x, y, c, c + dy, r - 4); },
              [&](float, float y) { return mix(shade(b, 1.2f), shade(b, 0.85f), y / size); });
  img.drawSdf([&](float x, float y) { return sdBox(x, y, c, c + dy - r * 0.45f, r * 0.62f, r * 0.3f, r * 0.3f); },
              RGBA(1, 1, 1, pressed ? 0.1f : 0.22f));
  // The icon gets its own transparent layer so that its alpha can also serve as the stencil for
  // the shadow.
  Image ic(size, size);
  icon(ic, c, size * 0.26f);
  Image sh(size, size);
  // The shadow is the icon's alpha at 40%, moved 2 px right and down, plus the pressed shift.
  // Reads left of or above the layer return transparent, so the first rows and columns need no
  // special case.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) sh.set(x, y, RGBA(0, 0, 0, ic.get(x - 2, y - 2 - int(dy)).a * 0.4f));
  // Shadow first, then icon, or the shadow would darken the white shape.
  img.blit(sh, 0, 0);
  img.blit(ic, 0, int(dy));
  return img;
}

Image textButton(int w, int h, RGBA base, bool pressed, const std::string& label, float size) {
  Image img = buttonFace(w, h, base, shade(base, 0.6f), pressed);
  // The label is lowered by the same 2 px as the pressed face, so the two move as one.
  drawText(img, label, w / 2.f, h / 2.f + (pressed ? 2 : 0), caption(size));
  return img;
}

// ---- battle sprites ----
Image toonSmoke() {
  Image img(64, 64);
  // Each row is centre x, centre y and radius. Later puffs paint over earlier ones, so the row
  // order decides which outlines stay visible.
  const float b[5][3] = {{32, 34, 17}, {21, 28, 11}, {43, 27, 12}, {27, 44, 11}, {41, 43, 10}};
  for (auto& k : b)
    img.drawSdf([&](float x, float y) { return sdCircle(x, y, k[0], k[1], k[2]); },
                [&](float x, float y) {
                  // Light falls from the top left: the value is 0.5 at a puff's centre, 0 where
                  // the two offsets sum to minus one radius and 1 where they sum to plus one. The
                  // clamp holds the corners beyond that.
                  float t = std::clamp(((x - k[0]) + (y - k[1])) / (2 * k[2]) + 0.5f, 0.f, 1.f);
                  return mix(hex(0xFFFFFF), hex(0xA8A8B8), t);
                });
  return img;
}

Image toonFlare() {
  // Built from back to front: wide glow, four-pointed star, white core. In another order the glow
  // would tint the core.
  Image img(64, 64);
  img.blit(softDot(64, hex(0xFFFFFF), hex(0xFFD080), 2.2f), 0, 0);
  img.drawSdf([](float x, float y) { return sdStar(x, y, 32, 32, 30, 7, 4); }, RGBA(1, 1, 0.9f, 0.85f));
  img.drawSdf([](float x, float y) { return sdCircle(x, y, 32, 32, 8); }, hex(0xFFFFFF));
  return img;
}

Image toonFlare2() {
  Image img(32, 32);
  // The last argument turns the star by 0.4 radians, about 23 degrees, so its spikes do not line
  // up with those of the larger flare.
  img.drawSdf([](float x, float y) { return sdStar(x, y, 16, 16, 15, 5, 4, 0.4f); }, hex(0xFFE6A0));
  img.drawSdf([](float x, float y) { return sdCircle(x, y, 16, 16, 4); }, hex(0xFFFFFF));
  return img;
}

Image muzzleFlash() {
  Image img(64, 64);
  img.blit(softDot(64, hex(0xFFFFE0), hex(0xFF9A2E), 1.6f), 0, 0);
  // A long kite whose tip is at y 2, near the top edge, and whose tail is at y 44, so the flash
  // points up in the picture.
  std::vector<std::pair<float, float>> spike = {{26, 32}, {32, 2}, {38, 32}, {32, 44}};
  img.drawSdf([&](float x, float y) { return sdPolygon(x, y, spike); }, RGBA(1, 0.95f, 0.7f, 0.9f));
  img.drawSdf([](float x, float y) { return sdCircle(x, y, 32, 34, 9); }, hex(0xFFFFFF));
  return img;
}

Image tankHull() {
  // Turret ring at (0.3, 0.32) of the picture from its bottom-left (the game's anchor);
  // the hull is centred there and the rest of the picture holds its shadow.
  const int W = 64, H = 80;
  Image img(W, H);
  // The anchor is measured from the bottom but y runs down here, hence the subtraction: the centre
  // is (19.2, 54.4). Changing W or H moves it.
  float cx = 0.3f * W, cy = H - 0.32f * H;
  auto hull = [&](float x, float y) { return sdBox(x, y, cx, cy, 15, 22, 3); };
  img.drawShadow(hull, 6, -5, 4, RGBA(0, 0, 0, 0.5f));
  // The minimum of two distances is the union of the shapes, so both tracks are drawn in one pass.
  // The hull later covers their inner parts and leaves 3 px showing on each side.
  img.drawSdf([&](float x, float y) { return std::min(sdBox(x, y, cx - 13, cy, 5, 24, 2), sdBox(x, y, cx + 13, cy, 5, 24, 2)); },
              hex(0x2A2C26));
  // Eleven tread bars, 4.4 px apart. The outermost reach 22 + 0.8 px from the centre, within the
  // track's half length of 24.
  for (int i = -5; i <= 5; ++i)
    img.drawSdf([&](float x, float y) { return std::min(sdBox(x, y, cx - 13, cy + i * 4.4f, 4, 0.8f), sdBox(x, y, cx + 13, cy + i * 4.4f, 4, 0.8f)); },
                hex(0x4A4C44));
  // Drawn after the tracks and treads so that it hides their inner ends. The 44 in the gradient is
  // twice the hull's half height of 22; keep them in step.
  img.drawSdf(hull, [&](float, float y) { return mix(hex(0x8E9A5A), hex(0x5A6438), (y - (cy - 22)) / 44); });
  img.drawSdf([&](float x, float y) { return sdBox(x, y, cx, cy - 15, 9, 4, 1.5f); }, hex(0x4A5230));
  img.drawSdf([&](float x, float y) { return std::fabs(sdCircle(x, y, cx, cy, 10)) - 1.2f; }, hex(0x3A4026));
  return img;
}

Image turretBarrel() {
  // Pivot at (0.5, 0.75) from the bottom-left; the barrel points up from it.
  const int W = 16, H = 32;
  Image img(W, H);
  // Flipped from the bottom-left pivot: 32 - 24 puts it 8 px from the top.
  float cx = W / 2.f, cy = H - 0.75f * H;
  img.drawSdf([&](float x, float y) { return sdBox(x, y, cx, cy + 6, 6, 9, 3); }, hex(0x6A7444));
  img.drawSdf([&](float x, float y) { return sdCircle(x, y, cx, cy, 6.5f); }, hex(0x9AA866));
  img.drawSdf([&](float x, float y) { return sdBox(x, y, cx, cy - 5, 2, 6); }, hex(0x3A3E30));
  img.drawSdf([&](float x, float y) { return sdCircle(x, y, cx - 1.5f, cy - 1.5f, 2.2f); }, RGBA(1, 1, 1, 0.35f));
  return img;
}

Image burstCoin(RGBA face, RGBA rim, const std::string& mark) {
  Image img(256, 256);
  // Glow, rim disc and face disc are stacked; with radii 92 and 78 a 14 px rim is left showing.
  // The glow uses the face colour for both ends, so only its opacity falls off.
  img.blit(softDot(256, face, face, 1.2f), 0, 0);
  img.drawSdf([](float x, float y) { return sdCircle(x, y, 128, 128, 92); }, rim);
  img.drawSdf([](float x, float y) { return sdCircle(x, y, 128, 128, 78); },
              [&](float, float y) { return mix(shade(face, 1.2f), shade(face, 0.85f), y / 256); });
  TextStyle st = caption(100, hex(0xFFFFFF), shade(face, 1.1f));
  st.outline = 8;
  st.outlineColour = shade(rim, 0.6f);
  drawText(img, mark, 128, 128, st);
  return img;
}

// An image just big enough for the styled text.
Image fitText(const std::string& text, const TextStyle& st) {
  // Both values are filled in by measureText; the drawing below uses the same style, so set any
  // overrides before calling.
  int w, h;
  measureText(text, st, w, h);
  // The margin covers the shadow plus 4 px on every side. A shadow of 2.86, from caption size 40,
  // gives 3 + 4 = 7.
  int pad = int(std::ceil(st.shadow)) + 4;
  Image img(w + 2 * pad, h + 2 * pad);
  drawText(img, text, img.width() / 2.f, img.height() / 2.f, st);
  return img;
}

Image powerUp() {
  TextStyle st = caption(40, hex(0xFFF2A0), hex(0xFF8A1F));
  st.outline = 4;
  return fitText("POWER UP", st);
}

// Shared by the bar and by the trough that banner draws for it, so that the two stay the same
// width.
constexpr int kHpBarWidth = 115;

Image hpBar() {
  // Seven cells: the bar shows whole sevenths of the hit points. From its top-left corner
  // at x 431 it must end before the pause button, whose left edge is at x 550.
  const int W = kHpBarWidth, H = 18;
  Image img(W, H, hex(0x10141C));
  for (int i = 0; i < 7; ++i) {
    // The pitch of 16.1 nearly matches a seventh of the bar, 16.43, so a cut at any whole seventh
    // falls in a gap. At three sevenths the cut is at 49.3, between cell 2 ending at 48.5 and cell
    // 3 starting at 50.3.
    float x0 = 2 + i * 16.1f, x1 = x0 + 14.3f;
    float t = i / 6.f;
    // Two ramps that meet in yellow at the middle cell: cell 0 is red, cell 3 has t = 0.5 and is
    // pure yellow, cell 6 is green.
    RGBA c = t < 0.5f ? mix(hex(0xFF4A3A), hex(0xFFD23F), t * 2) : mix(hex(0xFFD23F), hex(0x4CE06A), (t - 0.5f) * 2);
    img.drawSdf([&](float x, float y) { return sdBox(x, y, (x0 + x1) / 2, H / 2.f, (x1 - x0) / 2, H / 2.f - 2, 2); },
                [&](float, float y) { return mix(shade(c, 1.25f), shade(c, 0.8f), y / H); });
  }
  return img;
}

Image banner() {
  // The HUD strip along the bottom (centred at (320, 40)). It leaves room for the score
  // (right edge at x 360, y 55), the coins (right edge at 320, y 20), the hit-point bar
  // (top-left at (431, 33.7)) and the pause button at the top right of the strip.
  const int W = 640, H = 80;
  Image img(W, H);
  // The box is wider than the canvas by 20 px on each side and runs past the bottom, which puts
  // its rounded corners out of view. What remains is a straight top edge at y 6.
  img.drawSdf([&](float x, float y) { return sdBox(x, y, W / 2.f, H / 2.f + 6, W / 2.f + 20, H / 2.f, 18); },
              [&](float, float y) { return mix(hex(0x24335A, 0.92f), hex(0x0E1426, 0.96f), y / H); });
  img.drawSdf([&](float x, float y) { return std::fabs(y - 8) - 1.2f + 0 * x; }, kCyan.withAlpha(0.8f));
  // Hit-point trough.
  constexpr float cx = 431 + kHpBarWidth / 2.f, half = kHpBarWidth / 2.f + 5;
  // Screen heights count from the bottom, so the bar's top is at 80 - 33.7 = 46.3 and its middle 9
  // px lower. A half height of 13 leaves a 4 px margin above and below the 18 px bar. The lambda
  // captures nothing, which works because cx and half are constexpr.
  img.drawSdf([](float x, float y) { return sdBox(x, y, cx, 80 - 33.7f + 9, half, 13, 5); }, hex(0x05070C));
  img.drawSdf([](float x, float y) { return std::fabs(sdBox(x, y, cx, 80 - 33.7f + 9, half, 13, 5)) - 1; }, kCyan.withAlpha(0.7f));
  TextStyle st = caption(17, hex(0x9FE8FF), hex(0x5AB8E0));
  st.outline = 2;
  st.shadow = 0;
  // These heights are also flipped: 80 - 55 puts the score label at y 25, level with the digits it
  // belongs to.
  drawText(img, "SCORE", 80, 80 - 55, st);
  drawText(img, "COINS", 80, 80 - 20, st);
  drawText(img, "HP", 410, 80 - 24, st);
  // Coin icon left of the coin digits' usual place.
  img.drawSdf([](float x, float y) { return sdCircle(x, y, 140, 80 - 20, 9); }, kGold);
  img.drawSdf([](float x, float y) { return std::fabs(sdCircle(x, y, 140, 80 - 20, 6)) - 1; }, hex(0xB07A12));
  img.drawSdf([](float x, float y) { return sdStar(x, y, 140, 80 - 56, 10, 4.5f, 5); }, kCyan);
  return img;
}

Image scoreDigits() {
  // Ten cells of 23 px; the HUD reads 23 x 25 cells, the shop 23 x 28, so the digits
  // are drawn in the top 25 rows and the 3 rows under them stay clear.
  Image img(230, 28);
  TextStyle st = caption(26, hex(0xFFFFFF), hex(0xFFD860));
  st.outline = 2;
  st.shadow = 0;
  for (int d = 0; d < 10; ++d) {
    // Digit d goes into cell d, so a reader can find it by its value. The mask is centred in the
    // cell: a 15 px wide 3 starts at 69 + 4 = 73.
    Mask m = textMask(std::string(1, char('0' + d)), st.font, st.size);
    drawMask(img, m, d * 23 + (23 - m.w) / 2, (25 - m.h) / 2, st);
  }
  return img;
}

Image bullets() {
  Image img(128, 128);
  // Player shot in (54, 57, 36, 67): a cyan energy bolt pointing up.
  img.drawSdf([](float x, float y) { return sdSegment(x, y, 72, 66, 72, 114, 14); }, RGBA(0.2f, 0.8f, 1, 0.35f));
  // The capsules shrink from 14 to 9 to 5 px around x 72, the middle of the shot's rectangle (54 +
  // 18). Their top ends coincide while the lower ends rise, so the brightest part sits at the
  // head.
  img.drawSdf([](float x, float y) { return sdSegment(x, y, 72, 66, 72, 112, 9); }, hex(0x38D8FF));
  img.drawSdf([](float x, float y) { return sdSegment(x, y, 72, 66, 72, 108, 5); }, hex(0xE8FCFF));
  // Turret shot in (5, 8, 24, 32): an orange shell.
  img.drawSdf([](float x, float y) { return sdSegment(x, y, 17, 16, 17, 32, 8); }, RGBA(1, 0.5f, 0.1f, 0.4f));
  // The same nesting around x 17, again the middle of its rectangle (5 + 12). Moving either shot
  // means changing the rectangle quoted above it.
  img.drawSdf([](float x, float y) { return sdSegment(x, y, 17, 17, 17, 31, 5.5f); }, hex(0xFF8A1F));
  img.drawSdf([](float x, float y) { return sdSegment(x, y, 17, 18, 17, 27, 2.5f); }, hex(0xFFF0C0));
  return img;
}

Image enemyBullet() {
  // Glow, body and bright core share the centre (12, 12) of the 24 px canvas, so the shot looks
  // the same at any rotation.
  Image img(24, 24);
  img.blit(softDot(24, hex(0xFF60C0), hex(0xB0208A), 1.2f), 0, 0);
  img.drawSdf([](float x, float y) { return sdCircle(x, y, 12, 12, 6.5f); }, hex(0xFF4AA8));
  img.drawSdf([](float x, float y) { return sdCircle(x, y, 12, 12, 3.5f); }, hex(0xFFE8F6));
  return img;
}

Image streakTex() {
  // Soft in both directions, so it reads right whichever way the strip maps it.
  Image img(32, 32);
  img.paint([](float x, float y) {
    float dx = (x - 16) / 16, dy = (y - 16) / 16;
    // The fade is rounder across x than across y: halfway to the edge it is 1 - 0.25 = 0.75 in x
    // but 1 - 0.0625 = 0.94 in y. The product reaches zero at all four edges.
    float a = std::max(0.f, 1 - dx * dx) * std::max(0.f, 1 - std::pow(std::fabs(dy), 4.f));
    return RGBA(1, 1, 1, a);
  });
  return img;
}

Image spaceBackdrop(int w, int h, uint32_t seed, RGBA top, RGBA bottom) {
  Image img(w, h);
  img.paint([&](float x, float y) {
    // One noise cell is 180 px wide, and the fourth octave brings detail down to 22.5 px. The
    // result lies in 0..1, so the shade factor below runs from 0.85 to 1.2.
    float n = fbm(x / 180, y / 180, seed, 4);
    RGBA c = mix(top, bottom, y / h);
    return shade(c, 0.85f + n * 0.35f);
  });
  // Seeded from the same number as the noise, so a given seed repeats the whole picture.
  Rng r(seed);
  // The star count follows the area: 640 x 960 / 1800 gives 341. Each star tests every pixel of
  // the canvas, so a denser sky costs time in proportion.
  for (int i = 0; i < w * h / 1800; ++i) {
    // The draws come from one sequence, in the order x, y, size, brightness. Adding or reordering
    // a draw changes every later star.
    float x = r.range(0, float(w)), y = r.range(0, float(h)), s = r.range(0.6f, 1.8f);
    float b = r.range(0.4f, 1);
    img.drawSdf([&](float px, float py) { return sdCircle(px, py, x, y, s); }, RGBA(1, 1, 1, b));
  }
  return img;
}

Image loadingBackground() {
  Image img = spaceBackdrop(640, 960, 5, hex(0x0A1230), hex(0x1A0E2E));
  // Hangar floor grid under the spinning craft.
  for (int i = -8; i <= 8; ++i)
    img.drawSdf([&](float x, float y) {
      // A distance of 1 is past the half-pixel edge, so nothing is drawn outside the floor's band.
      if (y < 520 || y > 820) return 1.f;
      // The spacing between lines widens from 30 px at the far edge to 100 px at the near one,
      // which gives the perspective. The outer lines run off the canvas towards the bottom.
      float t = (y - 520) / 300;
      float lx = 320 + i * (30 + 70 * t);
      return std::fabs(x - lx) - 0.8f;
    }, kCyan.withAlpha(0.18f));
  for (int j = 0; j < 7; ++j) {
    // The exponent bunches the cross lines near the horizon: the first steps go from 520 to about
    // 537, while the middle line is at about 619 and the last at 820.
    float yy = 520 + std::pow(j / 6.f, 1.6f) * 300;
    img.drawSdf([&](float, float y) { return std::fabs(y - yy) - 0.8f; }, kCyan.withAlpha(0.18f));
  }
  // The title sits clear of the progress track, which runs 180 from the top.
  TextStyle st = caption(104, hex(0xFFFFFF), hex(0x9FE8FF));
  st.outline = 7;
  st.tracking = 6;
  drawText(img, "QARVO", 320, 88, st);
  TextStyle sub = caption(30, hex(0xFFC93A), hex(0xFF8A1F));
  drawText(img, "GET READY", 320, 240, sub);
  return img;
}

Image progressTrack() {
  Image img(470, 30);
  // The radius equals the half height of 12, which makes both ends half circles.
  img.drawSdf([](float x, float y) { return sdBox(x, y, 235, 15, 232, 12, 12); }, hex(0x05070C, 0.85f));
  img.drawSdf([](float x, float y) { return std::fabs(sdBox(x, y, 235, 15, 232, 12, 12)) - 1.5f; }, kCyan);
  // Eighteen ticks run from x 22 to x 443.6, clear of the rounded ends.
  for (int i = 0; i < 18; ++i)
    img.drawSdf([&](float x, float y) { return sdBox(x, y, 22 + i * 24.8f, 15, 1, 5); }, kCyan.withAlpha(0.35f));
  return img;
}

Image progressThumb() {
  // Rides just above the track: a glowing arrow pointing the way.
  Image img(40, 40);
  img.blit(softDot(40, hex(0xFFFFFF), kCyan, 1.5f), 0, 0);
  // The fourth point is a notch in the back edge. The polygon is concave, which the crossing test
  // in sdPolygon handles.
  std::vector<std::pair<float, float>> arrow = {{8, 10}, {32, 20}, {8, 30}, {14, 20}};
  img.drawSdf([&](float x, float y) { return sdPolygon(x, y, arrow) - 1; }, hex(0xFFC93A));
  return img;
}

Image titleText(const std::string& text, float size, RGBA top, RGBA bottom) {
  return fitText(text, caption(size, top, bottom));
}

Image levelCard(int state) {
  // 0 normal, 1 pressed, 2 locked.
  const int W = 150, H = 176;
  Image img(W, H);
  // A pressed card moves its face, picture and caption down by 3 px; the shadow stays put, so the
  // card seems to sink towards it. The face then ends at y 173 of 176.
  float dy = state == 1 ? 3 : 0;
  RGBA base = state == 2 ? kGrey : kBlue;
  img.drawShadow([&](float x, float y) { return sdBox(x, y, W / 2.f, H / 2.f, W / 2.f - 8, H / 2.f - 8, 16); }, 0, 5, 6,
                 RGBA(0, 0, 0, 0.5f));
  // A darker, larger box drawn first; the face on top is 5 px smaller on each side and leaves it
  // as a border.
  img.drawSdf([&](float x, float y) { return sdBox(x, y, W / 2.f, H / 2.f + dy, W / 2.f - 6, H / 2.f - 6, 16); },
              shade(base, 0.6f));
  img.drawSdf([&](float x, float y) { return sdBox(x, y, W / 2.f, H / 2.f + dy, W / 2.f - 11, H / 2.f - 11, 12); },
              [&](float, float y) { return mix(shade(base, state == 1 ? 0.9f : 1.15f), shade(base, 0.7f), y / H); });
  // The picture sits 10 px above the middle to make room for the caption near the bottom.
  float cy = H / 2.f - 10 + dy;
  if (state == 2) {
    iconLock(img, W / 2.f, cy, 34, hex(0xC8CCD8));
  } else {
    // A planet with a ring, the destination.
    img.drawSdf([&](float x, float y) { return sdCircle(x, y, W / 2.f, cy, 34); },
                [&](float x, float y) { return mix(hex(0xFFD23F), hex(0xFF6A1F), std::clamp((x - W / 2.f + y - cy) / 68 + 0.5f, 0.f, 1.f)); });
    // The ring is an ellipse with half axes 56 and 14, sheared by a slope of 0.18. Multiplying by
    // 14 turns the unitless radius into rough pixels, exact along the short axis; along the long
    // axis the band comes out thicker. Where the upper half crosses the planet's disc of radius 34
    // the function returns 1, so that part appears to pass behind. The planet must be drawn first.
    img.drawSdf([&](float x, float y) {
      float ex = (x - W / 2.f) / 56, ey = (y - cy - (x - W / 2.f) * 0.18f) / 14;
      float r = std::sqrt(ex * ex + ey * ey);
      bool front = y > cy + (x - W / 2.f) * 0.18f || std::hypot(x - W / 2.f, y - cy) > 34;
      return front ? (std::fabs(r - 1) - 0.12f) * 14 : 1.f;
    }, hex(0xFFFFFF, 0.9f));
  }
  TextStyle st = caption(26);
  drawText(img, state == 2 ? "LOCKED" : "PLAY", W / 2.f, H - 30 + dy, st);
  return img;
}

Image pageMark(bool current) {
  // Both marks share the canvas size and the 8 px disc, so switching between them does not shift
  // the dot.
  Image img(28, 28);
  if (current) {
    img.blit(softDot(28, hex(0xFFFFFF), kCyan, 1), 0, 0);
    img.drawSdf([](float x, float y) { return sdCircle(x, y, 14, 14, 8); }, hex(0xFFFFFF));
  } else {
    img.drawSdf([](float x, float y) { return sdCircle(x, y, 14, 14, 8); }, hex(0x5A6A8A, 0.9f));
  }
  return img;
}

// The low power keeps the flake broad: halfway out it still has about 0.41 opacity.
Image snowFlake() { return softDot(32, hex(0xFFFFFF), hex(0xD8E8FF), 1.3f); }

Image pauseButton() {
  Image img(64, 64);
  img.drawSdf([](float x, float y) { return sdCircle(x, y, 32, 32, 28); }, hex(0x0E1426, 0.85f));
  img.drawSdf([](float x, float y) { return std::fabs(sdCircle(x, y, 32, 32, 28)) - 2; }, kCyan);
  iconPause(img, 32, 22, hex(0xFFFFFF));
  return img;
}

Image resultPanel() {
  // The result screens' panel is a JPEG, which has no transparency: anything outside a
  // rounded box would show as black corners, so it fills its whole rectangle. It sits
  // centred on the screen, and 440 high its top edge stays clear of the title that the
  // screens draw at twice its size just above.
  const int w = 500, h = 440;
  Image p(w, h);
  p.paint([&](float, float y) { return mix(kNavyLight, kNavy, y / h); });
  p.drawSdf([&](float x, float y) { return std::fabs(sdBox(x, y, w / 2.f, h / 2.f, w / 2.f - 3, h / 2.f - 3, 0)) - 3; },
            kCyan.withAlpha(0.9f));
  p.drawSdf([&](float x, float y) { return std::fabs(sdBox(x, y, w / 2.f, h / 2.f, w / 2.f - 12, h / 2.f - 12, 6)) - 0.8f; },
            kCyan.withAlpha(0.3f));
  return p;
}

Image helpPeek() {
  // Help overlay's picture, shown near the bottom: a reminder of how to leave.
  Image img = panel(560, 130, 0.95f, 20);
  TextStyle st = caption(30, hex(0xFFC93A), hex(0xFF8A1F));
  drawText(img, "TAP ANYWHERE TO CLOSE", 280, 65, st);
  return img;
}

// The music switch: a note on green, struck through on grey when off.
Image soundSwitch(bool off) {
  return roundButton(150, off ? kGrey : kGreen, false, [&](Image& i, float c, float s) {
    iconNote(i, c, s, hex(0xFFFFFF));
    if (off)
      i.drawSdf([&](float x, float y) { return sdSegment(x, y, c - s * 1.1f, c - s * 1.1f, c + s * 1.1f, c + s * 1.1f, s * 0.16f); },
                kRed);
  });
}

Image levelPageFrame() {
  // Level pages: a frame for the six cards over the backdrop, with the page title.
  Image img(640, 960);
  Image p = panel(600, 560, 0.55f, 30);
  img.blit(p, 20, 210);
  drawText(img, "SELECT LEVEL", 320, 160, caption(58, hex(0xFFFFFF), hex(0x9FE8FF)));
  return img;
}

Image mainMenuBackground() {
  Image bg = spaceBackdrop(640, 960, 3, hex(0x0A1434), hex(0x1E0C30));
  TextStyle st = caption(132, hex(0xFFFFFF), hex(0x9FE8FF));
  st.outline = 8;
  st.tracking = 6;
  drawText(bg, "QARVO", 320, 150, st);
  drawText(bg, "SKY STRIKE", 320, 238, caption(34, hex(0xFFC93A), hex(0xFF8A1F)));
  Image craft = craftPortrait(0, 300, 300);
  bg.blit(craft, 170, 250);
  return bg;
}

Image arrowButton(bool left) {
  return roundButton(100, kBlue, false, [&](Image& i, float c, float s) {
    std::vector<std::pair<float, float>> tri = left ? std::vector<std::pair<float, float>>{{c + s * 0.5f, c - s * 0.8f}, {c - s * 0.7f, c}, {c + s * 0.5f, c + s * 0.8f}}
                                                    : std::vector<std::pair<float, float>>{{c - s * 0.5f, c - s * 0.8f}, {c + s * 0.7f, c}, {c - s * 0.5f, c + s * 0.8f}};
    i.drawSdf([&](float x, float y) { return sdPolygon(x, y, tri) - s * 0.08f; }, hex(0xFFFFFF));
  });
}

Image craftPage(int choice) {
  Image page = panel(520, 560, 0.85f, 26);
  Image craft = craftPortrait(choice, 440, 440);
  page.blit(craft, 40, 40);
  return page;
}

Image pageDigits() {
  // Glyph sheet of the craft page counter "n/3": '/', then '0'..'9', 28 x 40 cells.
  Image img(11 * 28, 40);
  TextStyle st = caption(36);
  st.shadow = 0;
  for (int i = 0; i < 11; ++i) {
    Mask m = textMask(std::string(1, char('/' + i)), st.font, st.size);
    drawMask(img, m, i * 28 + (28 - m.w) / 2, (40 - m.h) / 2, st);
  }
  return img;
}

Image pausePanel() {
  Image p = panel(460, 300, 0.95f, 26);
  drawText(p, "PAUSED", 230, 62, caption(44, hex(0xFFFFFF), hex(0x9FE8FF)));
  return p;
}

// The HUD's and the battle's loose files, the result panel, the help overlay and the
// sound switch.
void writePlainFiles() {
  pauseButton().writePng("pause/pause_button.png");
  scoreDigits().writePng("score_right_top.png");
  bullets().writePng("bullets.png");
  enemyBullet().writePng("Ebul.png");
  streakTex().writePng("streak.png");
  snowFlake().writePng("snow.png");
  resultPanel().writeJpg("res/bgmuohu_menu.jpg", 90);
  helpPeek().writePng("res/back_peek1.png");
  soundSwitch(false).writePng("soundon1_cover.png");
  soundSwitch(true).writePng("soundon2_cover.png");
}

// The level selection: its frame, backdrop, back button, page marks and cards.
void writeLevelSelectArt() {
  levelPageFrame().writePng("selectLevelBg.png");
  spaceBackdrop(640, 960, 9, hex(0x0C1838), hex(0x241040)).writeJpg("gameBackground.jpg", 90);
  textButton(220, 78, kOrange, false, "BACK", 36).writePng("btn_back.png");
  textButton(220, 78, kOrange, true, "BACK", 36).writePng("btn_back_press.png");
  pageMark(true).writePng("page_mark1.png");
  pageMark(false).writePng("page_mark2.png");
  levelCard(0).writePng("card_1.png");
  levelCard(1).writePng("card_2.png");
  levelCard(2).writePng("card_3.png");
}

// The menu art the layout files name (ui/...).
void writeLayoutArt() {
  mainMenuBackground().writeJpg("ui/menu_bg.jpg", 90);
  spaceBackdrop(640, 960, 4, hex(0x101A3A), hex(0x0A0E1E)).writeJpg("ui/screen_bg.jpg", 90);
  buttonFace(380, 88, kOrange, kOrangeDark, false).writePng("ui/btn_main.png");
  buttonFace(380, 88, kOrange, kOrangeDark, true).writePng("ui/btn_main_press.png");
  buttonFace(260, 76, kBlue, kBlueDark, false).writePng("ui/btn_small.png");
  buttonFace(260, 76, kBlue, kBlueDark, true).writePng("ui/btn_small_press.png");
  buttonFace(260, 76, kGrey, shade(kGrey, 0.6f), true).writePng("ui/btn_small_off.png");
  panel(580, 700, 0.9f, 26).writePng("ui/panel.png");
  panel(580, 130, 0.85f, 20).writePng("ui/row.png");
  arrowButton(true).writePng("ui/arrow_left.png");
  arrowButton(false).writePng("ui/arrow_right.png");
  for (int c = 0; c < 3; ++c) craftPage(c).writePng("ui/craft_" + std::to_string(c) + ".png");
  pageDigits().writePng("ui/page_digits.png");
}

void writeBattleAtlas() {
  AtlasBuilder battle;
  battle.add("bann.png", banner());
  battle.add("hhp.jpg", hpBar());
  battle.add("engine.jpg", softDot(32, hex(0xFFFFFF), hex(0x5AC8FF), 1.4f));
  battle.add("engine2.jpg", softDot(32, hex(0xFFF8D0), hex(0xFF7A1A), 1.6f));
  battle.add("tanke.png", tankHull());
  battle.add("paoguan.png", turretBarrel());
  battle.add("flash.png", muzzleFlash());
  battle.add("power.png", powerUp());
  battle.add("c2.png", burstCoin(kGold, hex(0xB07A12), "+2"));
  battle.add("c4.png", burstCoin(hex(0x6FD05A), hex(0x2F7A2A), "+4"));
  battle.add("toonSmoke.png", toonSmoke());
  battle.add("toonFlare.png", toonFlare());
  battle.add("toonGlow.png", softDot(128, hex(0xFFF6D0), hex(0xFF8A2E), 1.8f));
  battle.add("toonFlare2.png", toonFlare2());
  battle.write("Particle.plist", "Particle.png");
}

// The loading, pause and result screens' atlas.
void writeScreensAtlas() {
  AtlasBuilder menus;
  menus.add("loading_bk.png", loadingBackground());
  menus.add("loading_progress_bk.png", progressTrack());
  menus.add("loading_progress_thumb.png", progressThumb());
  menus.add("pause_bg.png", pausePanel());
  auto home = [](Image& i, float c, float s) { iconHome(i, c, s, hex(0xFFFFFF)); };
  auto play = [](Image& i, float c, float s) { iconPlay(i, c, s, hex(0xFFFFFF)); };
  auto retry = [](Image& i, float c, float s) { iconRetry(i, c, s, hex(0xFFFFFF)); };
  menus.add("btn_home_up.png", roundButton(120, kBlue, false, home));
  menus.add("btn_home_down.png", roundButton(120, kBlue, true, home));
  menus.add("btn_resume_up.png", roundButton(120, kGreen, false, play));
  menus.add("btn_resume_down.png", roundButton(120, kGreen, true, play));
  menus.add("btn_rety_up.png", roundButton(120, kOrange, false, retry));
  menus.add("btn_retry_down.png", roundButton(120, kOrange, true, retry));
  // The result menu is squeezed to 0.6 of its width, so these are drawn at the size they
  // are seen and stretched back out.
  auto squeezed = [](RGBA base, bool pressed, const std::string& label) {
    return stretchX(textButton(150, 84, base, pressed, label, 30), 250);
  };
  menus.add("blue1_menu.png", squeezed(kBlue, false, "MENU"));
  menus.add("blue2_menu.png", squeezed(kBlue, true, "MENU"));
  menus.add("star_menu.png", squeezed(kOrange, false, "AGAIN"));
  menus.add("star1_menu.png", squeezed(kOrange, true, "AGAIN"));
  menus.add("gk1.png", squeezed(kGreen, false, "LEVELS"));
  menus.add("gk.png", squeezed(kGreen, true, "LEVELS"));
  // Titles are shown at scale 2.
  menus.add("end.png", titleText("GAME OVER", 44, hex(0xFF8A7A), hex(0xE0393A)));
  menus.add("guanka.png", titleText("VICTORY!", 44, hex(0xFFF2A0), hex(0xFF8A1F)));
  menus.add("gameover_score.png", titleText("SCORE", 48, hex(0xFFFFFF), hex(0x9FE8FF)));
  menus.write("LPlist.plist", "LPlist.png");
}

}  // namespace

void generateImages() {
  writePlainFiles();
  writeLevelSelectArt();
  writeLayoutArt();
  writeBattleAtlas();
  writeScreensAtlas();
}

}  // namespace gen
