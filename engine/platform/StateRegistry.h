#pragma once
// Named providers of the game's own state (registries, pools, global state, scheduled
// callbacks) for the host's JSON dumps: dump "state" is {name: provider output, ...}.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qe {

class StateRegistry {
 public:
  // Writes the provider's state into `out` (a null JSON value on entry).
  using Provider = std::function<void(nlohmann::json& out)>;

  static StateRegistry& getInstance();

  // A second registration under the same name replaces the first.
  void registerProvider(const std::string& name, Provider provider);
  void unregisterProvider(const std::string& name);
  std::vector<std::string> names() const;
  void clear() { providers_.clear(); }

  // Runs every provider, in name order, into one JSON object.
  nlohmann::json collect() const;

 private:
  std::map<std::string, Provider> providers_;
};

}  // namespace qe
