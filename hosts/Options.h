#pragma once
// The host's command line. These options belong to the host, never to the game: the game's
// own configuration is its settings store.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qarvo_host {

struct ScreenshotRequest {
  uint64_t frame = 0;
  std::string path;
};

struct Options {
  bool headless = false;
  std::string renderer;  // "", "gl" or "null"
  bool framesSet = false;
  uint64_t frames = 0;
  bool dtSet = false;
  double dt = 1.0 / 60.0;
  bool seedSet = false;
  uint64_t seed = 0;
  std::string assets;
  std::string dataDir;
  std::vector<std::pair<std::string, std::string>> sets;  // KEY, VALUE as given
  std::string start;
  std::string script;
  std::string record;  // where the session's seed and input go, as a script
  std::set<uint64_t> dumpFrames;
  uint64_t dumpEvery = 0;
  std::string dumpFile;
  std::vector<ScreenshotRequest> screenshots;
  std::string logFile;
  bool autopilot = false;
  bool demoLoop = false;  // with autopilot: back through the menus after each battle
  bool invulnerable = false;  // test aid: the player's craft takes no damage
  bool javaClassPathSet = false;
  std::string javaClassPath;
  bool help = false;
  bool version = false;

  bool wantsDump(uint64_t frame) const {
    return dumpFrames.count(frame) || (dumpEvery && frame % dumpEvery == 0);
  }
};

// False with `error` naming the offending option.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);

// KEY=VALUE with VALUE an integer or true/false; false with a reason otherwise.
struct SettingValue {
  std::string key;
  bool isBool = false;
  bool boolValue = false;
  int intValue = 0;
};
bool parseSetting(const std::string& key, const std::string& value, SettingValue& out,
                  std::string& error);

const char* usageText();
// "qarvo VERSION", the line --version prints.
const char* versionText();

}  // namespace qarvo_host
