#include "Script.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qarvo_host {

namespace {

bool toFloat(const std::string& s, float& out) {
  char* end = nullptr;
  errno = 0;
  float v = std::strtof(s.c_str(), &end);
  if (s.empty() || *end || errno || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool toInt(const std::string& s, int& out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || errno || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

bool toFrame(const std::string& s, uint64_t& out) {
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  errno = 0;
  unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
  if (errno || v == 0) return false;
  out = v;
  return true;
}

}  // namespace

bool parseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptEvent>& out, std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::vector<std::string> w;
    // A word starting with '#' begins a comment, on a line of its own or after an event.
    for (std::string t; ls >> t && t[0] != '#';) w.push_back(t);
    if (w.empty()) continue;

    auto fail = [&](const std::string& why) {
      error = fileName + ":" + std::to_string(lineNo) + ": " + why + " in '" + line + "'";
      return false;
    };
    ScriptEvent e;
    e.line = lineNo;
    if (!toFrame(w[0], e.frame)) return fail("'" + w[0] + "' is not a frame number (frames count from 1)");
    if (w.size() < 2) return fail("missing event after the frame number");
    const std::string& verb = w[1];
    const size_t args = w.size() - 2;
    auto expectArgs = [&](size_t lo, size_t hi, const char* shape) {
      if (args < lo || args > hi) {
        fail(std::string("expected '") + shape + "'");
        return false;
      }
      return true;
    };

    if (verb == "touch-begin" || verb == "touch-move" || verb == "touch-end") {
      if (!expectArgs(2, 2, "FRAME touch-... X Y")) return false;
      e.kind = verb == "touch-begin" ? ScriptEvent::Kind::TouchBegin
               : verb == "touch-move" ? ScriptEvent::Kind::TouchMove
                                      : ScriptEvent::Kind::TouchEnd;
      if (!toFloat(w[2], e.x) || !toFloat(w[3], e.y)) return fail("coordinates must be numbers");
    } else if (verb == "key-down") {
      if (!expectArgs(1, 2, "FRAME key-down CODE [VALUE]")) return false;
      e.kind = ScriptEvent::Kind::KeyDown;
      if (!toInt(w[2], e.code)) return fail("key code must be an integer");
      if (args == 2 && !toFloat(w[3], e.value)) return fail("key value must be a number");
    } else if (verb == "key-up") {
      if (!expectArgs(1, 1, "FRAME key-up CODE")) return false;
      e.kind = ScriptEvent::Kind::KeyUp;
      e.value = 0;
      if (!toInt(w[2], e.code)) return fail("key code must be an integer");
    } else if (verb == "axis") {
      if (!expectArgs(2, 2, "FRAME axis CODE VALUE")) return false;
      e.kind = ScriptEvent::Kind::Axis;
      if (!toInt(w[2], e.code)) return fail("axis code must be an integer");
      if (!toFloat(w[3], e.value)) return fail("axis value must be a number");
    } else if (verb == "press") {
      if (!expectArgs(1, 1, "FRAME press NAME")) return false;
      e.kind = ScriptEvent::Kind::Press;
      e.name = w[2];
    } else if (verb == "background" || verb == "foreground") {
      if (!expectArgs(0, 0, "FRAME background|foreground")) return false;
      e.kind = verb == "background" ? ScriptEvent::Kind::Background : ScriptEvent::Kind::Foreground;
    } else {
      return fail("unknown event '" + verb + "'");
    }
    out.push_back(std::move(e));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}

bool loadScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = path + ": cannot open the script";
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return parseScript(ss.str(), path, out, error);
}

}  // namespace qarvo_host
