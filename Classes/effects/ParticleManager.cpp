/*
 * Keeps parsed particle definitions in one map, so each file is read once and later requests are
 * answered from memory. registerBattleParticles fills the map through AddPlistData, and
 * GetPlistData looks entries up by key. The single instance is built on first use and deleted by a
 * static object's destructor at process exit.
 */
#include "effects/ParticleManager.h"

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/base/PlistReader.h"
#include "engine/platform/StateRegistry.h"

ParticleManager* ParticleManager::m_pInstance = nullptr;
ParticleManager::CGarbo ParticleManager::m_garbo;

ParticleManager::CGarbo::~CGarbo() {
  delete ParticleManager::m_pInstance;
  // Cleared so that the state provider, which tests this pointer, does not read a deleted map.
  ParticleManager::m_pInstance = nullptr;
}

ParticleManager* ParticleManager::getInstance() {
  if (!m_pInstance) {
    m_pInstance = new ParticleManager();
    // Registered together with the instance, so repeated getInstance calls do not add the provider
    // again.
    qe::StateRegistry::getInstance().registerProvider("ParticleManager", [](nlohmann::json& out) {
      out = nlohmann::json::array();
      if (m_pInstance)
        for (const auto& [key, map] : m_pInstance->_plistMap) out.push_back(key);
    });
  }
  return m_pInstance;
}

void ParticleManager::AddPlistData(std::string plistFile, std::string key) {
  // First registration wins: the loading scene and the battle's own fallback may both try.
  if (_plistMap.count(key)) return;
  std::string error;
  qe::ValueMap dict = qe::PlistReader::readDictionary(plistFile, &error);
  // An empty dictionary counts as a failure even without an error text. The key stays
  // unregistered, so a later call can try again.
  if (dict.empty()) {
    qe::log(qe::LogPriority::Error, "ParticleManager", "cannot register \"%s\" from %s: %s",
            key.c_str(), plistFile.c_str(), error.empty() ? "empty definition" : error.c_str());
    return;
  }
  _plistMap.emplace(std::move(key), std::move(dict));
}

qe::ValueMap ParticleManager::GetPlistData(std::string key) {
  auto it = _plistMap.find(key);
  if (it == _plistMap.end()) {
    qe::log(qe::LogPriority::Warn, "ParticleManager", "no particle definition under \"%s\"",
            key.c_str());
    return {};
  }
  return it->second;
}

void registerBattleParticles() {
  static const char* const kDefinitions[][2] = {
      {"missileFlare.plist", "missileFlare"}, {"emission.plist", "emission"},
      {"toonSmoke.plist", "toonSmoke"},       {"flare.plist", "flare"},
      {"glow.plist", "glow"},                 {"debris.plist", "debris"},
      {"emissionPart.plist", "emissionPart"}, {"engine.plist", "engine"},
  };
  // Each pair is file name, then key. Calling this again costs a lookup for keys already present
  // and retries those whose file failed to load.
  ParticleManager* pm = ParticleManager::getInstance();
  for (const auto& d : kDefinitions)
    if (!pm->hasPlistData(d[1])) pm->AddPlistData(d[0], d[1]);
}
