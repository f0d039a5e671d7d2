#pragma once
// The icon's drawing, shared by the desktop's icons (Icons.cpp) and the phone's launcher
// icons (LauncherIcons.cpp): the player's craft, seen as in the menu, over a night sky.
#include <functional>

#include "Image.h"

namespace gen {

using Sdf = std::function<float(float, float)>;

// Where the craft's picture draws, measured once at a large size, so every icon frames the
// craft alike whatever its size.
struct IconCraft {
  float cx = 0, cy = 0, w = 0, h = 0;  // centre and size of what is drawn, in pixels
  float zoom = 1.9f;                   // the zoom it was measured at
  int size = 600;                      // on a canvas this big
};
IconCraft measureIconCraft();

// The sky inside `tile` (negative inside): a violet gradient from `top` to `bottom` (rows),
// with stars and a glow behind the craft unless `plain` (the smallest sizes).
void drawIconSky(Image& img, const Sdf& tile, float top, float bottom, bool plain);
// A light rim along the tile's edge, so it reads on dark panels too.
void drawIconRim(Image& img, const Sdf& tile);
// The craft, its larger side `span` pixels, centred on what it draws, with a soft shadow.
void drawIconCraft(Image& img, const IconCraft& ref, float span);

// The phone's launcher icons, mipmap-<density>/ under the output root (LauncherIcons.cpp).
void generateLauncherIcons();

}  // namespace gen
