#pragma once
// The platform log: Android-style priorities and tags. One process-wide sink; tests swap
// it to capture lines, hosts wrap it to copy lines to a file.
#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

namespace qe {

enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

using LogSink = std::function<void(LogPriority, std::string_view tag, std::string_view msg)>;

// Replaces the sink; an empty function restores the default (stderr, "P/tag: msg").
void setLogSink(LogSink sink);
// The sink in use (the default one when none was set), so a host can chain to it.
LogSink getLogSink();
// Lines below this priority are dropped before formatting (default: Verbose, all lines).
void setLogMinPriority(LogPriority p);

// printf-style. A line longer than 4 KiB is cut.
void log(LogPriority priority, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void logv(LogPriority priority, const char* tag, const char* fmt, va_list args);
// As log, but a line (tag and text) written once already by logOnce in this process is
// dropped: for what a damaged file makes fail at every use (a font asked for by every
// label, a frame by every explosion), so the log says it the first time. True when written.
bool logOnce(LogPriority priority, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// The text made safe for a terminal: valid UTF-8, tabs and line breaks stay as they are;
// other control characters, DEL and bytes that are not UTF-8 become \xNN. Every log line
// goes through it, since messages about damaged files quote what they found there.
std::string printable(std::string_view text);

// One letter per priority: V, D, I, W, E.
char logPriorityLetter(LogPriority p);

}  // namespace qe
