#pragma once
// Runs the real `qarvo` binary and collects what it wrote.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

struct HostResult {
  int exitCode = -1;
  std::string out, err;
  std::vector<nlohmann::json> dumps;  // stdout lines that parse as JSON objects
};

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A scratch directory per test, removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qarvo-e2e-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name) << text;
    return file(name);
  }
};

// Runs qarvo with `args` (a data dir inside `dir` unless the args give one); `env` is put
// before the command as it stands ("NAME=VALUE ...").
inline HostResult runHost(const TempDir& dir, std::vector<std::string> args, const std::string& env = "") {
  bool hasData = false;
  for (const auto& a : args) hasData = hasData || a == "--data-dir";
  if (!hasData) {
    args.push_back("--data-dir");
    args.push_back(dir.file("data"));
  }
  std::string cmd = "EGL_PLATFORM=surfaceless SDL_AUDIODRIVER=dummy ";
  cmd.append(env).append(" ").append(shellQuote(QARVO_HOST_BINARY));
  for (const auto& a : args) cmd.append(" ").append(shellQuote(a));
  cmd.append(" >").append(shellQuote(dir.file("stdout"))).append(" 2>").append(shellQuote(dir.file("stderr")));
  HostResult r;
  int status = std::system(cmd.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = readFile(dir.file("stdout"));
  r.err = readFile(dir.file("stderr"));
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] != '{') continue;
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) r.dumps.push_back(std::move(j));
  }
  return r;
}

// The first node (depth first) whose name is `name`, or null.
inline const nlohmann::json* findNode(const nlohmann::json& node, const std::string& name) {
  if (node.is_object() && node.value("name", "") == name) return &node;
  if (node.is_object() && node.contains("children"))
    for (const auto& c : node["children"])
      if (const auto* f = findNode(c, name)) return f;
  return nullptr;
}

inline const nlohmann::json* findByTag(const nlohmann::json& node, int tag) {
  if (node.is_object() && node.value("tag", -1) == tag) return &node;
  if (node.is_object() && node.contains("children"))
    for (const auto& c : node["children"])
      if (const auto* f = findByTag(c, tag)) return f;
  return nullptr;
}

// The first node (depth first) whose type is `type`, or null.
inline const nlohmann::json* findByType(const nlohmann::json& node, const std::string& type) {
  if (node.is_object() && node.value("type", "") == type) return &node;
  if (node.is_object() && node.contains("children"))
    for (const auto& c : node["children"])
      if (const auto* f = findByType(c, type)) return f;
  return nullptr;
}

// A node of `type` in the scene, or in either scene of a transition.
inline bool showsType(const nlohmann::json& node, const std::string& type) {
  if (!node.is_object()) return false;
  if (node.value("type", "") == type) return true;
  for (const char* side : {"in", "out"})
    if (node.contains(side) && showsType(node[side], type)) return true;
  if (node.contains("children"))
    for (const auto& c : node["children"])
      if (showsType(c, type)) return true;
  return false;
}

// For a battle run with --invulnerable: empty when the craft took no damage in any dump,
// else what went wrong, so a check of the clock, the waves or the boss can tell the craft's
// fate apart from its own fault. The battle layer takes the craft out when the battle ends,
// won or lost; the defeat screen then says which.
inline std::string invulnerableCraftTrouble(const std::vector<nlohmann::json>& dumps) {
  double firstHp = -1;
  for (const auto& d : dumps) {
    const std::string frame = d["frame"].dump();
    const nlohmann::json& battle = d["state"]["battle"];
    const nlohmann::json* hud = findByTag(d["scene"], 100);
    const nlohmann::json* title = hud ? findNode(*hud, "title") : nullptr;
    if (title && title->value("frame", "") == "end.png")
      return "the craft died: the defeat screen shows at frame " + frame;
    const nlohmann::json* player = findByType(d["scene"], "Player");
    if (!player) {
      if (battle.value("isDie", false)) continue;
      return "no player's craft in the battle at frame " + frame;
    }
    if (player->value("invulnerable", false) != true)
      return "the craft is not invulnerable at frame " + frame + ": --invulnerable did not reach it";
    if (player->value("alive", true) != true)
      return "the craft died by frame " + frame + " although it is invulnerable";
    const double hp = player->value("hp", 0.0);
    if (firstHp < 0) firstHp = hp;
    if (hp < firstHp) return "the craft lost hit points by frame " + frame + " although it is invulnerable";
  }
  return "";
}

}  // namespace e2e
