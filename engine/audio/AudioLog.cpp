/*
 * Sends printf-style messages to the shared log under the tag "audio" and looks bare file names up
 * through FileUtils.
 */
#include "engine/audio/AudioLog.h"

#include <cstdarg>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace qe {

void audioLog(int priority, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  logv(static_cast<LogPriority>(priority), "audio", fmt, ap);
  va_end(ap);
}

std::string resolveAudioPath(const std::string& file) {
  return FileUtils::getInstance()->fullPathForFilename(file);
}

}  // namespace qe
