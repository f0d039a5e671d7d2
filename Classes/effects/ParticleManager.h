#pragma once
// Particle definitions read once (while loading) and handed out as copies, so no
// definition file is parsed during a battle.
#include <map>
#include <string>

#include "engine/base/Value.h"

class ParticleManager {
 public:
  static ParticleManager* getInstance();

  // The first registration of a key stays; later ones are dropped. A file that cannot be
  // read registers nothing (and logs).
  void AddPlistData(std::string plistFile, std::string key);
  // A copy the caller owns; an unregistered key gives an empty dictionary and a log line.
  qe::ValueMap GetPlistData(std::string key);

  bool hasPlistData(const std::string& key) const { return _plistMap.count(key) != 0; }

  static ParticleManager* m_pInstance;

  // Frees the instance at process exit.
  class CGarbo {
   public:
    ~CGarbo();
  };
  static CGarbo m_garbo;

 private:
  ParticleManager() = default;
  std::map<std::string, qe::ValueMap> _plistMap;
};

// Registers the battle's eight definitions in the loading order, skipping keys already
// there, so a battle started without the loading screen still has its particles.
void registerBattleParticles();
