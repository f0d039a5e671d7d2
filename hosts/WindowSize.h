#pragma once
// How large the window may grow: its frame buffer must be one the renderer can draw (each
// side within the GL driver's renderbuffer and viewport limits) and of a sane size (a pixel
// budget). Without them a window resized to 32767 x 32767 crashed inside the software
// rasteriser, and one of 16000 x 16000 took 2.1 GB. And how small it may be. Header-only
// over plain numbers, so the window's other size rules (a remembered size, the display's)
// can fit through it too.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qarvo_host {

struct PixelSize {
  int width = 0, height = 0;
  bool operator==(const PixelSize& o) const { return width == o.width && height == o.height; }
};

struct WindowLimits {
  int maxWidth = 0, maxHeight = 0;  // drawable pixels a side
  int64_t maxPixels = 0;            // drawable pixels in all
};

// 4096 x 4096 drawable pixels: more than a 5K screen (5120 x 2880) shows, and about 130 MB
// of colour, depth and stencil buffers.
constexpr int64_t kWindowPixelBudget = int64_t(4096) * 4096;

// From the driver's GL_MAX_RENDERBUFFER_SIZE and GL_MAX_VIEWPORT_DIMS; a value the driver
// did not give (0 or less) leaves that side to the budget alone.
inline WindowLimits windowLimits(int maxRenderbuffer, int maxViewportWidth, int maxViewportHeight,
                                 int64_t budget = kWindowPixelBudget) {
  const int side = static_cast<int>(std::min<int64_t>(budget, 1 << 30));
  auto known = [side](int v) { return v > 0 ? v : side; };
  WindowLimits l;
  l.maxWidth = std::min({known(maxRenderbuffer), known(maxViewportWidth), side});
  l.maxHeight = std::min({known(maxRenderbuffer), known(maxViewportHeight), side});
  l.maxPixels = budget;
  return l;
}

inline bool fitsWindowLimits(PixelSize s, const WindowLimits& l) {
  return s.width <= l.maxWidth && s.height <= l.maxHeight && int64_t(s.width) * s.height <= l.maxPixels;
}

// `want` when it fits; else the largest size of its shape (each side scaled alike, rounded
// down) that does, at least 1 x 1.
inline PixelSize fitWindowSize(PixelSize want, const WindowLimits& l) {
  want.width = std::max(want.width, 1);
  want.height = std::max(want.height, 1);
  if (fitsWindowLimits(want, l)) return want;
  const double w = want.width, h = want.height;
  double scale = std::min({1.0, l.maxWidth / w, l.maxHeight / h, std::sqrt(static_cast<double>(l.maxPixels) / (w * h))});
  // The nudge keeps a side that scales to a whole limit (16384 / 32767 * 32767) on it.
  auto side = [scale](double v, int max) { return std::clamp(static_cast<int>(std::floor(v * scale + 1e-6)), 1, max); };
  PixelSize fit{side(w, l.maxWidth), side(h, l.maxHeight)};
  // Rounding may leave the product a pixel row over the budget.
  while (!fitsWindowLimits(fit, l) && (fit.width > 1 || fit.height > 1)) {
    if (fit.width >= fit.height) --fit.width; else --fit.height;
  }
  return fit;
}

// The least window the game is played in, in points: half its 640 x 960 design space a
// side, where its text and buttons are still legible and its fingers still hit. Without it a
// window dragged to 1 x 1 (or 2000 x 1) was kept and came back so at every start.
constexpr PixelSize kWindowMinimum{320, 480};

// The minimum on a display whose usable area is `usable`: a display smaller than the game's
// own minimum (on either side) lowers it to what fits there, at least 1 point.
inline PixelSize windowMinimum(PixelSize usable) {
  return {std::clamp(usable.width, 1, kWindowMinimum.width), std::clamp(usable.height, 1, kWindowMinimum.height)};
}

inline bool belowMinimum(PixelSize s, PixelSize minimum) {
  return s.width < minimum.width || s.height < minimum.height;
}

// A size remembered from an earlier run is opened only when it is at least the minimum on
// the display now in use (one below it was left by a window nothing kept from shrinking).
inline bool rememberedSizeHolds(PixelSize remembered, PixelSize usable) {
  return remembered.width > 0 && remembered.height > 0 && !belowMinimum(remembered, windowMinimum(usable));
}

// `s` grown, each side on its own, to the minimum.
inline PixelSize atLeastMinimum(PixelSize s, PixelSize minimum) {
  return {std::max(s.width, minimum.width), std::max(s.height, minimum.height)};
}

}  // namespace qarvo_host
