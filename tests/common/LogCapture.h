/*
 * Routes log output into `lines` for the lifetime of the object, so a test can search what was
 * logged.
 */
#pragma once
// Collects platform log lines as "P/tag: msg" while alive.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"

struct LogCapture {
  std::vector<std::string> lines;
  LogCapture() {
    qe::setLogSink([this](qe::LogPriority p, std::string_view tag, std::string_view msg) {
      lines.push_back(std::string(1, qe::logPriorityLetter(p)) + "/" + std::string(tag) + ": " + std::string(msg));
    });
  }
  // The sink's lambda holds `this`, so it must be removed before `lines` is destroyed; copying is
  // deleted for the same reason.
  ~LogCapture() { qe::setLogSink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  bool contains(std::string_view part) const {
    for (const auto& l : lines) if (l.find(part) != std::string::npos) return true;
    return false;
  }
};
