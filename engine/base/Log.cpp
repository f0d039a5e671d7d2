#include "engine/base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace qe {
namespace {

void defaultSink(LogPriority p, std::string_view tag, std::string_view msg) {
  std::fprintf(stderr, "%c/%.*s: %.*s\n", logPriorityLetter(p), static_cast<int>(tag.size()), tag.data(),
               static_cast<int>(msg.size()), msg.data());
}

// The texture loader thread may log too, so the sink is guarded.
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& sink() {
  static LogSink s = defaultSink;
  return s;
}
// Read by every thread that logs.
std::atomic<LogPriority> gMin{LogPriority::Verbose};

}  // namespace

void setLogSink(LogSink s) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink() = s ? std::move(s) : LogSink(defaultSink);
}

LogSink getLogSink() {
  std::lock_guard<std::mutex> lock(sinkMutex());
  return sink();
}

void setLogMinPriority(LogPriority p) { gMin.store(p, std::memory_order_relaxed); }

char logPriorityLetter(LogPriority p) {
  switch (p) {
    case LogPriority::Verbose: return 'V';
    case LogPriority::Debug: return 'D';
    case LogPriority::Info: return 'I';
    case LogPriority::Warn: return 'W';
    case LogPriority::Error: return 'E';
  }
  return '?';
}

void logv(LogPriority priority, const char* tag, const char* fmt, va_list args) {
  if (priority < gMin.load(std::memory_order_relaxed)) return;
  char buf[4096];
  int n = std::vsnprintf(buf, sizeof buf, fmt, args);
  if (n < 0) n = 0;
  size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink()(priority, tag ? tag : "", std::string_view(buf, len));
}

void log(LogPriority priority, const char* tag, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logv(priority, tag, fmt, args);
  va_end(args);
}

}  // namespace qe
