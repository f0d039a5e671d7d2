// The ground map layer: its sizes in pixels, its turret group and the tile-coordinate helpers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "battle/GameMap.h"
#include "GameTestEnv.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/base/FileUtils.h"

namespace {

class GameMapTest : public GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    qe::FileUtils::getInstance()->addSearchPath(dataDir(), true);
    // 20 x 30 tiles of 32 x 24: tiles that are not square catch a width used for a height.
    std::ofstream(dataDir() + "/tim9.tmx")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"20\" "
           "height=\"30\" tilewidth=\"32\" tileheight=\"24\">\n"
           " <objectgroup name=\"enemy\">\n"
           "  <object id=\"1\" name=\"enemy\" type=\"tank\" x=\"100\" y=\"200\"><point/></object>\n"
           " </objectgroup>\n</map>\n";
  }
};

TEST_F(GameMapTest, BuiltFromTheLevelsFileWithItsSizesInPixels) {
  GameMap* map = GameMap::createMapLayer(9);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getthisLevel().asInt(), 9);
  ASSERT_NE(map->getTileMap(), nullptr);
  EXPECT_EQ(map->getTileMap()->getParent(), map);
  EXPECT_EQ(map->getTileSize(), qe::Size(32, 24));
  EXPECT_EQ(map->getMapSize(), qe::Size(640, 720));
  ASSERT_NE(map->getGroup(), nullptr);
  EXPECT_EQ(map->getGroup()->getObjects().size(), 1u);
}

TEST_F(GameMapTest, TileCoordinatesCountFromTheTopLeftTile) {
  GameMap* map = GameMap::createMapLayer(9);
  ASSERT_NE(map, nullptr);
  struct Case { qe::Vec2 position, tile; };
  const Case cases[] = {
      {{0, 720}, {0, 0}},       // top-left corner of the map
      {{31.9f, 696.1f}, {0, 0}},
      {{32, 696}, {1, 1}},      // on a tile edge: the next tile
      {{100, 500}, {3, 9}},     // 100 / 32 = 3.1, (720 - 500) / 24 = 9.2
      {{639, 0.5f}, {19, 29}},  // bottom-right tile
      {{639, 0}, {19, 30}},     // the bottom edge belongs to the row below the map
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map->tileCoordForPosition(c.position), c.tile) << c.position.x << "," << c.position.y;
  }
  // A tile's position is its top-left corner in the map's space.
  EXPECT_EQ(map->positionForTileCoord(qe::Vec2(0, 0)), qe::Vec2(0, 720));
  EXPECT_EQ(map->positionForTileCoord(qe::Vec2(3, 9)), qe::Vec2(96, 504));
  EXPECT_EQ(map->tileCoordForPosition(map->positionForTileCoord(qe::Vec2(7, 12))), qe::Vec2(7, 12));
}

TEST_F(GameMapTest, AMissingMapStillGivesALayerWithoutGroundOrTurrets) {
  GameMap* map = GameMap::createMapLayer(42);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getthisLevel().asInt(), 42);
  EXPECT_EQ(map->getTileMap(), nullptr);
  EXPECT_EQ(map->getGroup(), nullptr);
  EXPECT_EQ(map->getMapSize(), qe::Size(0, 0));
}

}  // namespace
