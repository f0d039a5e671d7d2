#pragma once
// The level's ground map: the tile map "tim<level>.tmx" and its object group "enemy",
// which names the turrets and where they stand.
#include "engine/base/Value.h"
#include "engine/scene/Layer.h"

namespace qe {
class TMXTiledMap;
class TMXObjectGroup;
}  // namespace qe

class GameMap : public qe::Layer {
 public:
  // Always returns the layer; a missing map or object group leaves it without turrets.
  static GameMap* createMapLayer(int level);
  bool initMapLayer(int level);

  virtual qe::Value getthisLevel() const { return _thisLevel; }
  virtual qe::Size getMapSize() const { return _mapSize; }  // pixels, not tiles
  virtual qe::Size getTileSize() const { return _tileSize; }
  virtual qe::TMXObjectGroup* getGroup() const { return _group; }

  qe::TMXTiledMap* getTileMap() const { return _tileMap; }
  // Tile column and row counted from the top-left tile.
  qe::Vec2 tileCoordForPosition(qe::Vec2 position) const;
  qe::Vec2 positionForTileCoord(qe::Vec2 tile) const;

 private:
  qe::Value _thisLevel;
  qe::Size _mapSize;
  qe::Size _tileSize;
  qe::TMXObjectGroup* _group = nullptr;
  qe::TMXTiledMap* _tileMap = nullptr;
};
