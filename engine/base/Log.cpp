#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "engine/base/Numbers.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace qe {
namespace {

void defaultSink(LogPriority p, std::string_view tag, std::string_view msg) {
#ifdef __ANDROID__
  // The phone's own log (logcat); the priorities are its numbers.
  __android_log_write(static_cast<int>(p), std::string(tag).c_str(), std::string(msg).c_str());
  return;
#endif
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

namespace {
// Length of the UTF-8 sequence of printable characters starting at `i`, 0 when the bytes
// there are not one (or are a C1 control character, U+0080 to U+009F).
size_t utf8Length(std::string_view t, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c = b(i);
  size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    if (c == 0xC2) lo = 0xA0;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > t.size() || b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}
}  // namespace

std::string printable(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n') {
      out += static_cast<char>(c);
      ++i;
    } else if (size_t n = c >= 0x80 ? utf8Length(t, i) : 0) {
      out.append(t.substr(i, n));
      i += n;
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
    }
  }
  return out;
}

void logv(LogPriority priority, const char* tag, const char* fmt, va_list args) {
  if (priority < gMin.load(std::memory_order_relaxed)) return;
  char buf[4096];
  int n = 0;
  {
    const CNumbersScope cRules;  // "2.5 s" in every language, as the scripts that read logs expect
    n = std::vsnprintf(buf, sizeof buf, fmt, args);
  }
  if (n < 0) n = 0;
  size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
  const std::string_view text(buf, len);
  // Most lines are plain already; only the others pay for a copy.
  const bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n';
  });
  const std::string safe = plain ? std::string() : printable(text);
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink()(priority, tag ? tag : "", plain ? text : std::string_view(safe));
}

bool logOnce(LogPriority priority, const char* tag, const char* fmt, ...) {
  char buf[4096];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  static std::mutex mutex;
  static std::set<std::string> written;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!written.insert(std::string(tag ? tag : "") + '\0' + buf).second) return false;
  }
  log(priority, tag, "%s", buf);
  return true;
}

void log(LogPriority priority, const char* tag, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  logv(priority, tag, fmt, args);
  va_end(args);
}

}  // namespace qe
