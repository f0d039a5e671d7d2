#include "battle/GameMap.h"

#include <cstdio>

#include "engine/2d/TMXTiledMap.h"
#include "engine/base/Log.h"

GameMap* GameMap::createMapLayer(int level) {
  // Two-phase creation that hands the layer back whatever the build made of it: a map
  // without its tile map or object group is an empty ground, and the battle goes on.
  GameMap* map = new (std::nothrow) GameMap();
  if (!map) return nullptr;
  map->initMapLayer(level);
  map->autorelease();
  return map;
}

bool GameMap::initMapLayer(int level) {
  if (!Layer::init()) return false;
  _thisLevel = qe::Value(level);

  char file[32];
  std::snprintf(file, sizeof file, "tim%d.tmx", level);
  _tileMap = qe::TMXTiledMap::create(file);
  if (!_tileMap) {
    qe::log(qe::LogPriority::Error, "GameMap", "%s cannot be loaded: the battle has no ground and no turrets", file);
    return true;
  }
  addChild(_tileMap);
  _tileSize = _tileMap->getTileSize();
  const qe::Size tiles = _tileMap->getMapSize();
  _mapSize = qe::Size(_tileSize.width * tiles.width, _tileSize.height * tiles.height);
  _group = _tileMap->getObjectGroup("enemy");
  if (!_group) qe::log(qe::LogPriority::Error, "GameMap", "%s has no object group \"enemy\": no turrets", file);
  return true;
}

qe::Vec2 GameMap::tileCoordForPosition(qe::Vec2 position) const {
  const int col = static_cast<int>(position.x / _tileSize.width);
  const int row = static_cast<int>((_mapSize.height - position.y) / _tileSize.height);
  return qe::Vec2(static_cast<float>(col), static_cast<float>(row));
}

qe::Vec2 GameMap::positionForTileCoord(qe::Vec2 tile) const {
  return qe::Vec2(tile.x * _tileSize.width, _mapSize.height - tile.y * _tileSize.height);
}
