#pragma once
// The window's last size and full-screen state, kept by the host in a small file of its
// own beside the settings store (never in the game's keys), so the game opens as it was
// left. Losing the file costs nothing but the default size.
#include <string>

namespace qarvo_host {

struct WindowState {
  int width = 0, height = 0;  // the windowed size in screen points; 0 when not known
  bool fullscreen = false;
  bool hasSize() const { return width > 0 && height > 0; }
};

// "window.txt" in the data directory `dir`.
std::string windowStatePath(const std::string& dir);
// A missing or damaged file is the default state (no size, windowed).
WindowState loadWindowState(const std::string& path);
// Replaces the file atomically; false when it could not be written.
bool saveWindowState(const std::string& path, const WindowState& state);

}  // namespace qarvo_host
