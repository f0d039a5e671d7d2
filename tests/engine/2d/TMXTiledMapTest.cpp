// Tile maps as nodes: the fixture map's layers, objects and properties; drawing only the
// rows on screen; maps that cannot be built.
#include <filesystem>

#include "ContentTestUtil.h"
#include "TestLocales.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/TMXTiledMap.h"
#include "engine/3d/Sprite3D.h"
#include "engine/render/Renderer.h"

using namespace qe;

namespace {

class TMXTiledMapTest : public ct::NullContentTest {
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

TEST_F(TMXTiledMapTest, FixtureMapGivesItsObjectsInNodeSpaceWithTypedProperties) {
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

// The map's float properties read "0.5" and "1.5" under every locale, the decimal-comma
// ones too (the JVM may have switched the process to one by the time a battle's map loads).
TEST_F(TMXTiledMapTest, FloatPropertiesReadTheSameUnderEveryLocale) {
  const test_locales::Made made = test_locales::makeCommaLocales();
  if (!made.missing.empty()) GTEST_SKIP() << made.missing;
  for (const auto& name : test_locales::localesToTry()) {
    test_locales::ProcessLocale in(name);
    ASSERT_TRUE(in.ok()) << name;
    TMXTiledMap* map = TMXTiledMap::create("ground.tmx");
    ASSERT_NE(map, nullptr) << name << log.all();
    EXPECT_EQ(map->getProperty("scroll"), Value(0.5f)) << name;
    const ValueVector& objects = map->getObjectGroup("enemy")->getObjects();
    EXPECT_EQ(valueAt(objects[1].asValueMap(), "speed"), Value(1.5f)) << name;
  }
}

TEST_F(TMXTiledMapTest, DrawsOnlyTheRowsOnScreenInOneOpaqueBatch) {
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

TEST_F(TMXTiledMapTest, MapsThatCannotBeBuiltAreNullAndLogged) {
  write("damaged.tmx", "<map orientation=\"orthogonal\" width=\"2\"");
  const std::pair<const char*, const char*> cases[] = {{"damaged.tmx", "XML error"}, {"absent.tmx", "absent.tmx"}};
  for (const auto& [file, reason] : cases) {
    log.lines.clear();
    EXPECT_EQ(TMXTiledMap::create(file), nullptr) << file;
    EXPECT_TRUE(log.contains(file, reason)) << log.all();
  }
}

// A tileset picture that cannot be loaded costs its look only: the map is built whole (its
// sizes, properties, every layer's tiles, the objects the battle places its turrets by), its
// tiles submit nothing, and the picture is named once however often the map is built.
TEST_F(TMXTiledMapTest, AMapWithoutItsTilesetPictureIsWholeAndDrawsNothingOfIt) {
  RefPtr<TMXTiledMap> with = TMXTiledMap::create("ground.tmx");
  ASSERT_NE(with, nullptr) << log.all();
  std::filesystem::remove(dir.file("ground_tiles.png"));
  TextureCache::getInstance()->removeTextureForKey("ground_tiles.png");
  for (int build = 0; build < 2; ++build) {
    RefPtr<TMXTiledMap> without = TMXTiledMap::create("ground.tmx");
    ASSERT_NE(without, nullptr) << log.all();
    EXPECT_EQ(without->getMapSize(), with->getMapSize());
    EXPECT_EQ(without->getTileSize(), with->getTileSize());
    EXPECT_EQ(without->getContentSize(), with->getContentSize());
    EXPECT_EQ(without->getProperties(), with->getProperties());
    ASSERT_EQ(without->getLayerCount(), with->getLayerCount());
    for (const char* name : {"floor"}) {
      SCOPED_TRACE(name);
      TMXLayer *a = with->getLayer(name), *b = without->getLayer(name);
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->getTileQuadCount(), a->getTileQuadCount());
      for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 4; ++col)
          EXPECT_EQ(b->getTileGIDWithFlagsAt(Vec2(float(col), float(row))),
                    a->getTileGIDWithFlagsAt(Vec2(float(col), float(row))));
    }
    ASSERT_EQ(without->getObjectGroups().size(), with->getObjectGroups().size());
    EXPECT_EQ(without->getObjectGroup("enemy")->getObjects(), with->getObjectGroup("enemy")->getObjects());
    EXPECT_EQ(dump(without.get()), dump(with.get()));
  }
  int lines = 0;
  for (const auto& l : log.lines) lines += l.find("ground_tiles.png") != std::string::npos;
  EXPECT_EQ(lines, 2) << log.all();  // the texture cache's and the map's, once each
  EXPECT_TRUE(log.contains("ground.tmx")) << log.all();

  // Drawn on screen, a map of one missing tileset submits nothing; the other tileset of a
  // map still draws.
  write("noimage.tmx", tallMap(2, 2).replace(tallMap(2, 2).find("sea.png"), 7, "lost.png"));
  TMXTiledMap* unseen = TMXTiledMap::create("noimage.tmx");
  ASSERT_NE(unseen, nullptr) << log.all();
  EXPECT_EQ(unseen->getLayer("water")->getTileQuadCount(), 4u);
  scene()->addChild(unseen);
  step(1);
  EXPECT_TRUE(null->draws().empty());
  EXPECT_EQ(unseen->getLayer("water")->getDrawnTileCount(), 0u);
  write("half.tmx", "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"32\" tileheight=\"32\">"
                    "<tileset firstgid=\"1\" name=\"sea\" tilewidth=\"32\" tileheight=\"32\"><image source=\"sea.png\" "
                    "width=\"32\" height=\"32\"/></tileset>"
                    "<tileset firstgid=\"2\" name=\"lost\" tilewidth=\"32\" tileheight=\"32\"><image source=\"lost.png\" "
                    "width=\"32\" height=\"32\"/></tileset>"
                    "<layer name=\"water\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data></layer></map>");
  TMXTiledMap* half = TMXTiledMap::create("half.tmx");
  ASSERT_NE(half, nullptr) << log.all();
  scene()->addChild(half);
  step(1);
  EXPECT_EQ(null->draws().size(), 1u);
  EXPECT_EQ(half->getLayer("water")->getDrawnTileCount(), 1u);

  // A layer folded over a map is laid over what the map draws: over one with holes it would
  // be missing there, so no layer of such a map takes it and it draws its own pass.
  write("deck.tmx", tallMap(1, 1));  // one tile of one picture: a layer that can fold
  TMXTiledMap* deck = TMXTiledMap::create("deck.tmx");
  ASSERT_NE(deck, nullptr);
  TMXLayer* const over[] = {deck->getLayer("water")};
  ASSERT_NE(over[0]->getPicture(), nullptr);
  write("whole.tmx", tallMap(2, 2));
  TMXTiledMap* whole = TMXTiledMap::create("whole.tmx");
  ASSERT_NE(whole, nullptr);
  whole->getLayer("water")->setOverlays(over);
  EXPECT_EQ(whole->getLayer("water")->getOverlays().size(), 1u);
  for (TMXTiledMap* holed : {unseen, half}) {
    holed->getLayer("water")->setOverlays(over);
    EXPECT_TRUE(holed->getLayer("water")->getOverlays().empty());
  }
}

}  // namespace

namespace {

// A ground of two opaque tiles, a sparse decor layer above it, and a cloud picture of
// graded translucency (a one-picture layer of 2 x 2 tiles of 32) to lay over both.
class TMXTiledMapTest_Gl : public ct::GlContentTest {
 protected:
  void SetUp() override {
    ct::GlContentTest::SetUp();
    ct::Canvas tiles(64, 32, {200, 60, 40, 255});
    tiles.rect(32, 0, 32, 32, {40, 90, 200, 255});
    tiles.save(dir.file("tiles.png"));
    ct::Canvas decor(32, 32);
    decor.rect(8, 8, 16, 16, {250, 250, 20, 160});
    decor.save(dir.file("decor.png"));
    ct::Canvas clouds(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) clouds.rect(x, y, 1, 1, {230, 240, 255, uint8_t((x * 4 + y * 3) % 200)});
    clouds.rect(32, 32, 32, 32, {0, 0, 0, 0});  // an empty tile, left out of the layer
    clouds.save(dir.file("clouds.png"));
    write("ground.tmx",
          "<map orientation=\"orthogonal\" width=\"4\" height=\"4\" tilewidth=\"32\" tileheight=\"32\">"
          "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\"><image source=\"tiles.png\" "
          "width=\"64\" height=\"32\"/></tileset>"
          "<tileset firstgid=\"3\" name=\"d\" tilewidth=\"32\" tileheight=\"32\"><image source=\"decor.png\" "
          "width=\"32\" height=\"32\"/></tileset>"
          "<layer name=\"ground\" width=\"4\" height=\"4\"><data encoding=\"csv\">"
          "1,2,1,2,2,1,2,1,1,2,1,2,2,1,2,1</data></layer>"
          "<layer name=\"decor\" width=\"4\" height=\"4\"><data encoding=\"csv\">"
          "3,0,0,3,0,3,0,0,0,0,3,0,3,0,0,3</data></layer></map>");
    write("clouds.tmx",
          "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"32\" tileheight=\"32\">"
          "<tileset firstgid=\"1\" name=\"c\" tilewidth=\"32\" tileheight=\"32\"><image source=\"clouds.png\" "
          "width=\"64\" height=\"64\"/></tileset>"
          "<layer name=\"clouds\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2,3,0</data></layer></map>");
  }
};

// Draws nothing but a command the renderer cannot lay a picture over.
class CustomDraw : public Node {
 public:
  static CustomDraw* create() { return createWithInit<CustomDraw>(); }
  void draw(Renderer& renderer, const Mat4&, uint32_t) override { renderer.addCommand(&command_); }

