#pragma once
// The window as the player leaves it: its size and full screen come back at the next start
// (shrunk to fit when the display is now smaller, never below the least size), and F11 or
// Alt+Enter switch full screen (the desktop's own resolution; the design space still fills
// it exactly).
#include <SDL.h>

#include <string>

#include "WindowSize.h"
#include "WindowState.h"

namespace qarvo_host {

class WindowMode {
 public:
  // The state remembered in `dataDir`, or the default size; fitted to the first display.
  WindowMode(const std::string& dataDir, int defaultW, int defaultH);

  int width() const { return state_.width; }
  int height() const { return state_.height; }
  Uint32 windowFlags() const { return state_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0; }
  // Once the window is open: its frame counted in, a window too large for its display shrunk.
  void attach(SDL_Window* window);
  // The window manager tells the frame's size only once the window shows: call on the
  // window's first events; a window that then overflows its display shrinks (once).
  void fitOnceFramed();
  // A window made smaller than the minimum where no window manager kept it from that (a
  // resize by a tool, a display without one) grows back to it: call when its size changed.
  void keepAtLeastMinimum();
  // The game's own size wish, applied unless the player's size is remembered.
  void applyGameWish(int w, int h);
  void toggleFullscreen();
  // Keeps the state for the next run (a log line when it cannot).
  void save();
  // Before SDL starts: the window's class (X11) and app id (Wayland) are the desktop
  // entry's id, so docks match the window with the menu entry and its icon.
  static void nameWindowsForTheDesktop();

 private:
  // Where the window (without its frame) fits on the display it is on; false when the
  // frame's size is not known yet.
  bool usableArea(SDL_Rect& area) const;
  // Shrinks the open window to fit its display, centred again when it had to shrink.
  void fitOpenWindow();

  std::string path_;
  bool remembered_ = false;
  WindowState state_;  // the size is the windowed one, also while in full screen
  SDL_Window* window_ = nullptr;
  bool framed_ = false;  // the fit has counted the window's frame in (or need not any more)
  int openedW_ = 0, openedH_ = 0;
  PixelSize minimum_;
};

}  // namespace qarvo_host
