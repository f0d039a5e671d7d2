// Tile maps as nodes: the fixture map's layers, objects and properties; drawing only the
// rows on screen; maps that cannot be built.
#include <filesystem>

#include "ContentTestUtil.h"
#include "engine/2d/TMXTiledMap.h"

using namespace qe;

namespace {

class TMXMapTest : public ct::NullContentTest {
 protected:
  void SetUp() override {
    ct::NullContentTest::SetUp();
    std::filesystem::copy_file(QARVO_SOURCE_DIR "/tests/engine/2d/fixtures/ground.tmx", dir.file("ground.tmx"));
    ct::Canvas(102, 36, {90, 140, 60, 255}).save(dir.file("ground_tiles.png"));
    ct::Canvas(32, 32, {30, 30, 90, 255}).save(dir.file("sea.png"));
  }
  // A map `rows` tiles tall of one opaque 32 x 32 tile.
  std::string tallMap(int cols, int rows) {
    std::string csv;
    for (int i = 0; i < cols * rows; ++i) csv += i ? ",1" : "1";
    return "<map orientation=\"orthogonal\" width=\"" + std::to_string(cols) + "\" height=\"" + std::to_string(rows) +
           "\" tilewidth=\"32\" tileheight=\"32\"><tileset firstgid=\"1\" name=\"sea\" tilewidth=\"32\" "
           "tileheight=\"32\"><image source=\"sea.png\" width=\"32\" height=\"32\"/></tileset>"
           "<layer name=\"water\" width=\"" + std::to_string(cols) + "\" height=\"" + std::to_string(rows) +
           "\"><data encoding=\"csv\">" + csv + "</data></layer></map>";
  }
};

TEST_F(TMXMapTest, FixtureMapGivesItsObjectsInNodeSpaceWithTypedProperties) {
  TMXTiledMap* map = TMXTiledMap::create("ground.tmx");
  ASSERT_NE(map, nullptr) << log.all();
  EXPECT_EQ(map->getMapSize(), Size(4, 6));
  EXPECT_EQ(map->getTileSize(), Size(32, 16));
  EXPECT_EQ(map->getContentSize(), Size(128, 96));
  EXPECT_EQ(map->getProperty("scroll").getType(), Value::Type::Float);
  EXPECT_EQ(map->getProperty("title").asString(), "ground");

  TMXLayer* floor = map->getLayer("floor");
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->getTileGIDAt(Vec2(1, 0)), 2u);
  EXPECT_EQ(floor->getTileGIDAt(Vec2(3, 5)), 1u);  // flipped in the file: flags stripped here
  EXPECT_EQ(floor->getTileGIDWithFlagsAt(Vec2(3, 5)), 1u | kTMXFlipHorizontal);
  EXPECT_EQ(floor->getTileGIDAt(Vec2(9, 9)), 0u);
  EXPECT_EQ(floor->getTileQuadCount(), 20u);  // 24 cells, one empty row
  EXPECT_EQ(map->getLayer("roof"), nullptr);

  TMXObjectGroup* group = map->getObjectGroup("enemy");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(map->getObjectGroup("nope"), nullptr);
  const ValueVector& objects = group->getObjects();
  ASSERT_EQ(objects.size(), 3u);
  // The map is 96 high; TMX y counts down from the top.
  struct Want {
    const char *name, *type;
    float x, y, w, h;
  } want[] = {{"enemy", "tank", 64, 80, 0, 0}, {"enemy", "htank", 32, 32, 32, 16}, {"spawn", "marker", 0, 0, 0, 0}};
  for (size_t i = 0; i < 3; ++i) {
    const ValueMap& o = objects[i].asValueMap();
    EXPECT_EQ(valueAt(o, "name").asString(), want[i].name);
    EXPECT_EQ(valueAt(o, "type").asString(), want[i].type);
    EXPECT_EQ(valueAt(o, "x").asFloat(), want[i].x) << i;
    EXPECT_EQ(valueAt(o, "y").asFloat(), want[i].y) << i;
    EXPECT_EQ(valueAt(o, "width").asFloat(), want[i].w) << i;
    EXPECT_EQ(valueAt(o, "height").asFloat(), want[i].h) << i;
  }
  const ValueMap& htank = objects[1].asValueMap();
  EXPECT_EQ(valueAt(htank, "hp"), Value(45));
  EXPECT_EQ(valueAt(htank, "fast"), Value(true));
  EXPECT_EQ(valueAt(htank, "speed"), Value(1.5f));
  EXPECT_EQ(valueAt(htank, "note"), Value("patrols"));
  EXPECT_EQ(valueAt(group->getObject("spawn"), "type").asString(), "marker");
  EXPECT_NE(dump(map).find("\"file\":\"ground.tmx\""), std::string::npos);
}

TEST_F(TMXMapTest, DrawsOnlyTheRowsOnScreenInOneOpaqueBatch) {
  write("tall.tmx", tallMap(10, 300));  // 9600 pixels tall
  TMXTiledMap* map = TMXTiledMap::create("tall.tmx");
  ASSERT_NE(map, nullptr) << log.all();
  scene()->addChild(map);
  TMXLayer* water = map->getLayer("water");
  struct Case {
    float y;
    uint32_t tiles;
  } cases[] = {
      {0, 30 * 10},         // the bottom 30 rows fill the screen
      {-4000, 31 * 10},     // 4000..4960: a row boundary at both edges
      {-4010, 31 * 10},
      {-9600 + 100, 4 * 10},  // the top rows just peek in
      {970, 0},             // wholly above the screen
  };
  for (const auto& c : cases) {
    map->setPositionY(c.y);
    step(1);
    EXPECT_EQ(water->getDrawnTileCount(), c.tiles) << c.y;
  }
  map->setPositionY(0);
  step(1);
  ASSERT_EQ(null->draws().size(), 1u);
  EXPECT_FALSE(null->draws()[0].blend);  // opaque tiles at full opacity
  water->setOpacity(128);
  step(1);
  ASSERT_EQ(null->draws().size(), 1u);
  EXPECT_TRUE(null->draws()[0].blend);
}

TEST_F(TMXMapTest, MapsThatCannotBeBuiltAreNullAndLogged) {
  write("noimage.tmx", tallMap(2, 2).replace(tallMap(2, 2).find("sea.png"), 7, "lost.png"));
  write("damaged.tmx", "<map orientation=\"orthogonal\" width=\"2\"");
  const std::pair<const char*, const char*> cases[] = {
      {"noimage.tmx", "lost.png"}, {"damaged.tmx", "XML error"}, {"absent.tmx", "absent.tmx"}};
  for (const auto& [file, reason] : cases) {
    log.lines.clear();
    EXPECT_EQ(TMXTiledMap::create(file), nullptr) << file;
    EXPECT_TRUE(log.contains(file, reason)) << log.all();
  }
}

}  // namespace
