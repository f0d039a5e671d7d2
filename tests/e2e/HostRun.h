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

}  // namespace e2e
