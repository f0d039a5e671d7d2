/*
 * Keeps named callbacks in one process-wide map and runs them on request to build a JSON object
 * with one member per name.
 */
#include "engine/platform/StateRegistry.h"

#include <nlohmann/json.hpp>

namespace qe {

StateRegistry& StateRegistry::getInstance() {
  static StateRegistry registry;
  return registry;
}

void StateRegistry::registerProvider(const std::string& name, Provider provider) {
  providers_[name] = std::move(provider);
}

void StateRegistry::unregisterProvider(const std::string& name) { providers_.erase(name); }

std::vector<std::string> StateRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, provider] : providers_) out.push_back(name);
  return out;
}

nlohmann::json StateRegistry::collect() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, provider] : providers_) {
    nlohmann::json value;
    // Calling an empty std::function would throw, so a name registered with one gets a null entry.
    if (provider) provider(value);
    out[name] = std::move(value);
  }
  return out;
}

}  // namespace qe
