#include "engine/audio/AudioLog.h"

#include <cstdarg>
#include <cstdio>
#include <filesystem>

namespace qe {

void audioLog(int priority, const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  std::fprintf(stderr, "%c/audio: %s\n", priority >= kAudioError ? 'E' : 'W', buf);
}

std::string resolveAudioPath(const std::string& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) ? file : std::string();
}

}  // namespace qe
