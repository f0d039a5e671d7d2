#include "app/GameGlobal.h"

#include "engine/platform/SettingsStore.h"

GameGlobal* GameGlobal::_globalInstance = nullptr;

GameGlobal::GameGlobal() {
  // Read order matters to nobody but keeps the store's access log predictable.
  auto* store = qe::SettingsStore::getInstance();
  _currentLifeNum = store->getIntegerForKey("LifeNum", 0);
  _jinbi = store->getIntegerForKey("Ljinbi", 0);
  _bulpower = store->getIntegerForKey("Bulpower", 0);
  _mispower = store->getIntegerForKey("Mispower", 0);
  _bullSpeed = store->getIntegerForKey("BulletSpeed", 0);
}

GameGlobal* GameGlobal::getGlobalInstance() {
  if (!_globalInstance) _globalInstance = new GameGlobal();
  return _globalInstance;
}

void GameGlobal::purgeGlobalInstance() {
  delete _globalInstance;
  _globalInstance = nullptr;
}
