/*
 * Reads and writes the window's size and full-screen flag as `key value` lines of text. Loading is
 * all or nothing: one bad line or absent key discards whatever was parsed and gives the default
 * state. Saving fills a sibling `.tmp` file and renames it over the real one, so a failed write
 * leaves the previous state readable.
 */
#include "WindowState.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qarvo_host {

namespace {
// Larger than any display, smaller than anything that overflows on the way to pixels.
constexpr int kLargestSide = 1 << 15;
}  // namespace

std::string windowStatePath(const std::string& dir) { return dir + "/window.txt"; }

WindowState loadWindowState(const std::string& path) {
  std::ifstream in(path);
  WindowState s;
  bool gotW = false, gotH = false, gotFull = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string key;
    long value = 0;
    std::string rest;
    // The second read has to fail: `width 800 600` leaves a third word behind, which rejects the
    // whole file.
    if (!(ls >> key >> value) || (ls >> rest)) return {};
    if (key == "width" && value > 0 && value <= kLargestSide) {
      s.width = int(value);
      gotW = true;
    } else if (key == "height" && value > 0 && value <= kLargestSide) {
      s.height = int(value);
      gotH = true;
    } else if (key == "fullscreen" && (value == 0 || value == 1)) {
      s.fullscreen = value == 1;
      gotFull = true;
    } else {
      return {};
    }
  }
  if (!gotW || !gotH || !gotFull) return {};
  return s;
}

bool saveWindowState(const std::string& path, const WindowState& s) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return false;
  bool ok = std::fprintf(f,
                         "# The qarvo window as it was last left (screen points); rewritten at each exit.\n"
                         "width %d\nheight %d\nfullscreen %d\n",
                         s.width, s.height, s.fullscreen ? 1 : 0) > 0;
  // Each call stands left of `&&`, so the file is flushed and closed even after an earlier step
  // failed.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace qarvo_host
