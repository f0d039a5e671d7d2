/*
 * Turns the command line into an Options struct in one pass. parseOptions splits each argument
 * into a name and a value, looks the name up in the kOptions table, and applyOption then sets a
 * flag, stores the text or runs the entry's handler. The first error ends the parse with a message
 * in `error`, and what earlier arguments set stays in the struct. Rules between options are
 * checked after the loop, so they hold whatever order the arguments came in.
 */
#include "Options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "engine/base/Numbers.h"

namespace qarvo_host {

namespace {

// strtoull takes a leading minus and wraps the value ("-1" would give 18446744073709551615 with no
// error), so a leading sign is refused first. `out` is written only on success.
bool parseUnsigned(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  // errno catches a number too large for the type, and *end catches text left over: "12x" stops at
  // the x.
  if (errno || *end) return false;
  out = v;
  return true;
}

// A sign is allowed here. The INT_MIN/INT_MAX test matters where long is wider than int, since
// strtol then reports no overflow for 3000000000.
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

// The macro must be a string literal, as it is joined to its neighbours at compile time. The
// result is static text that the caller must not free.
const char* versionText() { return "qarvo " QARVO_VERSION "\n"; }

// This text is not built from kOptions, so an option added there has to be described here by hand.
const char* usageText() {
  return "qarvo " QARVO_VERSION ", a vertical-scrolling 3D shoot-'em-up\n"
         "usage: qarvo [options]\n"
         "  --headless              no window; offscreen GL if available, else null renderer\n"
         "  --renderer gl|null      force a renderer\n"
         "  --frames N              run N frames, then exit 0 (headless default: 600, or up to\n"
         "                          the last dump or screenshot asked for)\n"
         "  --dt S                  fixed frame time, 0.001 to 1 s (headless default 1/60)\n"
         "  --seed N                seed of the engine's random generator\n"
         "  --assets DIR            the game's asset files (default: the installed or the build's)\n"
         "  --data-dir DIR          where the settings store lives\n"
         "  --set KEY=VALUE         write KEY (integer or true/false) before launch; repeatable\n"
         "  --start NAME            start at a named screen\n"
         "  --script FILE           input script, one event a line\n"
         "  --record FILE           write the session's seed and input as a script to replay\n"
         "  --dump FRAMES           comma-separated frames or every:N; one JSON object a line\n"
         "  --dump-file PATH        where dumps go (default standard output)\n"
         "  --screenshot F:PATH     PNG of frame F; repeatable\n"
         "  --log-file PATH         copy of the platform log\n"
         "  --autopilot             the demo pilot plays\n"
         "  --demo-loop             with --autopilot: after each battle the pilot goes back\n"
         "                          through the menus into the next unlocked level's battle\n"
         "  --invulnerable          test aid: the player's craft takes no damage\n"
         "  --java-classpath PATH   class path of the Java side (default: the installed or the\n"
         "                          build's jar)\n"
         "  --version               print the version and exit\n"
         "  --help                  this text\n";
}

// Exactly "true" and "false" make a bool and anything else must be a whole int, so "1" gives
// isBool false with intValue 1, and "True" is an error. `out` is reset first, so nothing from an
// earlier setting shows through; after a bad value it still holds the key.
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

namespace {

// Each option's handler takes its value (empty for flags) and fills its fields; false with
// `error` set when the value is wrong.
using ApplyOption = bool (*)(const std::string& value, Options& o, std::string& error);

// An empty value is refused too, so an empty `renderer` keeps meaning that no choice was made.
bool applyRenderer(const std::string& value, Options& o, std::string& error) {
  if (value != "gl" && value != "null") {
    error = "--renderer " + value + ": expected gl or null";
    return false;
  }
  o.renderer = value;
  return true;
}

// framesSet tells an explicit 0, which is accepted, from the option not being given.
bool applyFrames(const std::string& value, Options& o, std::string& error) {
  if (!parseUnsigned(value, o.frames)) {
    error = "--frames " + value + ": expected a whole number";
    return false;
  }
  o.framesSet = true;
  return true;
}

// A frame time the game's clocks can move by: the engine keeps time in floats, so a step
// far below a millisecond is lost against hours of game time (1e-300 is no step at all),
// and a step of more than a second jumps craft past each other.
constexpr double kMinDt = 0.001, kMaxDt = 1.0;

bool applyDt(const std::string& value, Options& o, std::string& error) {
  double dt = 0;
  // The range test is written as a negation so that NaN fails it: both comparisons are false for
  // NaN, and `dt < kMinDt || dt > kMaxDt` would let it through. The limits themselves are allowed.
  if (value.empty() || qe::scanNumber(value, dt) != value.size() || !(dt >= kMinDt && dt <= kMaxDt)) {
    error = "--dt " + value + ": expected seconds from 0.001 to 1 (1/60 is 0.0166667)";
    return false;
  }
  o.dt = dt;
  o.dtSet = true;
  return true;
}

bool applySeed(const std::string& value, Options& o, std::string& error) {
  if (!parseUnsigned(value, o.seed)) {
    error = "--seed " + value + ": expected a whole number";
    return false;
  }
  o.seedSet = true;
  return true;
}

// The value is parsed here only to report a bad one at once; what is kept is the text, in the
// order given, repeated keys included. The split is at the first '=', so "a=b=c" has the key "a"
// and fails on the value "b=c".
bool applySet(const std::string& value, Options& o, std::string& error) {
  auto eq = value.find('=');
  if (eq == std::string::npos) {
    error = "--set " + value + ": expected KEY=VALUE";
    return false;
  }
  SettingValue sv;
  if (!parseSetting(value.substr(0, eq), value.substr(eq + 1), sv, error)) return false;
  o.sets.emplace_back(value.substr(0, eq), value.substr(eq + 1));
  return true;
}

// A handler rather than a textOption, because javaClassPathSet must also record that an empty path
// was given.
bool applyJavaClassPath(const std::string& value, Options& o, std::string&) {
  o.javaClassPath = value;
  o.javaClassPathSet = true;
  return true;
}

// Repeated options add up: frame lists merge into one set, while a later every:N replaces the
// earlier N. A list and an every:N can both be in force, as wantsDump accepts a frame that matches
// either.
bool applyDump(const std::string& value, Options& o, std::string& error) {
  if (value.rfind("every:", 0) == 0) {
    // Zero is refused because dumpEvery == 0 is how wantsDump knows there is no interval.
    if (!parseUnsigned(value.substr(6), o.dumpEvery) || o.dumpEvery == 0) {
      error = "--dump " + value + ": every:N needs N of at least 1";
      return false;
    }
    return true;
  }
  std::stringstream ss(value);
  std::string item;
  bool any = false;
  // An empty item between commas ("3,,5") fails as a frame number, but getline yields nothing
  // after a final comma, so "3,5," is accepted. An empty value gives no items at all, which `any`
  // catches.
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
  return true;
}

// Only the first colon separates, so the path may hold more of them: "12:out:a.png" is frame 12
// and path "out:a.png". An empty path is refused.
bool applyScreenshot(const std::string& value, Options& o, std::string& error) {
  auto colon = value.find(':');
  ScreenshotRequest r;
  if (colon == std::string::npos || !parseUnsigned(value.substr(0, colon), r.frame) || r.frame == 0 ||
      colon + 1 >= value.size()) {
    error = "--screenshot " + value + ": expected FRAME:PATH with FRAME from 1";
    return false;
  }
  r.path = value.substr(colon + 1);
  o.screenshots.push_back(r);
  return true;
}

// How an option takes its value: none (`--x=v` is an error), the next argument or `=v`, or
// none while ignoring an `=v` (help is always granted).
enum class Arity { kFlag, kValue, kFlagAnyValue };

// An option sets a flag, stores its text as given, or is parsed by its handler.
struct OptionEntry {
  const char* name;
  Arity arity;
  // Pointers to members, so that a constant table can name fields of an Options that does not
  // exist yet. The three builder functions below each fill one of flag, text and parse and leave
  // the others null, which applyOption relies on.
  bool Options::*flag = nullptr;
  std::string Options::*text = nullptr;
  ApplyOption parse = nullptr;
};

constexpr OptionEntry flagOption(const char* name, bool Options::*flag, Arity arity = Arity::kFlag) {
  return {name, arity, flag, nullptr, nullptr};
}
constexpr OptionEntry textOption(const char* name, std::string Options::*text) {
  return {name, Arity::kValue, nullptr, text, nullptr};
}
constexpr OptionEntry parsedOption(const char* name, ApplyOption parse) {
  return {name, Arity::kValue, nullptr, nullptr, parse};
}

const OptionEntry kOptions[] = {
    // What runs and how.
    flagOption("--headless", &Options::headless),
    flagOption("--autopilot", &Options::autopilot),
    flagOption("--demo-loop", &Options::demoLoop),
    flagOption("--invulnerable", &Options::invulnerable),
    flagOption("--help", &Options::help, Arity::kFlagAnyValue),
    flagOption("-h", &Options::help, Arity::kFlagAnyValue),
    flagOption("--version", &Options::version),
    parsedOption("--renderer", applyRenderer),
    parsedOption("--frames", applyFrames),
    parsedOption("--dt", applyDt),
    parsedOption("--seed", applySeed),
    // Where the game reads from and what it starts with.
    textOption("--assets", &Options::assets),
    textOption("--data-dir", &Options::dataDir),
    parsedOption("--set", applySet),
    textOption("--start", &Options::start),
    textOption("--script", &Options::script),
    textOption("--record", &Options::record),
    parsedOption("--java-classpath", applyJavaClassPath),
    // What the run writes.
    parsedOption("--dump", applyDump),
    textOption("--dump-file", &Options::dumpFile),
    parsedOption("--screenshot", applyScreenshot),
    textOption("--log-file", &Options::logFile),
};

// Names must match in full; there are no abbreviations. A stray word that is no option also ends
// up as null here, and so as "unknown option".
const OptionEntry* findOption(const std::string& name) {
  for (const OptionEntry& entry : kOptions)
    if (name == entry.name) return &entry;
  return nullptr;
}

// A flag ignores `value`, which is why "--help=no" still asks for help.
bool applyOption(const OptionEntry& entry, const std::string& value, Options& o, std::string& error) {
  if (entry.flag) o.*entry.flag = true;
  if (entry.text) o.*entry.text = value;
  return !entry.parse || entry.parse(value, o, error);
}

// Options that are each fine alone but not together.
bool checkCombination(const Options& o, std::string& error) {
  if (o.demoLoop && !o.autopilot) {
    error = "--demo-loop needs --autopilot";
    return false;
  }
  // This sees only an explicit "--renderer null"; with `renderer` empty the choice has not been
  // made yet.
  if (o.renderer == "null" && !o.screenshots.empty()) {
    error = "--screenshot needs the gl renderer (the null renderer has no pixels)";
    return false;
  }
  return true;
}

}  // namespace

// "--frames=30" and "--frames 30" both end as the name "--frames" and the value "30". Scanning
// starts at 1 because argv[0] is the program's name.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    // A long option may carry its value after an '=' instead of in the next argument.
    std::string arg = argv[i];
    std::string value;
    // Kept apart from `value` so that "--assets=" counts as an empty value given, not as a missing
    // one that would swallow the next argument.
    bool inlineValue = false;
    if (arg.rfind("--", 0) == 0) {
      // The first '=' ends the name, so "--set=a=1" leaves "a=1" for applySet to split again.
      // Short options are not split: "-h=1" is looked up whole and is unknown.
      auto eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    const OptionEntry* entry = findOption(arg);
    if (!entry) {
      error = "unknown option " + arg;
      return false;
    }
    if (entry->arity == Arity::kFlag && inlineValue) {
      error = arg + " takes no value";
      return false;
    }
    if (entry->arity == Arity::kValue && !inlineValue) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like, so "--start --help" stores "--help" as
      // the screen name. Advancing i keeps the loop from reading it as an option.
      value = argv[++i];
    }
    if (!applyOption(*entry, value, o, error)) return false;
  }
  return checkCombination(o, error);
}

}  // namespace qarvo_host
