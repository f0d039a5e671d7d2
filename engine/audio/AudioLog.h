#pragma once
// Internal to the audio backends: where their diagnostics go and how a bare file name
// becomes a path.
#include <string>

namespace qe {

// Android priorities, as the platform log uses them.
enum AudioLogLevel { kAudioWarn = 5, kAudioError = 6 };

void audioLog(int priority, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The full path of `file` through the file search paths; empty when it does not exist.
std::string resolveAudioPath(const std::string& file);

}  // namespace qe
