#include "WindowState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <locale>
#include <sstream>

#include "engine/base/Log.h"

namespace qarvo_host {

namespace {
// Larger than any display, smaller than anything that overflows on the way to pixels.
constexpr int kLargestSide = 1 << 15;
// The file is three short lines: anything much larger is no window state.
constexpr off_t kMaxFileBytes = 1 << 20;

// The file's text; "" when it is missing, or is no regular file of a sane size (a FIFO, a
// link to /dev/zero), which is looked at without reading it or waiting on it.
std::string readStateFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {};
  std::string text;
  struct stat st;
  const char* refused = nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) refused = "not a regular file";
  else if (st.st_size > kMaxFileBytes) refused = "larger than 1 MiB";
  char buf[4096];
  for (ssize_t n; !refused && (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) refused = "cannot be read";
    else if (text.append(buf, size_t(n)).size() > size_t(kMaxFileBytes)) refused = "larger than 1 MiB";
  }
  ::close(fd);
  if (!refused) return text;
  qe::log(qe::LogPriority::Warn, "host", "%s: %s; the window opens at its default size", path.c_str(), refused);
  return {};
}
}  // namespace

std::string windowStatePath(const std::string& dir) { return dir + "/window.txt"; }

WindowState loadWindowState(const std::string& path) {
  std::istringstream in(readStateFile(path));
  in.imbue(std::locale::classic());
  WindowState s;
  bool gotW = false, gotH = false, gotFull = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    ls.imbue(std::locale::classic());
    std::string key;
    long value = 0;
    std::string rest;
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
