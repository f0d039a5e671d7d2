#pragma once
// Test helpers that need no renderer: a log capture and a temporary directory (so tests of
// decoders and loaders need not include the renderer's fixtures).
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"

namespace rt {

// Collects log lines while alive.
class LogCapture {
 public:
  LogCapture() {
    qe::setLogSink([this](qe::LogPriority p, std::string_view tag, std::string_view msg) {
      lines.push_back(std::string(1, qe::logPriorityLetter(p)) + "/" + std::string(tag) + ": " + std::string(msg));
    });
  }
  ~LogCapture() { qe::setLogSink({}); }
  bool contains(const std::string& a, const std::string& b = "") const {
    for (const auto& l : lines)
      if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
  }
  std::string all() const {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }
  std::vector<std::string> lines;
};

// A fresh temporary directory, removed at the end.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/qarvo-render-test-XXXXXX";
    path = mkdtemp(tmpl) ? tmpl : "/tmp";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

}  // namespace rt
