/*
 * Maps names to scene factories in one registry, built on the first getInstance call and shared
 * from then on.
 */
#include "engine/platform/ScreenRegistry.h"

namespace qe {

ScreenRegistry& ScreenRegistry::getInstance() {
  static ScreenRegistry registry;
  return registry;
}

void ScreenRegistry::registerScreen(const std::string& name, Factory factory) {
  factories_[name] = std::move(factory);
}

bool ScreenRegistry::has(const std::string& name) const { return factories_.count(name) != 0; }

Scene* ScreenRegistry::create(const std::string& name) const {
  auto it = factories_.find(name);
  // An empty factory gives null, since calling an empty std::function throws; has still reports
  // its name.
  if (it == factories_.end() || !it->second) return nullptr;
  return it->second();
}

std::vector<std::string> ScreenRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, factory] : factories_) out.push_back(name);
  return out;
}

}  // namespace qe
