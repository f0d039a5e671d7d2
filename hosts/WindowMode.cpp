#include "WindowMode.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "WindowSize.h"
#include "engine/base/Log.h"

namespace qarvo_host {

namespace {
bool isFullscreen(SDL_Window* w) { return (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0; }

// `w` x `h` shrunk, its shape kept, to fit in `area`, then grown to the minimum where the
// shrink took a side below it (a wide window on a narrow display); a size that fits and is
// not below the minimum is left alone.
void fitInto(int& w, int& h, const SDL_Rect& area) {
  const PixelSize fit = atLeastMinimum(fitWindowSize({w, h}, WindowLimits{area.w, area.h, INT64_MAX}),
                                       windowMinimum({area.w, area.h}));
  w = fit.width;
  h = fit.height;
}
}  // namespace

WindowMode::WindowMode(const std::string& dataDir, int defaultW, int defaultH) {
  if (!dataDir.empty()) {
    path_ = windowStatePath(dataDir);
    state_ = loadWindowState(path_);
  }
  SDL_Rect area;
  usableArea(area);
  remembered_ = state_.hasSize();
  if (remembered_ && !rememberedSizeHolds({state_.width, state_.height}, {area.w, area.h})) {
    const PixelSize least = windowMinimum({area.w, area.h});
    qe::log(qe::LogPriority::Info, "host", "window: the remembered %d x %d is below the least size (%d x %d); "
            "opening at the game's own", state_.width, state_.height, least.width, least.height);
    remembered_ = false;
  }
  if (!remembered_) state_ = {defaultW, defaultH, state_.fullscreen};
  int w = state_.width, h = state_.height;
  fitInto(w, h, area);
  if (w != state_.width || h != state_.height)
    qe::log(qe::LogPriority::Info, "host", "window: %d x %d does not fit the display (%d x %d usable); opening at %d x %d",
            state_.width, state_.height, area.w, area.h, w, h);
  state_.width = w;
  state_.height = h;
}

bool WindowMode::usableArea(SDL_Rect& area) const {
  int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0) {
    area = {0, 0, 1 << 15, 1 << 15};  // nothing known: leave the size as it is
    return true;
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  // Before the window manager has framed the window SDL reports no frame at all.
  bool framed = window_ && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                top + left + bottom + right > 0;
  if (!framed) top = left = bottom = right = 0;
  area = {area.x + left, area.y + top, area.w - left - right, area.h - top - bottom};
  return framed;
}

void WindowMode::fitOpenWindow() {
  SDL_Rect area;
  int w = 0, h = 0;
  framed_ = usableArea(area);
  SDL_GetWindowSize(window_, &w, &h);
  int fw = w, fh = h;
  fitInto(fw, fh, area);
  if (fw == w && fh == h) return;
  SDL_SetWindowSize(window_, fw, fh);
  // Window managers differ on whether a position names the frame's corner or the
  // window's; centring is what every one of them places whole on the display.
  int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  qe::log(qe::LogPriority::Info, "host", "window: %d x %d with its frame does not fit the display; now %d x %d", w, h,
          fw, fh);
}

void WindowMode::attach(SDL_Window* window) {
  window_ = window;
  // The window manager keeps the player's drags within it; keepAtLeastMinimum the rest.
  SDL_Rect area;
  usableArea(area);
  minimum_ = windowMinimum({area.w, area.h});
  SDL_SetWindowMinimumSize(window_, minimum_.width, minimum_.height);
  if (!state_.fullscreen) fitOpenWindow();
  SDL_GetWindowSize(window_, &openedW_, &openedH_);
}

void WindowMode::fitOnceFramed() {
  if (framed_ || !window_ || isFullscreen(window_)) return;
  // Only the size it opened with: once anyone else has sized the window, it is theirs.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != openedW_ || h != openedH_) {
    framed_ = true;
    return;
  }
  fitOpenWindow();
}

void WindowMode::keepAtLeastMinimum() {
  if (!window_ || isFullscreen(window_) || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (!belowMinimum({w, h}, minimum_)) return;
  const PixelSize to = atLeastMinimum({w, h}, minimum_);
  qe::log(qe::LogPriority::Info, "host", "window: %d x %d is below the least size (%d x %d); now %d x %d", w, h,
          minimum_.width, minimum_.height, to.width, to.height);
  SDL_SetWindowSize(window_, to.width, to.height);
}

void WindowMode::applyGameWish(int w, int h) {
  if (remembered_ || !window_ || w < 1 || h < 1) return;
  SDL_Rect area;
  usableArea(area);
  fitInto(w, h, area);
  state_.width = w;
  state_.height = h;
  if (!isFullscreen(window_)) SDL_SetWindowSize(window_, w, h);
}

void WindowMode::toggleFullscreen() {
  if (!window_) return;
  bool full = isFullscreen(window_);
  // The windowed size to come back to (SDL restores it itself on leaving full screen).
  if (!full) SDL_GetWindowSize(window_, &state_.width, &state_.height);
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    qe::log(qe::LogPriority::Warn, "host", "window: cannot %s full screen: %s", full ? "leave" : "enter", SDL_GetError());
    return;
  }
  state_.fullscreen = !full;
  qe::log(qe::LogPriority::Info, "host", "window: %s", full ? "windowed" : "full screen");
}

void WindowMode::nameWindowsForTheDesktop() {
  // A player's own setting wins.
  setenv("SDL_VIDEO_X11_WMCLASS", QARVO_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", QARVO_APP_ID, 0);
}

void WindowMode::save() {
  if (path_.empty() || !window_) return;
  state_.fullscreen = isFullscreen(window_);
  if (!state_.fullscreen) SDL_GetWindowSize(window_, &state_.width, &state_.height);
  if (!saveWindowState(path_, state_))
    qe::log(qe::LogPriority::Warn, "host", "window: cannot keep its size in %s", path_.c_str());
}

}  // namespace qarvo_host
