/*
 * Copies the coin balance and upgrade levels from the settings store into one object, made on
 * first use. storedLevel works without that object and reads the store afresh on each call.
 */
#include "app/GameGlobal.h"

#include <algorithm>

#include "engine/platform/SettingsStore.h"

GameGlobal* GameGlobal::_globalInstance = nullptr;

GameGlobal::GameGlobal() {
  // Read order matters to nobody but keeps the store's access log predictable.
  auto* store = qe::SettingsStore::getInstance();
  // With a cap of 4, a stored 9 becomes 4, a stored -2 becomes 0, and a missing key gives 0.
  auto level = [store](const char* key, int cap) { return std::clamp(store->getIntegerForKey(key, 0), 0, cap); };
  _currentLifeNum = level("LifeNum", kMaxLifeNum);
  _jinbi = store->getIntegerForKey("Ljinbi", 0);
  _bulpower = level("Bulpower", kMaxBulpower);
  _mispower = level("Mispower", kMaxMispower);
  _bullSpeed = level("BulletSpeed", kMaxBullSpeed);
}

int GameGlobal::storedLevel(const char* key) {
  return std::clamp(qe::SettingsStore::getInstance()->getIntegerForKey(key, 0), 0, kMaxStoredLevel);
}

GameGlobal* GameGlobal::getGlobalInstance() {
  if (!_globalInstance) _globalInstance = new GameGlobal();
  return _globalInstance;
}

void GameGlobal::purgeGlobalInstance() {
  delete _globalInstance;
  _globalInstance = nullptr;
}
