#pragma once
// Named entry points into the game, so a host can start at any screen (`--start NAME`).
// The game registers its factories from its start-up hook; the engine knows none of them.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qe {

class Scene;

class ScreenRegistry {
 public:
  // Returns a new auto-released scene, or null if it cannot be built.
  using Factory = std::function<Scene*()>;

  static ScreenRegistry& getInstance();

  // A second registration under the same name replaces the first.
  void registerScreen(const std::string& name, Factory factory);
  bool has(const std::string& name) const;
  // Null when the name is unknown or the factory fails.
  Scene* create(const std::string& name) const;
  // Every registered name, sorted.
  std::vector<std::string> names() const;
  void clear() { factories_.clear(); }

 private:
  std::map<std::string, Factory> factories_;
};

}  // namespace qe
