#include "Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace qarvo_host {

namespace {

bool parseUnsigned(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno || *end) return false;
  out = v;
  return true;
}

bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

const char* usageText() {
  return "usage: qarvo [options]\n"
         "  --headless              no window; offscreen GL if available, else null renderer\n"
         "  --renderer gl|null      force a renderer\n"
         "  --frames N              run N frames, then exit 0 (headless default: 600, or up to\n"
         "                          the last dump or screenshot asked for)\n"
         "  --dt S                  fixed frame time in seconds (headless default 1/60)\n"
         "  --seed N                seed of the engine's random generator\n"
         "  --assets DIR            the game's asset files (default: the build's)\n"
         "  --data-dir DIR          where the settings store lives\n"
         "  --set KEY=VALUE         write KEY (integer or true/false) before launch; repeatable\n"
         "  --start NAME            start at a named screen\n"
         "  --script FILE           input script, one event a line\n"
         "  --dump FRAMES           comma-separated frames or every:N; one JSON object a line\n"
         "  --dump-file PATH        where dumps go (default standard output)\n"
         "  --screenshot F:PATH     PNG of frame F; repeatable\n"
         "  --log-file PATH         copy of the platform log\n"
         "  --autopilot             the demo pilot plays\n"
         "  --java-classpath PATH   class path of the Java side (default: the build's jar)\n"
         "  --help                  this text\n";
}

bool parseSetting(const std::string& key, const std::string& value, SettingValue& out,
                  std::string& error) {
  if (key.empty()) {
    error = "--set needs KEY=VALUE (empty key)";
    return false;
  }
  out = SettingValue{};
  out.key = key;
  if (value == "true" || value == "false") {
    out.isBool = true;
    out.boolValue = value == "true";
    return true;
  }
  if (parseInt(value, out.intValue)) return true;
  error = "--set " + key + "=" + value + ": the value must be an integer or true/false";
  return false;
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    if (arg.rfind("--", 0) == 0) {
      auto eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    auto flag = [&]() {
      if (inlineValue) {
        error = arg + " takes no value";
        return false;
      }
      return true;
    };
    auto need = [&]() {
      if (inlineValue) return true;
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };

    if (arg == "--headless") {
      if (!flag()) return false;
      o.headless = true;
    } else if (arg == "--autopilot") {
      if (!flag()) return false;
      o.autopilot = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--renderer") {
      if (!need()) return false;
      if (value != "gl" && value != "null") {
        error = "--renderer " + value + ": expected gl or null";
        return false;
      }
      o.renderer = value;
    } else if (arg == "--frames") {
      if (!need()) return false;
      if (!parseUnsigned(value, o.frames)) {
        error = "--frames " + value + ": expected a whole number";
        return false;
      }
      o.framesSet = true;
    } else if (arg == "--dt") {
      if (!need()) return false;
      char* end = nullptr;
      double dt = std::strtod(value.c_str(), &end);
      if (value.empty() || *end || !(dt > 0.0) || dt > 10.0) {
        error = "--dt " + value + ": expected seconds, more than 0 and at most 10";
        return false;
      }
      o.dt = dt;
      o.dtSet = true;
    } else if (arg == "--seed") {
      if (!need()) return false;
      if (!parseUnsigned(value, o.seed)) {
        error = "--seed " + value + ": expected a whole number";
        return false;
      }
      o.seedSet = true;
    } else if (arg == "--assets") {
      if (!need()) return false;
      o.assets = value;
    } else if (arg == "--data-dir") {
      if (!need()) return false;
      o.dataDir = value;
    } else if (arg == "--set") {
      if (!need()) return false;
      auto eq = value.find('=');
      if (eq == std::string::npos) {
        error = "--set " + value + ": expected KEY=VALUE";
        return false;
      }
      SettingValue sv;
      if (!parseSetting(value.substr(0, eq), value.substr(eq + 1), sv, error)) return false;
      o.sets.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (arg == "--start") {
      if (!need()) return false;
      o.start = value;
    } else if (arg == "--script") {
      if (!need()) return false;
      o.script = value;
    } else if (arg == "--dump") {
      if (!need()) return false;
      if (value.rfind("every:", 0) == 0) {
        if (!parseUnsigned(value.substr(6), o.dumpEvery) || o.dumpEvery == 0) {
          error = "--dump " + value + ": every:N needs N of at least 1";
          return false;
        }
      } else {
        std::stringstream ss(value);
        std::string item;
        bool any = false;
        while (std::getline(ss, item, ',')) {
          uint64_t f = 0;
          if (!parseUnsigned(item, f) || f == 0) {
            error = "--dump " + value + ": '" + item + "' is not a frame number (frames count from 1)";
            return false;
          }
          o.dumpFrames.insert(f);
          any = true;
        }
        if (!any) {
          error = "--dump needs frame numbers or every:N";
          return false;
        }
      }
    } else if (arg == "--dump-file") {
      if (!need()) return false;
      o.dumpFile = value;
    } else if (arg == "--screenshot") {
      if (!need()) return false;
      auto colon = value.find(':');
      ScreenshotRequest r;
      if (colon == std::string::npos || !parseUnsigned(value.substr(0, colon), r.frame) ||
          r.frame == 0 || colon + 1 >= value.size()) {
        error = "--screenshot " + value + ": expected FRAME:PATH with FRAME from 1";
        return false;
      }
      r.path = value.substr(colon + 1);
      o.screenshots.push_back(r);
    } else if (arg == "--log-file") {
      if (!need()) return false;
      o.logFile = value;
    } else if (arg == "--java-classpath") {
      if (!need()) return false;
      o.javaClassPath = value;
      o.javaClassPathSet = true;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  if (o.renderer == "null" && !o.screenshots.empty()) {
    error = "--screenshot needs the gl renderer (the null renderer has no pixels)";
    return false;
  }
  return true;
}

}  // namespace qarvo_host