 private:
  CustomCommand command_;
};

// The largest difference of colour between two frames over the first 200 x 200 pixels.
int worstDifference(const PixelBuffer& a, const PixelBuffer& b) {
  int worst = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const Color4B p = a.atBottomUp(x, y), q = b.atBottomUp(x, y);
      for (int d : {p.r - q.r, p.g - q.g, p.b - q.b}) worst = std::max(worst, std::abs(d));
    }
  return worst;
}

}  // namespace

// Folded into the draws of the ground, of its decor and of what stands between them and
// the clouds (a premultiplied sprite, a tinted translucent one, a straight-alpha one, an
// additive one: a turret, a trail; and a model), two copies of the clouds (the second overlapping the
// first) look as they do drawn as passes of their own, on the design frame (snapped,
// nearest) and at a fractional place; a sprite added after the clouds stays over them. A
// tinted ground still folds; a command between that cannot take the clouds makes them
// draw themselves, so the picture holds.
TEST_F(TMXTiledMapTest_Gl, FoldedCloudsLookAsTheirOwnPassesDid) {
  ct::Canvas mark(24, 24, {250, 120, 30, 255});
  mark.rect(4, 4, 16, 16, {40, 200, 90, 140});
  mark.save(dir.file("mark.png"));
  TMXTiledMap* ground = TMXTiledMap::create("ground.tmx");
  TMXTiledMap* a = TMXTiledMap::create("clouds.tmx");
  TMXTiledMap* b = TMXTiledMap::create("clouds.tmx");
  ASSERT_TRUE(ground && a && b) << log.all();
  scene()->addChild(ground);
  Sprite* between[4] = {};
  for (size_t i = 0; i < 4; ++i) {
    between[i] = Sprite::create("mark.png");
    ASSERT_NE(between[i], nullptr) << log.all();
    between[i]->setPosition(Vec2(50.0f + 22 * float(i), 70.0f + 9 * float(i)));
  }
  ground->addChild(between[0]);  // a turret on the ground
  between[1]->setColor(Color3B(120, 200, 255));
  between[1]->setOpacity(170);
  between[2]->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
  between[2]->setOpacity(200);
  // Dim enough that nothing saturates: where an additive draw does, its own clamp comes
  // before the clouds unfolded and after them folded.
  between[3]->setBlendFunc(BlendFunc::ADDITIVE);
  between[3]->setColor(Color3B(0, 0, 80));
  between[3]->setOpacity(90);
  for (size_t i = 1; i < 4; ++i) scene()->addChild(between[i]);
  // A model at the same global order: its own program, folded by the fragment's place.
  write("quad.obj", "v 0 0 0\nv 30 0 0\nv 30 30 0\nv 0 30 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 1\n"
                    "f 1/1/1 2/2/1 3/3/1 4/4/1\n");
  Sprite3D* model = Sprite3D::create("quad.obj", "mark.png");
  ASSERT_NE(model, nullptr) << log.all();
  model->setPosition(Vec2(62, 44));
  scene()->addChild(model);
  scene()->addChild(a);
  scene()->addChild(b);
  Sprite* over = Sprite::create("mark.png");
  scene()->addChild(over);
  over->setPosition(Vec2(90, 60));
  TMXLayer* ca = a->getLayer("clouds");
  TMXLayer* cb = b->getLayer("clouds");
  ASSERT_NE(ca->getPicture(), nullptr);
  EXPECT_EQ(ground->getLayer("ground")->getPicture(), nullptr);  // tiles repeat: not one picture
  TMXLayer* clouds[] = {ca, cb};
  auto fold = [&](bool on) {
    for (TMXLayer* l : {ground->getLayer("ground"), ground->getLayer("decor")})
      l->setOverlays(on ? std::span<TMXLayer* const>(clouds) : std::span<TMXLayer* const>());
  };
  for (Vec2 place : {Vec2(10, 20), Vec2(10.4f, 20.7f)}) {
    SCOPED_TRACE(place.x);
    ground->setPosition(place);
    a->setPosition(place + Vec2(30, 20));
    b->setPosition(place + Vec2(45, 50));
    fold(false);
    const PixelBuffer own = renderScene();
    fold(true);
    const PixelBuffer folded = renderScene();
    EXPECT_TRUE(ca->isFolded() && cb->isFolded());
    EXPECT_EQ(cb->getDrawnTileCount(), 0u);
    EXPECT_LE(worstDifference(own, folded), 2);  // rounding of 8-bit blending against the shader's float
  }
  ground->getLayer("ground")->setColor(Color3B(200, 200, 200));
  fold(false);
  const PixelBuffer tinted = renderScene();
  fold(true);
  EXPECT_LE(worstDifference(tinted, renderScene()), 2);
  EXPECT_TRUE(ca->isFolded() && cb->isFolded());

  // Between the clouds: only the upper copy gives up its fold.
  CustomDraw* custom = CustomDraw::create();
  scene()->addChild(custom);
  const RefPtr<TMXTiledMap> keep(b);
  scene()->removeChild(b, false);
  scene()->addChild(b);  // after the custom command
  fold(false);
  const PixelBuffer mixedOwn = renderScene();
  fold(true);
  EXPECT_LE(worstDifference(mixedOwn, renderScene()), 2);
  EXPECT_TRUE(ca->isFolded());
  EXPECT_FALSE(cb->isFolded());
  EXPECT_GT(cb->getDrawnTileCount(), 0u);
}
